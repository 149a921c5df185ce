// The platform's modal windows as Windows draws them: the message box, and
// the common item dialog for a file and for a folder, over the active
// window of this thread.
#pragma once

#include "app/window_seam.h"

namespace lw::win32 {

class SystemDialogs : public WindowSeam {
 public:
  void ShowError(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  std::optional<std::string> ChooseExistingFile(const std::string& initialFolder,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& initialFolder) override;
};

}  // namespace lw::win32
