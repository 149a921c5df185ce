// frmPreView: the read-only view of a new message's text, opened from the
// new-message dialog.
#pragma once

#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace lw::gui {

class TfrmPreView : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPreView(QWidget* parent = nullptr);

  QFrame* Panel1;
  QFrame* Panel2;
  QPlainTextEdit* memView;
  QPushButton* BitBtn1;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Opens a dialog centred on the screen that holds it.
void CentreOnScreen(QWidget* dialog);

}  // namespace lw::gui
