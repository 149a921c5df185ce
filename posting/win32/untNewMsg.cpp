/*
 * A modal dialog that asks for the forum and room of a message that replies to nothing, serving as
 * the Windows new-message prompt. The window is made once, hidden. At WM_INITDIALOG its procedure
 * stores the object pointer in DWLP_USER and builds the controls. Each Ask fills the read-only
 * subject and the preview's text, empties both fields, and runs the modal loop until a handler
 * sets done_. Only an OK with both fields filled sets accepted_, and the typed text comes back
 * converted to Shift_JIS.
 */
#include "posting/win32/untNewMsg.h"

#include <commctrl.h>

#include "posting/win32/untPreView.h"
#include "widgets/win32/form_support.h"
#include "widgets/win32/resource_ids.h"

namespace lw::win32 {

namespace {

// Control ids start at 101, away from IDOK and IDCANCEL. The OK and Cancel buttons keep those two
// ids so that Enter and Esc reach them.
constexpr int kIdSubject = 101;
constexpr int kIdForum = 102;
constexpr int kIdRoom = 103;
constexpr int kIdView = 104;

HWND Label(HWND form, const wchar_t* text, int left, int top) {
  // The width runs to 8 units short of the 386-wide client, so a label at left 128 is 250 wide.
  return CreateControl(form, L"STATIC", text, SS_LEFT, -1, left, top, 386 - 8 - left, 14);
}

}  // namespace

TfrmNewMsg::TfrmNewMsg(HWND owner) : owner_(owner) {
  form_ = CreateForm(owner, Procedure, this, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
}

TfrmNewMsg::~TfrmNewMsg() {
  // The window goes first, so no control still uses the font, bitmap or icon when they are freed.
  if (form_ != nullptr) DestroyWindow(form_);
  if (font_ != nullptr) DeleteObject(font_);
  if (quill_ != nullptr) DeleteObject(quill_);
  if (viewGlyph_ != nullptr) DestroyIcon(viewGlyph_);
}

void TfrmNewMsg::Build() {
  SetWindowTextW(form_, L"新規メッセージ");
  SetClientSize(form_, 386, 225);
  // Created in the order of the Tab key; each label comes right before the
  // field its access key moves to.
  Label4 = Label(form_, L"フォーラム名(&F):", 128, 96);
  edtForum = CreateControl(form_, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kIdForum, 224, 92, 153, 20,
                           WS_EX_CLIENTEDGE);
  Label5 = Label(form_, L"会議室番号(&R):", 128, 128);
  edtMRoomNo = CreateControl(form_, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kIdRoom, 224, 124, 49, 20,
                             WS_EX_CLIENTEDGE);
  btnOK = CreateControl(form_, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 72, 192, 97, 24);
  btnCancel = CreateControl(form_, L"BUTTON", L"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 176, 192, 97, 24);
  btnView = CreateControl(form_, L"BUTTON", L"内容参照(&V)", BS_PUSHBUTTON | WS_TABSTOP, kIdView, 280, 192, 97, 24);
  Label2 = Label(form_, L"次のメッセージは新規メッセージです．", 128, 16);
  Label1 = Label(form_, L"フォーラム名と会議室番号を入力してください．", 128, 32);
  Label3 = Label(form_, L"メッセージ題名:", 128, 64);
  edtSubject = CreateControl(form_, L"EDIT", L"", ES_AUTOHSCROLL | ES_READONLY | WS_DISABLED, kIdSubject, 224, 60,
                             153, 20, WS_EX_CLIENTEDGE);
  // The sunken panel is one unit larger on each side than the picture inside it (105 by 145 around
  // 103 by 143), which draws a frame round the bitmap.
  Panel1 = CreateControl(form_, L"STATIC", L"", SS_SUNKEN, -1, 8, 16, 105, 145);
  Image1 = CreateControl(form_, L"STATIC", L"", SS_BITMAP | SS_REALSIZECONTROL, -1, 9, 17, 103, 143);
  Bevel1 = CreateControl(form_, L"STATIC", L"", SS_ETCHEDHORZ, -1, 8, 176, 369, 2);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  quill_ = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(LW_BITMAP_QUILL), IMAGE_BITMAP, 0, 0, 0));
  if (quill_ != nullptr) SendMessageW(Image1, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(quill_));
  SetWindowPos(Image1, nullptr, Scaled(form_, 9), Scaled(form_, 17), Scaled(form_, 103), Scaled(form_, 143),
               SWP_NOZORDER | SWP_NOACTIVATE);
  viewGlyph_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(LW_ICON_VIEW), IMAGE_ICON,
                                             Scaled(form_, 16), Scaled(form_, 16), 0));
  if (viewGlyph_ != nullptr) {
    SetWindowLongPtrW(btnView, GWL_STYLE, GetWindowLongPtrW(btnView, GWL_STYLE) | BS_LEFT);
    SendMessageW(btnView, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(viewGlyph_));
  }
  font_ = CreateFormFont(form_);
  ApplyFont(form_, font_);
}

std::optional<NewMessageAnswer> TfrmNewMsg::Ask(std::string_view subject, std::string_view body) {
  SetWindowTextW(edtSubject, FromSjis(subject).c_str());
  if (preView_ != nullptr) preView_->SetText(body);
  FormShow();
  CentreOnScreen(form_);
  // Both flags are reset for each question, and the modal run ends when a handler sets done_.
  done_ = false;
  accepted_ = false;
  RunModal(form_, owner_, done_);
  if (!accepted_) return std::nullopt;
  return NewMessageAnswer{ToSjis(WindowText(edtForum)), ToSjis(WindowText(edtMRoomNo))};
}

void TfrmNewMsg::FormShow() {
  SetWindowTextW(edtForum, L"");
  SetWindowTextW(edtMRoomNo, L"");
  // WM_NEXTDLGCTL with TRUE in lParam moves focus to the forum field as a dialog would, since
  // WM_INITDIALOG returned FALSE and set no focus.
  SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edtForum), TRUE);
}

void TfrmNewMsg::btnOKClick() {
  // Only emptiness is checked: any room text, even blanks, is the user's.
  for (HWND field : {edtForum, edtMRoomNo}) {
    if (GetWindowTextLengthW(field) == 0) {
      SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
      return;
    }
  }
  accepted_ = true;
  done_ = true;
}

void TfrmNewMsg::btnViewClick() {
  if (preView_ != nullptr) preView_->ShowModal(form_);
}

INT_PTR CALLBACK TfrmNewMsg::Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TfrmNewMsg*>(lParam);
    SetWindowLongPtrW(form, DWLP_USER, lParam);
    self->form_ = form;
    self->Build();
    return FALSE;
  }
  auto* self = reinterpret_cast<TfrmNewMsg*>(GetWindowLongPtrW(form, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no pointer yet and get the default handling.
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      self->btnOKClick();
      return TRUE;
    // IDCANCEL also comes from Esc and from the close box, so each of those ends the question with
    // nothing.
    case IDCANCEL:
      self->done_ = true;
      return TRUE;
    case kIdView:
      self->btnViewClick();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace lw::win32
