// frmNewMsg: asks for the forum and the room of a message that replies to
// nothing. It is the desktop program's new-message prompt.
#pragma once

#include <QDialog>

#include "run/new_message_prompt.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lw::gui {

class TfrmPreView;

class TfrmNewMsg : public QDialog, public lw::NewMessagePrompt {
  Q_OBJECT

 public:
  explicit TfrmNewMsg(QWidget* parent = nullptr);

  // The preview dialog that btnView opens; created after this one.
  void SetPreView(TfrmPreView* preView) { frmPreView_ = preView; }

  // Subject and body are Shift_JIS; the answer is typed text as Shift_JIS.
  std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;

  QFrame* Panel1;
  QLabel* Image1;
  QFrame* Bevel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* edtSubject;
  QLineEdit* edtForum;
  QLineEdit* edtMRoomNo;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnView;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormShow();
  // Sizes the labels to their text; one wider than the room to the right
  // edge (a face whose every Japanese glyph is a full em, like Droid Sans
  // Fallback) has its letters drawn closer together.
  void FitLabels();
  void btnOKClick();
  void btnViewClick();

  TfrmPreView* frmPreView_ = nullptr;
  bool built_ = false;
};

}  // namespace lw::gui
