// What the main window and the properties dialog decide, whatever toolkit
// draws them: how the command line and a drop hand over the input, when a
// run started that way ends the program, the caption and the paint pace of
// a run, the Datula account shown in the dialog and its folder, and the
// folder choice that offers to create a missing folder. Each front end
// calls these and only puts the outcome on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_run.h"
#include "app/session_state.h"
#include "app/settings_store.h"
#include "app/window_seam.h"
#include "run/settings.h"

namespace lw {

// The main window's caption.
inline constexpr std::string_view kMainCaption = "Logwright";

// What the window does once the command line or a drop has given it its
// input.
enum class InputAction {
  None,        // no input: nothing more happens
  Wait,        // the input waits for the Start button
  ConvertNow,  // run the conversion at once (ConvertNow is on)
  Close,       // close the window, which ends the program
};

// The command line, counted as the platform's parser counts it: none does
// nothing; one becomes InputFileName (its long name) and waits or converts
// at once; two or more close the window without a word.
InputAction TakeCommandLine(const std::vector<std::string>& arguments, const Settings& settings,
                            SessionState& session);

// Files dropped on the window: both names are forgotten; exactly one file
// becomes InputFileName as it came, and waits or converts at once; any
// other number only forgets.
InputAction TakeDroppedFiles(const std::vector<std::string>& files, const Settings& settings,
                             SessionState& session);

// After a run that ConvertNow started: true when the window closes
// (QuitWhenDone, and the run completed).
bool ClosesAfterConvertNow(bool completed, const Settings& settings);

// The caption during a run: "Logwright (42%)"; the plain caption while the
// size of the input is unknown.
std::string RunCaption(std::uint64_t bytesDone, std::uint64_t bytesTotal);

// When a long run lets its window paint: about every 50 ms, and after a
// costly paint rarely enough that painting takes at most a tenth of the
// run, but never more than 100 ms apart; the end of the input always.
class PaintPace {
 public:
  using Clock = std::chrono::steady_clock;
  void Start(Clock::time_point now) { next_ = now; }
  bool Due(Clock::time_point now, std::uint64_t bytesDone, std::uint64_t bytesTotal) const;
  // A paint that began at `began` has just ended at `now`.
  void Painted(Clock::time_point began, Clock::time_point now);

 private:
  Clock::time_point next_{};
};

// The open-file dialog's type list, the first selected.
const std::vector<FileFilter>& OpenDialogFilters();

// The Start button: runs one conversion and shows a failure, or mailbox
// entries left waiting, in the seam's message box; `beforeMessage` brings
// the status list up to date first. True when the converter completed.
bool RunAndReport(SessionState& session, const RunServices& services, OpenFileChooser& chooser, WindowSeam& seam,
                  const std::function<void()>& beforeMessage);

// The account list as the properties dialog shows it when it opens.
struct AccountChoice {
  std::vector<std::string> keys;      // AccountKeys: entry i belongs to item i
  std::vector<std::string> captions;  // the combo box's items
  std::string text;                   // the combo box's text
  std::optional<std::string> folder;  // the new DatulaDir, when it changes
};

// With no account, nothing: the dialog keeps its items, text and folder.
// Otherwise every account by caption; a text that matches a caption (ASCII
// letters compared without regard to case) stays
// (and so does the folder), any other becomes the last account, whose
// folder is rootPath + separator + its key.
std::optional<AccountChoice> ChooseAccountOnOpen(const DatulaAccounts& accounts, std::string_view text);

// The combo box's text changed: the folder of the account it names (a
// sibling of `folder`, keeping its folder part), or nothing when it names
// none.
std::optional<std::string> FolderOfAccount(const std::vector<std::string>& keys,
                                           const std::vector<std::string>& captions, std::string_view text,
                                           std::string_view folder);

// The account captioned `caption` (letter case aside) as the dialog sets it
// when opened on `settings` and that caption is then picked from its list:
// DatulaAccount the caption as listed, DatulaDir by the two rules above.
// The command line's --account. False, and nothing changed, when no
// account has that caption.
bool PickAccount(const DatulaAccounts& accounts, std::string_view caption, Settings& settings);

// A browse button: the folder dialog from `start`, again and again until
// the user picks an existing folder, agrees to create a missing one (made
// with its parents) or cancels. A folder that can't be created is shown as
// an error and the dialog opens again. The folder, or nothing on cancel.
std::optional<std::string> ChooseFolderCreatingIt(WindowSeam& seam, std::string start);

}  // namespace lw
