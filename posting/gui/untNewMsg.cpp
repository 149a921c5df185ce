/*
 * Builds the fixed-size new-message dialog that asks for a forum name and a room number for a
 * message that replies to nothing, and returns both as Shift_JIS. Ask puts the subject in a
 * read-only field and, when a preview dialog has been set, loads the body into it. It then runs
 * the dialog modally. Each showing centres the dialog and empties both entry fields. OK accepts
 * only when both fields hold text. FitLabels sizes the labels at construction and again on every
 * later font change.
 */
#include "posting/gui/untNewMsg.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "widgets/gui_support.h"
#include "posting/gui/untPreView.h"

namespace lw::gui {

namespace {

// The dialog's right margin, as on its left.
constexpr int kFormMargin = 8;

// The label is placed at a fixed point and sized to its caption; the parent owns it, like every
// control made by these helpers.
QLabel* PlacedLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* PlacedEdit(QWidget* parent, const char* name, const QRect& place) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(place);
  return edit;
}

QPushButton* PlacedButton(QWidget* parent, const char* name, const QIcon& icon, const char* caption,
                          const QRect& place) {
  auto* button = new QPushButton(icon, QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  return button;
}

}  // namespace

TfrmNewMsg::TfrmNewMsg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmNewMsg"));
  setWindowTitle(QString::fromUtf8("新規メッセージ"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  ApplyFormFont(this);
  setFixedSize(386, 225);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(8, 16, 105, 145);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/quill.png")));
  Image1->setScaledContents(true);
  Image1->setGeometry(Panel1->contentsRect());

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(8, 175, 369, 2);

  Label1 = PlacedLabel(this, "Label1", "フォーラム名と会議室番号を入力してください．", 128, 32);
  Label2 = PlacedLabel(this, "Label2", "次のメッセージは新規メッセージです．", 128, 16);
  Label3 = PlacedLabel(this, "Label3", "メッセージ題名:", 128, 64);
  Label4 = PlacedLabel(this, "Label4", "フォーラム名(&F):", 128, 96);
  Label5 = PlacedLabel(this, "Label5", "会議室番号(&R):", 128, 128);

  edtSubject = PlacedEdit(this, "edtSubject", QRect(224, 60, 153, 20));
  edtSubject->setReadOnly(true);
  edtSubject->setEnabled(false);
  edtSubject->setFocusPolicy(Qt::NoFocus);
  ShowTextFromStart(edtSubject);
  edtForum = PlacedEdit(this, "edtForum", QRect(224, 92, 153, 20));
  edtMRoomNo = PlacedEdit(this, "edtMRoomNo", QRect(224, 124, 49, 20));
  // The buddies make the &F and &R mnemonics move focus into the forum and room fields.
  Label4->setBuddy(edtForum);
  Label5->setBuddy(edtMRoomNo);

  btnOK = PlacedButton(this, "btnOK", style()->standardIcon(QStyle::SP_DialogOkButton), "OK",
                       QRect(72, 192, 97, 24));
  btnOK->setDefault(true);
  btnCancel = PlacedButton(this, "btnCancel", style()->standardIcon(QStyle::SP_DialogCancelButton),
                           "キャンセル", QRect(176, 192, 97, 24));
  btnView = PlacedButton(this, "btnView", ButtonIcon(QStringLiteral("view")), "内容参照(&V)",
                         QRect(280, 192, 97, 24));

  // The labels are fitted once by hand here. built_ is set only afterwards, so the font change
  // from ApplyFormFont, which arrives before the labels exist, is ignored by changeEvent.
  FitLabels();
  built_ = true;

  // The subject field is left out of the tab order, since it takes no focus.
  setTabOrder(edtForum, edtMRoomNo);
  setTabOrder(edtMRoomNo, btnOK);
  setTabOrder(btnOK, btnCancel);
  setTabOrder(btnCancel, btnView);

  connect(btnOK, &QPushButton::clicked, this, &TfrmNewMsg::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnView, &QPushButton::clicked, this, &TfrmNewMsg::btnViewClick);
}

std::optional<NewMessageAnswer> TfrmNewMsg::Ask(std::string_view subject, std::string_view body) {
  edtSubject->setText(FromSjis(subject));
  if (frmPreView_ != nullptr) {
    // The body's lines are separated by CR LF; the view wants bare LF.
    QString text = FromSjis(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    frmPreView_->memView->setPlainText(text);
  }
  // Only btnOKClick's accept() gives Accepted; Cancel or the close box yields no answer.
  if (exec() != QDialog::Accepted) return std::nullopt;
  // The typed text is returned exactly as it stands, blanks included.
  return NewMessageAnswer{ToSjis(edtForum->text()), ToSjis(edtMRoomNo->text())};
}

void TfrmNewMsg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  FormShow();
}

void TfrmNewMsg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The form's font is set before its controls exist.
  if (event->type() == QEvent::FontChange && built_) FitLabels();
}

void TfrmNewMsg::FitLabels() {
  constexpr int kMostTightening = 2;  // pixels between letters
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
    label->setFont(QFont());  // the dialog's font, all of it
    label->adjustSize();
    // Example: the dialog is 386 wide, so a label at x 128 has room 250. A 300-pixel label of 21
    // letters is over by 50 and gets ceil(50 / 20) = 3 pixels, capped at 2. It may still overrun.
    const int room = width() - kFormMargin - label->x();
    const int letters = static_cast<int>(label->text().size());
    const int over = label->width() - room;
    if (over > 0 && letters > 1) {
      QFont tight;  // only the spacing is its own
      // (over + letters - 2) / (letters - 1) rounds over / (letters - 1) upwards across the letter
      // gaps.
      tight.setLetterSpacing(QFont::AbsoluteSpacing, -std::min(kMostTightening, (over + letters - 2) / (letters - 1)));
      label->setFont(tight);
      label->adjustSize();
    }
  }
}

void TfrmNewMsg::FormShow() {
  // Clearing on every showing keeps the previous answer from being offered again.
  edtForum->clear();
  edtMRoomNo->clear();
  edtForum->setFocus();
}

void TfrmNewMsg::btnOKClick() {
  // Only emptiness is checked: any room text, even blanks, is the user's.
  if (edtForum->text().isEmpty()) {
    edtForum->setFocus();
    return;
  }
  if (edtMRoomNo->text().isEmpty()) {
    edtMRoomNo->setFocus();
    return;
  }
  accept();
}

void TfrmNewMsg::btnViewClick() {
  if (frmPreView_ != nullptr) frmPreView_->exec();
}

}  // namespace lw::gui
