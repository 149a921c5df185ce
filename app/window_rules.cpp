/*
 * Implements the decisions the main window and the properties dialog share, apart from any
 * toolkit. The functions keep no state except PaintPace, which holds the time of the next paint
 * between calls to Due and Painted. PickAccount combines ChooseAccountOnOpen and FolderOfAccount
 * to reproduce what the dialog does when it opens and a caption is then picked. RunAndReport and
 * ChooseFolderCreatingIt report failures through the seam's message box instead of throwing.
 */
#include "app/window_rules.h"

#include <algorithm>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/os_files.h"
#include "platform/path_rules.h"
#include "platform/path_syntax.h"
#include "run/errors.h"

namespace lw {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPaintInterval{50};
constexpr milliseconds kMaxPaintInterval{100};

InputAction WaitOrConvert(const Settings& settings) {
  return settings.ConvertNow ? InputAction::ConvertNow : InputAction::Wait;
}

}  // namespace

InputAction TakeCommandLine(const std::vector<std::string>& arguments, const Settings& settings,
                            SessionState& session) {
  if (arguments.empty()) return InputAction::None;
  // The count is checked before the first argument is read, so two or more arguments never set
  // InputFileName.
  if (arguments.size() >= 2) return InputAction::Close;
  session.InputFileName = ExpandLongName(arguments.front());
  return WaitOrConvert(settings);
}

InputAction TakeDroppedFiles(const std::vector<std::string>& files, const Settings& settings,
                             SessionState& session) {
  // Both names are cleared before the count is checked, so even a drop of several files forgets
  // the previous input.
  session.InputFileName.clear();
  session.OutputFileName.clear();
  if (files.size() != 1) return InputAction::None;
  session.InputFileName = files.front();
  return WaitOrConvert(settings);
}

bool ClosesAfterConvertNow(bool completed, const Settings& settings) { return completed && settings.QuitWhenDone; }

std::string RunCaption(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  std::string caption(kMainCaption);
  if (bytesTotal == 0) return caption;
  // Integer division truncates: 1500 of 4000 bytes gives 150000 / 4000 = 37; min caps the result
  // at 100 when the bytes done exceed the total.
  const std::uint64_t percent = std::min<std::uint64_t>(100, bytesDone * 100 / bytesTotal);
  return caption + " (" + std::to_string(percent) + "%)";
}

bool PaintPace::Due(Clock::time_point now, std::uint64_t bytesDone, std::uint64_t bytesTotal) const {
  // The end is always shown, however soon it follows the last paint.
  const bool atEnd = bytesTotal > 0 && bytesDone >= bytesTotal;
  return atEnd || now >= next_;
}

void PaintPace::Painted(Clock::time_point began, Clock::time_point now) {
  const auto cost = std::chrono::duration_cast<milliseconds>(now - began);
  // The wait is nine times the paint's cost, so painting takes about a tenth of the time: an 8 ms
  // paint waits 72 ms, a 2 ms paint gets the 50 ms floor, and a 20 ms paint gets the 100 ms cap.
  next_ = now + std::clamp<milliseconds>(9 * cost, kPaintInterval, kMaxPaintInterval);
}

const std::vector<FileFilter>& OpenDialogFilters() {
  static const std::vector<FileFilter> filters{{"すべてのファイル(*.*)", "*.*"},
                                               {"テキストファイル(*.txt)", "*.txt"},
                                               {"ログファイル(*.log)", "*.log"}};
  return filters;
}

bool RunAndReport(SessionState& session, const RunServices& services, OpenFileChooser& chooser, WindowSeam& seam,
                  const std::function<void()>& beforeMessage) {
  try {
    const std::optional<UndecidedMessages> undecided = RunConversion(session, services, chooser);
    // Entries Datula may still be writing stay waiting; the user should
    // know why they were not posted.
    if (undecided && undecided->unreadable > 0) {
      beforeMessage();
      seam.ShowError(SjisToUtf8(FormatMessage(sjis::kMsgUnreadableLeftWaiting, std::to_string(undecided->unreadable))));
    }
    // A value means the converter completed; beforeMessage runs before each message so that the
    // status list is current when the box appears.
    return undecided.has_value();
  } catch (const std::exception& error) {
    beforeMessage();
    seam.ShowError(SjisToUtf8(error.what()));
    return false;
  }
}

std::optional<AccountChoice> ChooseAccountOnOpen(const DatulaAccounts& accounts, std::string_view text) {
  if (accounts.keys.empty()) return std::nullopt;
  AccountChoice choice;
  choice.keys = accounts.keys;
  for (std::size_t i = 0; i < accounts.keys.size(); ++i) {
    // Captions that are missing are padded with empty strings, so that item i still belongs to key
    // i.
    choice.captions.push_back(i < accounts.captions.size() ? accounts.captions[i] : std::string());
  }
  const bool matched = std::any_of(choice.captions.begin(), choice.captions.end(),
                                   [&](const std::string& caption) { return EqualsIgnoreAsciiCase(caption, text); });
  if (matched) {
    choice.text = std::string(text);
  } else {
    // With no match the last account is taken; keys is not empty here, so back() always exists.
    choice.text = choice.captions.back();
    choice.folder = accounts.rootPath + kPathSeparator + choice.keys.back();
  }
  return choice;
}

std::optional<std::string> FolderOfAccount(const std::vector<std::string>& keys,
                                           const std::vector<std::string>& captions, std::string_view text,
                                           std::string_view folder) {
  for (std::size_t i = 0; i < captions.size() && i < keys.size(); ++i) {
    // The accounts' folders are siblings: keep the folder part.
    if (EqualsIgnoreAsciiCase(captions[i], text)) return std::string(FolderPart(folder)) + keys[i];
  }
  return std::nullopt;
}

bool PickAccount(const DatulaAccounts& accounts, std::string_view caption, Settings& settings) {
  const std::optional<AccountChoice> opened = ChooseAccountOnOpen(accounts, settings.DatulaAccount);
  if (!opened) return false;
  // When opening would change the folder, the sibling is taken from that new folder; otherwise
  // from the stored DatulaDir.
  const std::string& folder = opened->folder ? *opened->folder : settings.DatulaDir;
  const std::optional<std::string> picked = FolderOfAccount(opened->keys, opened->captions, caption, folder);
  if (!picked) return false;
  for (const std::string& listed : opened->captions) {
    // The caption is stored in the list's own letter case, not as it was given.
    if (EqualsIgnoreAsciiCase(listed, caption)) {
      settings.DatulaAccount = listed;
      break;
    }
  }
  settings.DatulaDir = *picked;
  return true;
}

std::optional<std::string> ChooseFolderCreatingIt(WindowSeam& seam, std::string start) {
  for (;;) {
    std::optional<std::string> chosen = seam.ChooseFolder("ディレクトリの選択", start);
    if (!chosen) return std::nullopt;
    // start follows the last choice, so that a refused or failed folder reopens the dialog at that
    // folder.
    start = *chosen;
    if (!os::Exists(*chosen) && !seam.AskYesNo("指定されたディレクトリが存在しません。作成しますか？")) continue;
    try {
      // Also reached for a folder that already exists.
      os::CreateFolders(*chosen);
    } catch (const FileError& error) {
      // Back to the folder dialog, as a folder it can't make is its error.
      seam.ShowError(SjisToUtf8(error.what()) + ": " + *chosen);
      continue;
    }
    return chosen;
  }
}

}  // namespace lw
