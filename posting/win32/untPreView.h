// frmPreView on Windows: the text of the message that frmNewMsg asks about.
#pragma once

#include "platform/windows/windows_api.h"

#include <string_view>

namespace lw::win32 {

class TfrmPreView {
 public:
  // Created hidden, once, owned by `owner`.
  explicit TfrmPreView(HWND owner);
  ~TfrmPreView();
  TfrmPreView(const TfrmPreView&) = delete;
  TfrmPreView& operator=(const TfrmPreView&) = delete;

  HWND Handle() const { return form_; }
  // The body, Shift_JIS, lines separated by CR LF.
  void SetText(std::string_view body);
  // Shows the dialog modally over `owner` until it is closed.
  void ShowModal(HWND owner);

  HWND memView = nullptr;
  HWND BitBtn1 = nullptr;

 private:
  static INT_PTR CALLBACK Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
  void Build();

  HWND form_ = nullptr;
  HFONT font_ = nullptr;
  bool done_ = true;
};

}  // namespace lw::win32
