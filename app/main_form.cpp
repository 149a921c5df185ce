/*
 * Carries out the main window's toolkit-free steps around a run: loading at start-up, acting on
 * the command line's decision, the closing rule and paced progress painting. Each step reaches the
 * screen only through the pure virtuals the window supplies.
 */
#include "app/main_form.h"

#include "platform/code_page.h"

namespace lw {

std::optional<std::string> MainForm::StartUp() {
  session_.InputFileName.clear();
  session_.OutputFileName.clear();
  // Errors come back as text instead of being thrown; after the first failure the later loads are
  // skipped, so a settings failure leaves the placement unrestored.
  try {
    properties().LoadSettings();
    session_.PostFormat = LoadPostFormat(config_.iniPath);
    session_.MailDomain = LoadMailDomain(config_.iniPath);
    RestorePlacement();
  } catch (const std::exception& error) {
    return SjisToUtf8(error.what());
  }
  return std::nullopt;
}

void MainForm::CommandLine() {
  switch (TakeCommandLine(config_.arguments, properties().settings(), session_)) {
    case InputAction::Close:
      btnCloseClick();
      return;
    case InputAction::ConvertNow:
      ConvertNowRun();
      return;
    case InputAction::None:
    case InputAction::Wait:
      return;
  }
}

void MainForm::ConvertNowRun() {
  if (ClosesAfterConvertNow(btnStartClick(), properties().settings())) btnCloseClick();
}

bool MainForm::MayClose() {
  if (running_) return false;  // the run has the window until its converter returns
  try {
    // A failed save is shown but does not keep the window open.
    SavePlacement();
  } catch (const std::exception& error) {
    ShowError(error);
  }
  return true;
}

void MainForm::ShowError(const std::exception& error) { config_.seam->ShowError(SjisToUtf8(error.what())); }

void MainForm::Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  // The time is taken before painting so Painted can measure how long the paint took when it paces
  // the next one.
  const PaintPace::Clock::time_point began = PaintPace::Clock::now();
  if (!pace_.Due(began, bytesDone, bytesTotal)) return;
  FlushStatus();
  // A zero total leaves the caption as it was.
  if (bytesTotal > 0) ShowCaption(RunCaption(bytesDone, bytesTotal));
  PumpDuringRun();
  pace_.Painted(began, PaintPace::Clock::now());
}

std::optional<std::string> MainForm::ChooseInputFile(const std::string& initialFolder) {
  return config_.seam->ChooseExistingFile(initialFolder, OpenDialogFilters());
}

std::optional<NewMessageAnswer> MainForm::StatusFlushingPrompt::Ask(std::string_view subject,
                                                                    std::string_view body) {
  // The pending status lines reach the screen before the dialog takes over.
  form_.FlushStatus();
  return form_.newMessageDialog().Ask(subject, body);
}

}  // namespace lw
