// frmMain: the program's window. It owns the run state, the status list and
// the code converter, creates the three dialogs after itself, and runs one
// conversion at a time on the user-interface thread.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "app/session_state.h"
#include "app/settings_store.h"
#include "app/window_rules.h"
#include "encoding/sjisconv.h"
#include "run/new_message_prompt.h"

class QPushButton;

namespace lw::gui {

class PlacementKeeper;
class TStatusMemo;
class TfrmProperty;
class TfrmNewMsg;
class TfrmPreView;

struct MainConfig {
  std::string registryPath;  // the settings store
  std::string iniPath;       // PostFormat and MailDomain
  std::vector<std::string> arguments;  // the command line, without the program
  WindowSeam* seam = nullptr;
};

class TfrmMain : public QWidget, private lw::ProgressListener, private lw::OpenFileChooser {
  Q_OBJECT

 public:
  explicit TfrmMain(const MainConfig& config, QWidget* parent = nullptr);
  ~TfrmMain() override;

  TStatusMemo* memStatus;
  QPushButton* btnProperty;
  QPushButton* btnStart;
  QPushButton* btnClose;

  TfrmProperty* frmProperty() const { return frmProperty_; }
  TfrmNewMsg* frmNewMsg() const { return frmNewMsg_; }
  TfrmPreView* frmPreView() const { return frmPreView_; }
  const SessionState& sessionState() const { return session_; }

  // The Start button's run. Returns true when the converter completed.
  bool btnStartClick();
  void btnPropertyClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class StatusFlushingPrompt : public NewMessagePrompt {
   public:
    StatusFlushingPrompt(TfrmMain& form) : form_(form) {}
    std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;

   private:
    TfrmMain& form_;
  };

  void FormCreate();
  void FormShow();
  void CommandLine();
  // A run that ConvertNow started for a dropped or command-line file.
  void ConvertNowRun();
  void ShowError(const std::exception& error);
  void RestorePlacement();
  void SavePlacement();

  void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  std::optional<std::string> ChooseInputFile(const std::string& initialFolder) override;

  MainConfig config_;
  SettingsStore store_;
  SessionState session_;
  TAutoSjisConv AutoSjisConv1;
  StatusFlushingPrompt prompt_{*this};
  TfrmProperty* frmProperty_ = nullptr;
  TfrmNewMsg* frmNewMsg_ = nullptr;
  TfrmPreView* frmPreView_ = nullptr;
  PlacementKeeper* mainPlacement_ = nullptr;
  PlacementKeeper* propertyPlacement_ = nullptr;

  bool shown_ = false;
  bool running_ = false;
  PaintPace pace_;
};

}  // namespace lw::gui
