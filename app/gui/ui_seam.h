// Every modal window of the platform that a handler opens goes through this
// seam, so the tests can answer it instead of a person.
#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace lw::gui {

class UiSeam {
 public:
  virtual ~UiSeam() = default;
  // A failure shown to the user; returns when the box is closed.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // A question with the answers Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
  // The open-file dialog: an existing file, or nothing when cancelled.
  // `filters` holds "caption (patterns)" entries, the first one selected.
  virtual std::optional<QString> ChooseExistingFile(QWidget* parent, const QString& initialFolder,
                                                    const QStringList& filters) = 0;
  // The folder-selection dialog: the folder picked or typed (which need not
  // exist), or nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                              const QString& initialFolder) = 0;
};

// The open-file dialog as the run opens it: one existing file, the filters
// given with the first one selected, at `initialFolder` when not empty.
void SetUpOpenDialog(QFileDialog& dialog, const QString& initialFolder, const QStringList& filters);

// The real dialogs.
class QtUiSeam : public UiSeam {
 public:
  void ShowError(QWidget* parent, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& text) override;
  std::optional<QString> ChooseExistingFile(QWidget* parent, const QString& initialFolder,
                                            const QStringList& filters) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                      const QString& initialFolder) override;
};

}  // namespace lw::gui
