// Every modal window of the platform that a window handler opens goes
// through this seam, so that tests answer it instead of a person, in the
// same way whatever toolkit draws the windows. Texts and paths are UTF-8;
// each front end puts the platform's dialog over its active window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

// One entry of an open-file dialog's type list: what the user reads, and
// the pattern it stands for ("*.*" is every file, with or without a dot).
struct FileFilter {
  std::string caption;
  std::string pattern;
};

class WindowSeam {
 public:
  virtual ~WindowSeam() = default;
  // A failure shown to the user; returns when the box is closed.
  virtual void ShowError(std::string_view text) = 0;
  // A question with the answers Yes and No; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // The open-file dialog: an existing file, or nothing when cancelled; the
  // first filter is selected, and the dialog opens at `initialFolder` unless
  // it is empty.
  virtual std::optional<std::string> ChooseExistingFile(const std::string& initialFolder,
                                                        const std::vector<FileFilter>& filters) = 0;
  // The folder-selection dialog: the folder picked or typed (which need not
  // exist), or nothing when cancelled.
  virtual std::optional<std::string> ChooseFolder(std::string_view title, const std::string& initialFolder) = 0;
};

}  // namespace lw
