/*
 * Runs the main window as a dialog-procedure window. The constructor creates the form; Procedure
 * binds the object and runs Build on WM_INITDIALOG, and the constructor then creates the
 * properties, new-message and preview dialogs. Show calls FormShow once, and FormShow posts either
 * the start-up error or the command-line run back to the window, so both happen after the window
 * is up. A conversion runs in btnStartClick under a RunGuard that disables the buttons and
 * discards the window's user input while the run lasts. Closing only hides the window and ends
 * RunUntilClosed; the destructor then tears down the dialogs, the window and its GDI objects.
 */
#include "app/win32/untMain.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "app/form_design.h"
#include "app/win32/untProperty.h"
#include "platform/code_page.h"
#include "platform/windows/wide_text.h"
#include "posting/win32/untNewMsg.h"
#include "posting/win32/untPreView.h"
#include "widgets/win32/form_support.h"
#include "widgets/win32/resource_ids.h"

namespace lw::win32 {

namespace {

using namespace main_design;

// The IDs run on from 100, so Property is 101, Start is 102 and Close is 103.
enum ControlId : int { kIdStatus = 100, kIdProperty, kIdStart, kIdClose };
// Posted to itself: the command line once the window has painted, a
// start-up error once it is up, a ConvertNow run once a drop is finished.
constexpr UINT kCommandLineMessage = WM_APP + 1;
constexpr UINT kStartupErrorMessage = WM_APP + 2;
constexpr UINT kConvertNowMessage = WM_APP + 3;

// Keyboard, client and non-client mouse messages, file drops and context-menu requests: the input
// PumpDuringRun discards while a run lasts.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_DROPFILES ||
         message == WM_CONTEXTMENU;
}

std::wstring Caption() { return FromStored(kMainCaption); }

}  // namespace

// CreateForm is passed `this`; Procedure stores it and runs Build when the window receives
// WM_INITDIALOG.
TfrmMain::TfrmMain(const MainConfig& config) : MainForm(config) {
  form_ = CreateForm(nullptr, Procedure, this,
                     WS_OVERLAPPEDWINDOW | DS_CENTER | WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT);
  // The dialogs come after the main window, in this order, and live as long
  // as it does.
  frmProperty_ = std::make_unique<TfrmProperty>(form_, store_, *config_.seam);
  frmNewMsg_ = std::make_unique<TfrmNewMsg>(form_);
  frmPreView_ = std::make_unique<TfrmPreView>(form_);
  frmNewMsg_->SetPreView(frmPreView_.get());
  // A position of its own from the start, so that the first saved
  // placement is a real one.
  CentreOnScreen(frmProperty_->Handle());
  // FormCreate: a target for files dropped from the file manager.
  DragAcceptFiles(form_, TRUE);
}

// Tears down in the reverse order of creation: the dialogs go before the main window they belong
// to, and the font and icons go after it, because its controls use them until it is destroyed.
TfrmMain::~TfrmMain() {
  frmPreView_.reset();
  frmNewMsg_.reset();
  frmProperty_.reset();
  DestroyWindow(form_);
  if (font_ != nullptr) DeleteObject(font_);
  for (HICON icon : {icon_, smallIcon_}) {
    if (icon != nullptr) DestroyIcon(icon);
  }
  // buttonIcons_ holds only the icons that loaded, so none of these handles is null.
  for (HICON icon : buttonIcons_) DestroyIcon(icon);
}

