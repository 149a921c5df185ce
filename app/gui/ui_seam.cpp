#include "app/gui/ui_seam.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "app/gui/folder_dialog.h"
#include "widgets/gui_support.h"

namespace lw::gui {

void QtUiSeam::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.setFont(FormFont());
  box.exec();
}

bool QtUiSeam::AskYesNo(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setFont(FormFont());
  return box.exec() == QMessageBox::Yes;
}

void SetUpOpenDialog(QFileDialog& dialog, const QString& initialFolder, const QStringList& filters) {
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(filters);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
  if (!initialFolder.isEmpty()) dialog.setDirectory(initialFolder);
}

std::optional<QString> QtUiSeam::ChooseExistingFile(QWidget* parent, const QString& initialFolder,
                                                    const QStringList& filters) {
  QFileDialog dialog(parent);
  SetUpOpenDialog(dialog, initialFolder, filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> QtUiSeam::ChooseFolder(QWidget* parent, const QString& title,
                                              const QString& initialFolder) {
  FolderDialog dialog(parent, title, initialFolder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace lw::gui
