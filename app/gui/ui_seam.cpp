/*
 * Puts up the program's modal windows through Qt. These are error and yes/no message boxes, an
 * open-file dialog and a folder dialog, each placed over the topmost modal widget or else the
 * active window. Text arrives as UTF-8. A chosen path goes back as a std::string in the form
 * QFile::encodeName gives for the local file system. A cancelled dialog gives std::nullopt.
 */
#include "app/gui/ui_seam.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "app/gui/folder_dialog.h"
#include "widgets/gui_support.h"

namespace lw::gui {

namespace {

// The window a dialog opens over: the modal one on top, else the active one.
QWidget* DialogParent() {
  // The modal widget comes first, so a dialog opened from inside another modal dialog, such as a
  // browse button on the property dialog, is parented to it and stays above it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// The view's size is passed explicitly, so the text need not be null-terminated.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QStringList QtFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) {
    // Other patterns pass through unchanged, so {"Log", "*.log"} becomes "Log (*.log)".
    const QString pattern = filter.pattern == "*.*" ? QStringLiteral("*") : Utf8(filter.pattern);
    list.append(Utf8(filter.caption) + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return list;
}

void QtUiSeam::ShowError(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), Utf8(text), QMessageBox::Ok,
                  DialogParent());
  box.setFont(FormFont());
  box.exec();
}

bool QtUiSeam::AskYesNo(std::string_view text) {
  QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), Utf8(text),
                  QMessageBox::Yes | QMessageBox::No, DialogParent());
  box.setFont(FormFont());
  // Closing the box without pressing Yes counts as No.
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

std::optional<std::string> QtUiSeam::ChooseExistingFile(const std::string& initialFolder,
                                                        const std::vector<FileFilter>& filters) {
  QFileDialog dialog(DialogParent());
  SetUpOpenDialog(dialog, FromStored(initialFolder), QtFilters(filters));
  // Cancelling, or accepting with nothing selected, gives nullopt. ExistingFile mode allows one
  // file, so only the first selection is read.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::optional<std::string> QtUiSeam::ChooseFolder(std::string_view title, const std::string& initialFolder) {
  FolderDialog dialog(DialogParent(), Utf8(title), FromStored(initialFolder));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // FolderDialog's chosen folder is converted the same way as the open-file result.
  return QFile::encodeName(dialog.Chosen()).toStdString();
}

}  // namespace lw::gui
