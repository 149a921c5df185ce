/*
 * A read-only viewer of one message body, shown modally from the new-message dialog. Like that
 * dialog it is built once in WM_INITDIALOG. SetText loads the body, and ShowModal runs until OK,
 * Esc or the close box sets done_.
 */
#include "posting/win32/untPreView.h"

#include "widgets/win32/form_support.h"

namespace lw::win32 {

namespace {

constexpr int kClientWidth = 386;
constexpr int kClientHeight = 225;
constexpr int kButtonPanel = 41;
constexpr int kBorder = 8;
constexpr int kIdView = 100;

}  // namespace

TfrmPreView::TfrmPreView(HWND owner) {
  form_ = CreateForm(owner, Procedure, this, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
}

TfrmPreView::~TfrmPreView() {
  if (form_ != nullptr) DestroyWindow(form_);
  if (font_ != nullptr) DeleteObject(font_);
}

void TfrmPreView::Build() {
  SetWindowTextW(form_, L"メッセージ内容");
  SetClientSize(form_, kClientWidth, kClientHeight);
  // The edit fills the client less an 8-unit border and the 41-unit button strip: 370 by 168 for
  // the 386 by 225 client.
  memView = CreateControl(form_, L"EDIT", L"",
                          ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL,
                          kIdView, kBorder, kBorder, kClientWidth - 2 * kBorder,
                          kClientHeight - kButtonPanel - 2 * kBorder, WS_EX_CLIENTEDGE);
  // A top of 225 - 41 + 8 = 192 puts the button 8 units into the strip.
  BitBtn1 = CreateControl(form_, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 144,
                          kClientHeight - kButtonPanel + 8, 97, 24);
  font_ = CreateFormFont(form_);
  ApplyFont(form_, font_);
}

void TfrmPreView::SetText(std::string_view body) {
  // The edit control breaks lines at CR LF only.
  std::wstring text;
  for (wchar_t c : FromSjis(body)) {
    // A CR is added only before a lone LF, so "a\nb\r\nc" becomes "a\r\nb\r\nc" with no doubled
    // CR.
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  SetWindowTextW(memView, text.c_str());
}

void TfrmPreView::ShowModal(HWND owner) {
  CentreOnScreen(form_);
  done_ = false;
  // With focus on OK, Enter closes the view at once.
  SetFocus(BitBtn1);
  RunModal(form_, owner, done_);
}

INT_PTR CALLBACK TfrmPreView::Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TfrmPreView*>(lParam);
    SetWindowLongPtrW(form, DWLP_USER, lParam);
    self->form_ = form;
    self->Build();
    return TRUE;
  }
  auto* self = reinterpret_cast<TfrmPreView*>(GetWindowLongPtrW(form, DWLP_USER));
  if (self == nullptr) return FALSE;
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == self->memView) {
    // The text reads on the window colour, not on the grey of a read-only
    // field.
    const auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // For this message a dialog procedure returns the brush itself rather than TRUE.
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    self->done_ = true;
    return TRUE;
  }
  return FALSE;
}

}  // namespace lw::win32