void TfrmMain::Build() {
  SetWindowTextW(form_, Caption().c_str());
  HINSTANCE instance = GetModuleHandleW(nullptr);
  icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(LW_ICON_PROGRAM), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(LW_ICON_PROGRAM), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(form_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(form_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  hints_ = CreateHints(form_);
  memStatus.Create(form_, kIdStatus);
  // Created in the order of the Tab key: btnClose, btnProperty, btnStart.
  struct Bar {
    HWND* button;
    int id;
    const wchar_t* caption;
    const wchar_t* hint;
    int picture;
  };
  // Japanese captions for Close, Properties and Start conversion, each with its tooltip; the
  // ampersand marks the Alt access key.
  const Bar bar[] = {
      {&btnClose, kIdClose, L"閉じる(&C)", L"プログラムを終了します", LW_ICON_CLOSE},
      {&btnProperty, kIdProperty, L"プロパティ(&P)", L"様々な設定を変更します", LW_ICON_PROPERTY},
      {&btnStart, kIdStart, L"変換開始(&S)", L"変換を開始します", LW_ICON_START},
  };
  for (const Bar& entry : bar) {
    // Only btnClose gets the default push-button style, which matches the DM_SETDEFID below.
    const DWORD style = (entry.id == kIdClose ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
    *entry.button = CreateControl(form_, L"BUTTON", entry.caption, style, entry.id, 0, 0, kButtonWidth, kButtonHeight);
    AddHint(hints_, *entry.button, entry.hint);
    // A 16-pixel icon, scaled to the window's DPI.
    const int size = Scaled(form_, 16);
    if (auto* icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(entry.picture), IMAGE_ICON, size, size, 0))) {
      buttonIcons_.push_back(icon);
      SendMessageW(*entry.button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
  }
  // btnClose is the window's default button: Enter presses it unless
  // another button has the focus.
  SendMessageW(form_, DM_SETDEFID, kIdClose, 0);
  font_ = CreateFormFont(form_);
  ApplyFont(form_, font_);

  RECT outer{0, 0, 0, 0};
  GetWindowRect(form_, &outer);
  // The size is set before centring, so centring uses the final size.
  SetWindowPos(form_, nullptr, 0, 0, Scaled(form_, kInitialWidth), Scaled(form_, kInitialHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOnScreen(form_);
  Layout();
}

void TfrmMain::Layout() {
  RECT client;
  GetClientRect(form_, &client);
  // The client rectangle starts at 0,0, so its right and bottom edges are the width and height.
  const int width = client.right;
  const int height = client.bottom;
  const int margin = Scaled(form_, kMargin);
  const int barTop = height - Scaled(form_, kButtonBar);
  // std::max keeps the size from going negative in a tiny window. For example, a width of 10 with
  // a margin of 8 gives 10 - 16 = -6, which becomes 0.
  SetWindowPos(memStatus.Handle(), nullptr, margin, margin, std::max(0, width - 2 * margin),
               std::max(0, barTop - margin), SWP_NOZORDER | SWP_NOACTIVATE);
  memStatus.FitColumn();
  // Centres the buttons in the bar. If the bar were 40 units high and a button 24, each button
  // would sit 8 units below the bar's top, before scaling.
  const int buttonTop = barTop + Scaled(form_, (kButtonBar - kButtonHeight) / 2);
  const int step = Scaled(form_, kButtonWidth + kMargin);
  int left = margin;
  // On screen the order is Property, Start, Close from left to right, which differs from the Tab
  // order of creation.
  for (HWND button : {btnProperty, btnStart, btnClose}) {
    SetWindowPos(button, nullptr, left, buttonTop, Scaled(form_, kButtonWidth), Scaled(form_, kButtonHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    left += step;
  }
}

void TfrmMain::Show(int showCommand) {
  FormShow();
  ShowWindow(form_, showCommand);
  UpdateWindow(form_);
  // With lParam TRUE, wParam is the control's handle, so btnClose takes the focus as a dialog
  // control would.
  SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(btnClose), TRUE);
}

void TfrmMain::FormShow() {
  // Makes later calls no-ops, so start-up runs only once.
  if (shown_) return;
  shown_ = true;
  if (std::optional<std::string> failure = StartUp()) {
    // The message waits until the window is up.
    PostMessageW(form_, kStartupErrorMessage, 0, reinterpret_cast<LPARAM>(new std::string(std::move(*failure))));
    return;
  }
  // The window paints before a command-line run starts.
  PostMessageW(form_, kCommandLineMessage, 0, 0);
}

namespace {

// The busy state of a run, cleared on every way out of it. The window's own
// input is dropped meanwhile, never held back: a click on the greyed-out
// Start button must not start a second run once this one ends.
class RunGuard {
 public:
  // The focus is recorded before the buttons are disabled, so it can be given back when the run
  // ends.
  RunGuard(HWND form, bool& running, StatusListView& memo, std::vector<HWND> buttons)
      : form_(form), running_(running), memo_(memo), buttons_(std::move(buttons)), focus_(GetFocus()) {
    running_ = true;
    for (HWND button : buttons_) EnableWindow(button, FALSE);
  }
  ~RunGuard() {
    // The last status is shown first, and running_ is cleared last. Until then, the Property and
    // Close commands and any new run stay refused.
    memo_.Flush();
    for (HWND button : buttons_) EnableWindow(button, TRUE);
    // The focus is given back only if its window is still a child of the form.
    if (focus_ != nullptr && IsChild(form_, focus_)) SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_), TRUE);
    // Restores the main caption, since ShowCaption may have changed it during the run.
    SetWindowTextW(form_, Caption().c_str());
    running_ = false;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  HWND form_;
  bool& running_;
  StatusListView& memo_;
  std::vector<HWND> buttons_;
  HWND focus_;
};

}  // namespace

bool TfrmMain::btnStartClick() {
  // Start is checked for a run in progress here rather than in Dispatch, and a refused start
  // returns false.
  if (running_) return false;
  bool completed = false;
  {
    RunGuard guard(form_, running_, memStatus, {btnProperty, btnStart, btnClose});
    pace_.Start(PaintPace::Clock::now());
    const RunServices services{frmProperty_->settings(), memStatus, prompt_, AutoSjisConv1, this};
    // The lambda lets the run show the status list as it goes.
    completed = RunAndReport(session_, services, *this, *config_.seam, [this] { memStatus.Flush(); });
    // Input that came in since the run last painted is dropped now, before
    // the buttons take clicks again.
    PumpDuringRun();
  }
  return completed;
}

void TfrmMain::btnPropertyClick() { frmProperty_->StoreOrReload(frmProperty_->ShowModal()); }

// Posted, so a Close click takes the same WM_CLOSE and FormClose path as the title-bar close.
void TfrmMain::btnCloseClick() { PostMessageW(form_, WM_CLOSE, 0, 0); }

void TfrmMain::FormClose() {
  // MayClose can refuse, and closed_ makes repeated close requests no-ops.
  if (closed_ || !MayClose()) return;
  DragAcceptFiles(form_, FALSE);
  // The window is only hidden here; it is destroyed by the destructor after RunUntilClosed
  // returns.
  ShowWindow(form_, SW_HIDE);
  closed_ = true;
}

void TfrmMain::RunUntilClosed() {
  MSG message;
  while (!closed_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchOne(message);
}

PropertyForm& TfrmMain::properties() { return *frmProperty_; }

NewMessagePrompt& TfrmMain::newMessageDialog() { return *frmNewMsg_; }

void TfrmMain::RestorePlacement() {
  auto placementOf = [](HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Matches the field order of WindowPlacement: Height, Width, Top, Left.
    return WindowPlacement{rect.bottom - rect.top, rect.right - rect.left, rect.top, rect.left};
  };
  WindowPlacement mainForm = placementOf(form_);
  WindowPlacement propertyForm = placementOf(frmProperty_->Handle());
  // The windows' current rectangles are the defaults for any value the store lacks.
  store_.RestorePlacement(mainForm, propertyForm, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetWindowPos(form_, nullptr, mainForm.Left, mainForm.Top, mainForm.Width, mainForm.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The dialog's size is its design's: only its place is restored.
  SetWindowPos(frmProperty_->Handle(), nullptr, propertyForm.Left, propertyForm.Top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmMain::SavePlacement() {
  WINDOWPLACEMENT normal{};
  normal.length = sizeof normal;
  // A minimised or maximised window keeps its normal place.
  GetWindowPlacement(form_, &normal);
  RECT rect = normal.rcNormalPosition;
  const WindowPlacement mainForm{rect.bottom - rect.top, rect.right - rect.left, rect.top, rect.left};
  // For the properties dialog, the current window rectangle is saved.
  GetWindowRect(frmProperty_->Handle(), &rect);
  const WindowPlacement propertyForm{rect.bottom - rect.top, rect.right - rect.left, rect.top, rect.left};
  store_.SavePlacement(mainForm, propertyForm);
}

void TfrmMain::WMDropFiles(HDROP drop) {
  // A drop that arrives during a run is released and ignored.
  if (running_) {
    DragFinish(drop);
    return;
  }
  std::vector<std::string> files;
  // Index 0xFFFFFFFF asks for the number of dropped files.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The first query gives the length without the null, so one is added. For "C:\a.txt" (8
    // characters) the buffer holds 9, and the resize cuts it back to the 8 characters copied.
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    files.push_back(ToStored(name));
  }
  // The drop is finished before the run starts, so the file manager is
  // released whatever the run does.
  DragFinish(drop);
  if (TakeDroppedFiles(files, frmProperty_->settings(), session_) == InputAction::ConvertNow) {
    // Posted, so the run starts only after this handler has returned.
    PostMessageW(form_, kConvertNowMessage, 0, 0);
  }
}

void TfrmMain::PumpDuringRun() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is posted again so the outer message loop also sees it and ends.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // Messages for windows outside the form, and thread messages with no window, are still
    // dispatched.
    const bool ours = message.hwnd == form_ || IsChild(form_, message.hwnd);
    if (ours && IsUserInput(message.message)) {
      // A discarded drop must still be released, or the file manager's drop data is left held.
      if (message.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(message.wParam));
      continue;
    }
    DispatchOne(message);
  }
}

void TfrmMain::FlushStatus() { memStatus.Flush(); }

void TfrmMain::ShowCaption(const std::string& caption) { SetWindowTextW(form_, FromStored(caption).c_str()); }

INT_PTR TfrmMain::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kIdProperty:
          // Property and Close do nothing while a run is in progress; Start does its own check in
          // btnStartClick.
          if (!running_) btnPropertyClick();
          return TRUE;
        case kIdStart:
          btnStartClick();
          return TRUE;
        case kIdClose:
          if (!running_) btnCloseClick();
          return TRUE;
        default:
          return TRUE;  // Esc (IDCANCEL) closes nothing here
      }
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (memStatus.Notify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
        // A dialog procedure returns a notification's result through DWLP_MSGRESULT; TRUE marks
        // the message as handled.
        SetWindowLongPtrW(form_, DWLP_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
    }
    case WM_SIZE:
      Layout();
      return TRUE;
    case WM_GETMINMAXINFO: {
      // Never so small that a button of the bar is cut off; the status
      // list keeps a few rows.
      RECT least{0, 0, Scaled(form_, 2 * kMargin + 3 * kButtonWidth + 2 * kMargin),
                 Scaled(form_, kMargin + kMinimumListHeight + kButtonBar)};
      // Turns the least client size into the least outer window size, using the window's styles
      // and its DPI.
      AdjustWindowRectExForDpi(&least, static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_EXSTYLE)), GetDpiForWindow(form_));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
      return TRUE;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      HFONT old = font_;
      // The font is remade for the new DPI. The old one is deleted only after the controls have
      // switched to the new one.
      font_ = CreateFormFont(form_);
      ApplyFont(form_, font_);
      if (old != nullptr) DeleteObject(old);
      // Moves the window to the rectangle Windows suggests for the new DPI; the resulting WM_SIZE
      // lays the controls out again.
      SetWindowPos(form_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    case WM_DROPFILES:
      WMDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CLOSE:
      FormClose();
      return TRUE;
    case kCommandLineMessage:
      CommandLine();
      return TRUE;
    case kConvertNowMessage:
      ConvertNowRun();
      return TRUE;
    case kStartupErrorMessage: {
      // Takes ownership of the string FormShow allocated, so it is deleted after the message box
      // closes.
      const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      config_.seam->ShowError(*text);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK TfrmMain::Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object pointer is stored before Build runs. Returning FALSE stops the system from setting
  // the focus; Show gives it to btnClose.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TfrmMain*>(lParam);
    SetWindowLongPtrW(form, DWLP_USER, lParam);
    self->form_ = form;
    self->Build();
    return FALSE;
  }
  auto* self = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(form, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object and return FALSE, which leaves them
  // to default handling.
  return self != nullptr ? self->Dispatch(message, wParam, lParam) : FALSE;
}

}  // namespace lw::win32
