/*
 * Shows a folders-only tree (drives included, no dot entries) beside a name field, and returns the
 * typed or clicked folder. The file system model reads folders in the background, so the
 * constructor only records the start folder in current_ and calls ShowCurrent. Each
 * directoryLoaded on the path to it calls ShowCurrent again, until a click on the tree clears
 * following_. Chosen resolves the field's text against current_ when OK is pressed.
 */
#include "app/gui/folder_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/gui_support.h"

namespace lw::gui {

FolderDialog::FolderDialog(QWidget* parent, const QString& title, const QString& initialFolder)
    : QDialog(parent) {
  setWindowTitle(title);
  ApplyFormFont(this);
  model_.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_.setRootPath(QDir::rootPath());
  tree_.setModel(&model_);
  // Only the name column stays; the model's other columns are hidden.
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
    following_ = false;  // the user has taken over the tree
  });
  connect(&model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    // A folder on the way to current_ has been read, so the tree can now expand one level further.
    if (following_ && current_.startsWith(path)) ShowCurrent();
  });

  // Start at the nearest existing folder of the one the edit names.
  QString start = initialFolder.isEmpty() ? QDir::currentPath() : initialFolder;
  QFileInfo info(start);
  while (!info.isDir() && info.absolutePath() != info.absoluteFilePath()) info.setFile(info.absolutePath());
  // When even the top of the path is no folder, the tree starts at the root.
  current_ = info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QDir::rootPath();
  ShowCurrent();
  // The field keeps the name as given, even if that folder does not exist yet.
  edit_.setText(initialFolder.isEmpty() ? current_ : initialFolder);
  edit_.setFocus();
}

QString FolderDialog::Chosen() const {
  const QString typed = edit_.text().trimmed();
  if (typed.isEmpty()) return current_;
  // An absolute name stays as typed; a relative one joins current_. For example, current /home/u
  // and typed logs/../x give /home/u/x.
  return QDir::cleanPath(QDir(current_).absoluteFilePath(typed));
}

void FolderDialog::ShowCurrent() {
  const QModelIndex index = model_.index(current_);
  // The index stays invalid until the model has read the folders above it; a later directoryLoaded
  // retries.
  if (!index.isValid()) return;
  for (QModelIndex open = index; open.isValid(); open = open.parent()) tree_.expand(open);
  tree_.setCurrentIndex(index);
  tree_.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

}  // namespace lw::gui
