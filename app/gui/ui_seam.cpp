#include "app/gui/ui_seam.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>

#include "widgets/gui_support.h"

namespace lw::gui {

namespace {

// Folder tree plus a name field: the field follows the tree, and a name
// typed into it (absolute, or relative to the folder shown) is what OK
// returns, whether or not that folder exists yet.
class FolderDialog : public QDialog {
 public:
  FolderDialog(QWidget* parent, const QString& title, const QString& initialFolder) : QDialog(parent) {
    setWindowTitle(title);
    ApplyFormFont(this);
    model_.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_.setRootPath(QDir::rootPath());
    tree_.setModel(&model_);
    for (int column = 1; column < model_.columnCount(); ++column) tree_.hideColumn(column);
    tree_.header()->hide();

    auto* label = new QLabel(QString::fromUtf8("ディレクトリ名(&N):"), this);
    label->setBuddy(&edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(&edit_);
    layout->addWidget(&tree_, 1);
    layout->addWidget(buttons);
    resize(360, 400);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
      current_ = model_.filePath(index);
      edit_.setText(current_);
    });

    // Start at the nearest existing folder of the one the edit names.
    QString start = initialFolder.isEmpty() ? QDir::currentPath() : initialFolder;
    QFileInfo info(start);
    while (!info.isDir() && info.absolutePath() != info.absoluteFilePath()) info.setFile(info.absolutePath());
    current_ = info.isDir() ? info.absoluteFilePath() : QDir::rootPath();
    const QModelIndex index = model_.index(current_);
    tree_.setCurrentIndex(index);
    tree_.scrollTo(index);
    tree_.expand(index);
    edit_.setText(initialFolder.isEmpty() ? current_ : initialFolder);
    edit_.setFocus();
  }

  QString Chosen() const {
    const QString typed = edit_.text().trimmed();
    if (typed.isEmpty()) return current_;
    return QDir::cleanPath(QDir(current_).absoluteFilePath(typed));
  }

 private:
  QFileSystemModel model_;
  QTreeView tree_{this};
  QLineEdit edit_{this};
  QString current_;
};

}  // namespace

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

std::optional<QString> QtUiSeam::ChooseExistingFile(QWidget* parent, const QString& initialFolder,
                                                    const QStringList& filters) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(filters);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
  if (!initialFolder.isEmpty()) dialog.setDirectory(initialFolder);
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
