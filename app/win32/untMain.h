// frmMain on Windows: the program's window. It owns the run state, the
// status list and the code converter, creates the three dialogs after
// itself, and runs one conversion at a time on the user-interface thread.
#pragma once

#include "platform/windows/windows_api.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/win32/status_list_view.h"

namespace lw::win32 {

class TfrmProperty;
class TfrmNewMsg;
class TfrmPreView;

class TfrmMain : public MainForm {
 public:
  explicit TfrmMain(const MainConfig& config);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // Shows the window; the start-up steps and the command line follow.
  void Show(int showCommand);
  HWND Handle() const { return form_; }
  // True once the window was closed (it is then hidden; the objects live
  // until this one is destroyed).
  bool Closed() const { return closed_; }
  // Gets and handles messages until the window is closed.
  void RunUntilClosed();

  StatusListView memStatus;
  HWND btnProperty = nullptr;
  HWND btnStart = nullptr;
  HWND btnClose = nullptr;

  TfrmProperty& frmProperty() const { return *frmProperty_; }
  TfrmNewMsg& frmNewMsg() const { return *frmNewMsg_; }
  TfrmPreView& frmPreView() const { return *frmPreView_; }

  bool btnStartClick() override;
  void btnPropertyClick();
  void btnCloseClick() override;

 private:
  static INT_PTR CALLBACK Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void Layout();
  void FormShow();
  void WMDropFiles(HDROP drop);
  void FormClose();

  PropertyForm& properties() override;
  NewMessagePrompt& newMessageDialog() override;
  void RestorePlacement() override;
  void SavePlacement() override;
  void FlushStatus() override;
  void ShowCaption(const std::string& caption) override;
  void PumpDuringRun() override;
  HWND form_ = nullptr;
  HWND hints_ = nullptr;
  HFONT font_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::vector<HICON> buttonIcons_;
  std::unique_ptr<TfrmProperty> frmProperty_;
  std::unique_ptr<TfrmPreView> frmPreView_;
  std::unique_ptr<TfrmNewMsg> frmNewMsg_;
  bool shown_ = false;
  bool closed_ = false;
};

}  // namespace lw::win32
