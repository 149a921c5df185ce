// The platform's modal windows as Qt draws them, over the active window.
#pragma once

#include <QString>
#include <QStringList>

#include "app/window_seam.h"

class QFileDialog;

namespace lw::gui {

// The filters as Qt's file dialog takes them: "caption (patterns)", with
// "*.*" standing for every file, a name without a dot too.
QStringList QtFilters(const std::vector<FileFilter>& filters);

// The open-file dialog as the run opens it: one existing file, the filters
// given with the first one selected, at `initialFolder` when not empty.
void SetUpOpenDialog(QFileDialog& dialog, const QString& initialFolder, const QStringList& filters);

class QtUiSeam : public WindowSeam {
 public:
  void ShowError(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  std::optional<std::string> ChooseExistingFile(const std::string& initialFolder,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& initialFolder) override;
};

}  // namespace lw::gui
