// The main window without its toolkit: the run state, the settings store,
// the code converter, and what its handlers decide around a run (the
// start-up, the command line, a ConvertNow run, closing, the progress of a
// run). A window derives from it and supplies the screen; the Start button's
// run itself, which ties the two together, stays with the window.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_run.h"
#include "app/property_form.h"
#include "app/session_state.h"
#include "app/settings_store.h"
#include "app/window_rules.h"
#include "app/window_seam.h"
#include "encoding/sjisconv.h"
#include "run/new_message_prompt.h"
#include "run/progress.h"

namespace lw {

struct MainConfig {
  std::string registryPath;  // the settings store; empty: Windows' registry
  std::string iniPath;       // PostFormat and MailDomain
  std::vector<std::string> arguments;  // the command line, without the program
  WindowSeam* seam = nullptr;
};

class MainForm : protected ProgressListener, protected OpenFileChooser {
 public:
  explicit MainForm(const MainConfig& config) : config_(config), store_(config.registryPath) {}
  ~MainForm() override = default;
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  const SessionState& sessionState() const { return session_; }

  // The Start button's run. True when the converter completed.
  virtual bool btnStartClick() = 0;
  // Closes the window, which ends the program.
  virtual void btnCloseClick() = 0;

 protected:
  // The window's first show: forgets both file names, then loads the
  // settings (into the properties dialog), PostFormat and MailDomain, and
  // the windows' placement. The first failure ends the start-up: its
  // message (UTF-8), to be shown once the window is up. Nothing when all
  // went well and the command line comes next.
  std::optional<std::string> StartUp();
  // The command line, once the window has painted: takes the input, and
  // closes the window or runs at once as the rules say.
  void CommandLine();
  // A run that ConvertNow started for a dropped or command-line file; the
  // window closes after it when QuitWhenDone says so.
  void ConvertNowRun();
  // The window is asked to close: refused (false) while a run has it;
  // otherwise the placement is saved, a failure shown, and closing goes on.
  bool MayClose();
  void ShowError(const std::exception& error);

  // A run's progress: the window paints at the pace's moments, the caption
  // showing how far the run is.
  void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  std::optional<std::string> ChooseInputFile(const std::string& initialFolder) override;

  MainConfig config_;
  SettingsStore store_;
  SessionState session_;
  TAutoSjisConv AutoSjisConv1;
  bool running_ = false;
  PaintPace pace_;

  // The new-message dialog, asked with the status list up to date.
  class StatusFlushingPrompt : public NewMessagePrompt {
   public:
    explicit StatusFlushingPrompt(MainForm& form) : form_(form) {}
    std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;

   private:
    MainForm& form_;
  };
  StatusFlushingPrompt prompt_{*this};

 private:
  // What only the toolkit can do.
  virtual PropertyForm& properties() = 0;
  virtual NewMessagePrompt& newMessageDialog() = 0;
  virtual void RestorePlacement() = 0;
  virtual void SavePlacement() = 0;
  // Shows the status lines not yet on the screen.
  virtual void FlushStatus() = 0;
  virtual void ShowCaption(const std::string& caption) = 0;
  // Lets the window paint during a run; its own input is dropped.
  virtual void PumpDuringRun() = 0;
};

}  // namespace lw
