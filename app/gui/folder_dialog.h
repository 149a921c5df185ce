// The folder-selection dialog: a folder tree and a name field. The field
// follows the tree, and a name typed into it (absolute, or relative to the
// folder shown) is what OK returns, whether or not that folder exists yet.
#pragma once

#include <QDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QString>
#include <QTreeView>

namespace lw::gui {

class FolderDialog : public QDialog {
 public:
  // Opens at `initialFolder`, or at its nearest existing parent, with the
  // tree expanded down to it.
  FolderDialog(QWidget* parent, const QString& title, const QString& initialFolder);

  QString Chosen() const;
  // The folder the tree shows as current.
  QString Current() const { return current_; }
  const QTreeView& tree() const { return tree_; }
  const QFileSystemModel& model() const { return model_; }

 private:
  // Expands the tree down to the current folder and brings it into view;
  // the model reads folders in the background, so this runs again as each
  // folder on the way is read.
  void ShowCurrent();

  QFileSystemModel model_;
  QTreeView tree_{this};
  QLineEdit edit_{this};
  QString current_;
  bool following_ = true;
};

}  // namespace lw::gui
