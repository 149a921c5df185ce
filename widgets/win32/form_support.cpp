/*
 * Wraps Win32 calls for the front end's windows: text conversion between the core's byte strings
 * and UTF-16, forms built from an empty dialog template, layout in 96-dpi design pixels scaled per
 * window, font choice, and a modal message loop. Geometry helpers go through Scaled, so controls,
 * client sizes and the font follow the window's dpi. RunModal and the program's other loops send
 * each message through DispatchOne, which lets the dialog manager handle keys before normal
 * dispatch. CreateFormFont returns a handle the caller keeps and later passes to ApplyFont.
 */
#include "widgets/win32/form_support.h"

#include <commctrl.h>

#include <array>
#include <vector>

#include "platform/code_page.h"
#include "platform/windows/wide_text.h"

namespace lw::win32 {

// Shift_JIS goes through UTF-8 in both directions, because the code-page helpers only convert
// between Shift_JIS and UTF-8; stored text is already UTF-8 and is only widened.
std::wstring FromSjis(std::string_view sjis) { return win::Widen(SjisToUtf8(sjis)); }
std::wstring FromStored(std::string_view utf8) { return win::Widen(utf8); }
std::string ToStored(std::wstring_view text) { return win::ToUtf8(text); }
std::string ToSjis(std::wstring_view text) { return Utf8ToSjis(win::ToUtf8(text)); }

// The buffer holds length plus one so GetWindowTextW has room for its terminating null; the string
// is then cut to the count actually copied, which is zero for an empty window or a failed call.
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

void SetStoredText(HWND window, std::string_view utf8) { SetWindowTextW(window, FromStored(utf8).c_str()); }

// The zero-initialised template has no controls, and its zero menu, class and title words mean
// none of each. `self` arrives as the lParam of WM_INITDIALOG. The result is null if creation
// fails.
HWND CreateForm(HWND parent, DLGPROC procedure, void* self, DWORD style, DWORD extendedStyle) {
  // A DLGTEMPLATE without controls, menu, class or title; the dialog
  // manager needs it word-aligned.
  struct alignas(4) EmptyTemplate {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } empty{};
  empty.header.style = style;
  empty.header.dwExtendedStyle = extendedStyle;
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.header, parent, procedure,
                                    reinterpret_cast<LPARAM>(self));
}

// MulDiv multiplies and divides with rounding: 12 design pixels at 144 dpi give 18. A null window,
// or a dpi of 0, counts as 96 and leaves the value unchanged.
int Scaled(HWND window, int designPixels) {
  const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 96;
  return MulDiv(designPixels, dpi == 0 ? 96 : static_cast<int>(dpi), 96);
}

// AdjustWindowRectExForDpi grows the scaled client rectangle by the frame and caption that the
// form's current styles and dpi need, so the outer size is what SetWindowPos receives.
void SetClientSize(HWND form, int width, int height) {
  RECT rect{0, 0, Scaled(form, width), Scaled(form, height)};
  AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE)), GetDpiForWindow(form));
  SetWindowPos(form, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres within the monitor's work area, which leaves out the taskbar. Example: a work area from
// 0 to 1920 and a 400-pixel-wide window give left = 0 + (1920 - 400) / 2 = 760; a window wider
// than the area gets a negative offset.
void CentreOnScreen(HWND form) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(form, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT rect;
  GetWindowRect(form, &rect);
  const RECT& work = monitor.rcWork;
  const int left = work.left + ((work.right - work.left) - (rect.right - rect.left)) / 2;
  const int top = work.top + ((work.bottom - work.top) - (rect.bottom - rect.top)) / 2;
  SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// Returning 0 ends the enumeration at the first matching face, because one match is enough.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// DEFAULT_CHARSET enumerates the face in every character set it supports. lstrcpynW cuts a longer
// name to LF_FACESIZE - 1 characters and keeps the terminating null.
bool HasFace(HDC screen, const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

}  // namespace

// If no candidate is installed, the first name is requested anyway and the system's font mapper
// picks a substitute. A negative lfHeight asks for the character height rather than the cell
// height, so 12 design pixels at 144 dpi become -18.
HFONT CreateFormFont(HWND window) {
  // The form's face first; then the proportional Gothic faces of later
  // Windows and of a Linux desktop under Wine, by both their names.
  static constexpr std::array<const wchar_t*, 9> kFaces{
      L"ＭＳ Ｐゴシック", L"MS PGothic", L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic",
      L"IPAPGothic",     L"IPA Pゴシック", L"IPAGothic",   L"Noto Sans CJK JP"};
  HDC screen = GetDC(nullptr);
  const wchar_t* face = kFaces.front();
  for (const wchar_t* candidate : kFaces) {
    if (HasFace(screen, candidate)) {
      face = candidate;
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  LOGFONTW font{};
  font.lfHeight = -Scaled(window, 12);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// The form itself gets the font without a redraw. EnumChildWindows reaches every descendant, and
// each one gets the font with a redraw request.
void ApplyFont(HWND window, HFONT font) {
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EnumChildWindows(
      window,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

// The text is copied because a string_view need not end in a null. The id travels in the HMENU
// parameter, which is how a child window receives its control id; all four coordinates are scaled
// by the parent's dpi.
HWND CreateControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style, int id, int left,
                   int top, int width, int height, DWORD extendedStyle) {
  const std::wstring caption(text);
  return CreateWindowExW(extendedStyle, className, caption.c_str(), WS_CHILD | WS_VISIBLE | style,
                         Scaled(parent, left), Scaled(parent, top), Scaled(parent, width), Scaled(parent, height),
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

// TTS_ALWAYSTIP shows hints even while the form is inactive. The form is the tooltip window's
// owner.
HWND CreateHints(HWND form) {
  return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// TTF_IDISHWND makes uId the control's own handle, and TTF_SUBCLASS lets the tooltip watch the
// control's mouse messages itself, so no form has to relay them.
void AddHint(HWND tooltips, HWND control, const wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void DispatchOne(MSG& message) {
  // The dialog manager of the form the message is for: Tab, access keys,
  // Enter and Esc.
  HWND form = GetAncestor(message.hwnd, GA_ROOT);
  // IsDialogMessageW dispatches any message it handles itself; returning here keeps that message
  // from being dispatched a second time.
  if (form != nullptr && IsDialogMessageW(form, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// `done` is read again on each pass and is set by handlers that run inside DispatchOne. The form
// is hidden, not destroyed, so it can be shown again later.
void RunModal(HWND form, HWND owner, const bool& done, const std::function<bool(const MSG&)>& keys) {
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(form, SW_SHOW);
  SetForegroundWindow(form);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG message;
  while (!done) {
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop. The quit code is kept
    // so it can be posted again for the outer loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    if (keys && keys(message)) continue;
    DispatchOne(message);
  }
  // The owner takes input again before the form goes, so the system gives
  // it the activation.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  ShowWindow(form, SW_HIDE);
  if (owner != nullptr) SetActiveWindow(owner);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace lw::win32
