// frmNewMsg on Windows: asks for the forum and the room of a message that
// replies to nothing. It is the program's new-message prompt.
#pragma once

#include "platform/windows/windows_api.h"

#include "run/new_message_prompt.h"

namespace lw::win32 {

class TfrmPreView;

class TfrmNewMsg : public lw::NewMessagePrompt {
 public:
  // Created hidden, once, owned by `owner`.
  explicit TfrmNewMsg(HWND owner);
  ~TfrmNewMsg() override;
  TfrmNewMsg(const TfrmNewMsg&) = delete;
  TfrmNewMsg& operator=(const TfrmNewMsg&) = delete;

  HWND Handle() const { return form_; }
  // The preview dialog that btnView opens; created after this one.
  void SetPreView(TfrmPreView* preView) { preView_ = preView; }

  // Subject and body are Shift_JIS; the answer is typed text as Shift_JIS.
  std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;

  HWND Panel1 = nullptr;
  HWND Image1 = nullptr;
  HWND Bevel1 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND edtSubject = nullptr;
  HWND edtForum = nullptr;
  HWND edtMRoomNo = nullptr;
  HWND btnOK = nullptr;
  HWND btnCancel = nullptr;
  HWND btnView = nullptr;

 private:
  static INT_PTR CALLBACK Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void FormShow();
  void btnOKClick();
  void btnViewClick();

  HWND owner_;
  TfrmPreView* preView_ = nullptr;
  HWND form_ = nullptr;
  HFONT font_ = nullptr;
  HBITMAP quill_ = nullptr;
  HICON viewGlyph_ = nullptr;
  bool done_ = true;
  bool accepted_ = false;
};

}  // namespace lw::win32
