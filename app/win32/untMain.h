// frmMain on Windows: the program's window. It owns the run state, the
// status list and the code converter, creates the three dialogs after
// itself, and runs one conversion at a time on the user-interface thread.
#pragma once

#include "platform/windows/windows_api.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "app/session_state.h"
#include "app/settings_store.h"
#include "app/win32/status_list_view.h"
#include "app/window_rules.h"
#include "encoding/sjisconv.h"
#include "run/new_message_prompt.h"

namespace lw::win32 {

class TfrmProperty;
class TfrmNewMsg;
class TfrmPreView;

struct MainConfig {
  std::string registryPath;  // the settings store; empty: Windows' registry
  std::string iniPath;       // PostFormat and MailDomain
  std::vector<std::string> arguments;  // the command line, without the program
  WindowSeam* seam = nullptr;
};

class TfrmMain : private lw::ProgressListener, private lw::OpenFileChooser {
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
  const SessionState& sessionState() const { return session_; }

  // The Start button's run. Returns true when the converter completed.
  bool btnStartClick();
  void btnPropertyClick();
  void btnCloseClick();

 private:
  class StatusFlushingPrompt : public NewMessagePrompt {
   public:
    explicit StatusFlushingPrompt(TfrmMain& form) : form_(form) {}
    std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;

   private:
    TfrmMain& form_;
  };

  static INT_PTR CALLBACK Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void Layout();
  void FormShow();
  void CommandLine();
  void ConvertNowRun();
  void WMDropFiles(HDROP drop);
  void FormClose();
  void ShowError(const std::exception& error);
  void RestorePlacement();
  void SavePlacement();
  // Lets the window paint during a run; its own input is dropped.
  void PumpDuringRun();

  void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  std::optional<std::string> ChooseInputFile(const std::string& initialFolder) override;

  MainConfig config_;
  SettingsStore store_;
  SessionState session_;
  TAutoSjisConv AutoSjisConv1;
  StatusFlushingPrompt prompt_{*this};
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
  bool running_ = false;
  bool closed_ = false;
  PaintPace pace_;
};

}  // namespace lw::win32
