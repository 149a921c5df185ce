/*
 * Builds a fixed-size read-only dialog for a message's text. It also provides CentreOnScreen,
 * which both dialogs use. The caller fills memView before exec. Each showing centres the dialog
 * and puts focus on OK, which accepts.
 */
#include "posting/gui/untPreView.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/gui_support.h"

namespace lw::gui {

// Centres the frame, title bar included, within the available area of the widget's screen; with no
// screen, nothing moves.
void CentreOnScreen(QWidget* dialog) {
  QScreen* screen = dialog->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = dialog->frameGeometry();
  dialog->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

TfrmPreView::TfrmPreView(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPreView"));
  setWindowTitle(QString::fromUtf8("メッセージ内容"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  ApplyFormFont(this);
  setFixedSize(386, 225);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(0, 0, 386, 225 - 41);
  memView = new QPlainTextEdit(Panel2);
  memView->setObjectName(QStringLiteral("memView"));
  // The view is inset 8 pixels on every side of the upper panel. The bottom 41 pixels are left for
  // the button strip.
  memView->setGeometry(8, 8, 386 - 16, 225 - 41 - 16);
  memView->setReadOnly(true);
  memView->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Lines are not wrapped, so both scroll bars stay visible even for short text.
  memView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memView->setFocusPolicy(Qt::ClickFocus);  // not a tab stop

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 225 - 41, 386, 41);
  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(144, 8, 97, 24);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmPreView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  BitBtn1->setFocus();
}

}  // namespace lw::gui
