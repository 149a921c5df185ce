// The new-message prompt: validation and focus of frmNewMsg, the preview
// round trip, cancellation, and fresh fields for every message.
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "widgets/gui_support.h"
#include "posting/gui/untNewMsg.h"
#include "posting/gui/untPreView.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

class NewMessageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    preView_ = std::make_unique<TfrmPreView>();
    newMsg_ = std::make_unique<TfrmNewMsg>();
    newMsg_->SetPreView(preView_.get());
  }
  void cleanup() {
    newMsg_.reset();
    preView_.reset();
  }

  // Every label ends inside the dialog, also in a face wider than the
  // design's (every Japanese glyph a full em, or a size up).
  void labelsFitAWiderFace() {
    for (int pixels : {12, 13}) {
      QFont face = newMsg_->font();
      face.setPixelSize(pixels);
      newMsg_->setFont(face);
      for (QLabel* label : {newMsg_->Label1, newMsg_->Label2, newMsg_->Label3}) {
        QVERIFY2(label->geometry().right() < newMsg_->width() - 8, qPrintable(label->text()));
        QCOMPARE(label->width(), label->sizeHint().width());  // drawn whole
      }
    }
  }

  // A subject too long for its disabled field shows its start, and the
  // tooltip holds all of it.
  void longSubjectShowsItsStart() {
    const QString subject = QString::fromUtf8("天体写真の撮り方について（初心者です）その２：長時間露出と追尾の工夫");
    WhenModal([&] {
      QCOMPARE(newMsg_->edtSubject->text(), subject);
      QCOMPARE(newMsg_->edtSubject->cursorPosition(), 0);
      QCOMPARE(newMsg_->edtSubject->toolTip(), subject);
      newMsg_->reject();
    });
    QVERIFY(!newMsg_->Ask(ToSjis(subject), "body\r\n"));
  }

  // OK checks the forum first, then the room, and moves the focus there.
  void okValidatesInOrder_data() {
    QTest::addColumn<QString>("forum");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("focus");  // empty: the dialog closed
    QTest::newRow("both empty") << "" << "" << "edtForum";
    QTest::newRow("room empty") << "FGALAQ" << "" << "edtMRoomNo";
    QTest::newRow("forum empty") << "" << "3" << "edtForum";
    QTest::newRow("blanks count as filled") << " " << " " << "";
    QTest::newRow("any room text") << "FGALAQ" << "x9" << "";
  }
  void okValidatesInOrder() {
    QFETCH(QString, forum);
    QFETCH(QString, room);
    QFETCH(QString, focus);
    newMsg_->show();
    QVERIFY(QTest::qWaitForWindowExposed(newMsg_.get()));
    QCOMPARE(newMsg_->focusWidget(), newMsg_->edtForum);
    newMsg_->edtForum->setText(forum);
    newMsg_->edtMRoomNo->setText(room);
    newMsg_->edtMRoomNo->setFocus();
    QTest::keyClick(newMsg_.get(), Qt::Key_Return);  // Enter is btnOK
    if (focus.isEmpty()) {
      QVERIFY(!newMsg_->isVisible());
      QCOMPARE(newMsg_->result(), int(QDialog::Accepted));
    } else {
      QVERIFY(newMsg_->isVisible());
      QCOMPARE(newMsg_->focusWidget()->objectName(), focus);
      newMsg_->reject();
    }
  }

  // Typed Japanese comes back as Shift_JIS; the subject is shown; the
  // preview holds the body line by line and returns with the fields kept.
  void askRoundTripThroughPreview() {
    const std::string subject = "Re: \x8e\x47\x92\x6b";  // 雑談
    const std::string body = "first line\r\nsecond line that is rather long and will not wrap at all\r\n";
    QString previewText;
    QString subjectShown;
    bool wrapOff = false;
    // Checks run after the dialog closed: a failed check inside would leave
    // it open.
    WhenModal([&] {
      subjectShown = newMsg_->edtSubject->isEnabled() ? QString() : newMsg_->edtSubject->text();
      QTest::keyClicks(newMsg_->edtForum, QStringLiteral("fgalaq"));
      newMsg_->edtMRoomNo->setText(QString::fromUtf8("３"));
      WhenModal([&] {
        previewText = preView_->memView->toPlainText();
        wrapOff = preView_->memView->lineWrapMode() == QPlainTextEdit::NoWrap && preView_->memView->isReadOnly();
        preView_->BitBtn1->click();
      });
      newMsg_->btnView->click();
      newMsg_->btnOK->click();
    });
    const std::optional<NewMessageAnswer> answer = newMsg_->Ask(subject, body);
    QCOMPARE(subjectShown, QString::fromUtf8("Re: 雑談"));
    QVERIFY(answer.has_value());
    QCOMPARE(answer->forum, std::string("fgalaq"));
    QCOMPARE(answer->room, std::string("\x82\x52"));  // ３ in Shift_JIS
    QCOMPARE(previewText, QStringLiteral("first line\nsecond line that is rather long and will not wrap at all\n"));
    QVERIFY(wrapOff);
  }

  void escapeAndCloseBoxCancel_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("close box") << false;
  }
  void escapeAndCloseBoxCancel() {
    QFETCH(bool, escape);
    WhenModal([&] {
      newMsg_->edtForum->setText(QStringLiteral("F"));
      newMsg_->edtMRoomNo->setText(QStringLiteral("1"));
      if (escape) {
        QTest::keyClick(newMsg_->edtMRoomNo, Qt::Key_Escape);
      } else {
        newMsg_->close();
      }
    });
    QVERIFY(!newMsg_->Ask("s", "b").has_value());
  }

  void secondMessageStartsEmpty() {
    WhenModal([&] {
      newMsg_->edtForum->setText(QStringLiteral("FIRST"));
      newMsg_->edtMRoomNo->setText(QStringLiteral("1"));
      newMsg_->btnOK->click();
    });
    QVERIFY(newMsg_->Ask("one", "").has_value());
    QString forum = QStringLiteral("unset");
    QString room = QStringLiteral("unset");
    QWidget* focus = nullptr;
    WhenModal([&] {
      forum = newMsg_->edtForum->text();
      room = newMsg_->edtMRoomNo->text();
      focus = newMsg_->focusWidget();
      newMsg_->btnCancel->click();
    });
    QVERIFY(!newMsg_->Ask("two", "").has_value());
    QCOMPARE(forum, QString());
    QCOMPARE(room, QString());
    QCOMPARE(focus, static_cast<QWidget*>(newMsg_->edtForum));
  }

  void tabOrder() {
    const QList<QWidget*> expected{newMsg_->edtForum, newMsg_->edtMRoomNo, newMsg_->btnOK, newMsg_->btnCancel,
                                   newMsg_->btnView};
    QWidget* widget = newMsg_->edtForum;
    for (int i = 1; i < expected.size(); ++i) {
      widget = widget->nextInFocusChain();
      while (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled()) widget = widget->nextInFocusChain();
      QCOMPARE(widget, expected[i]);
    }
  }

 private:
  std::unique_ptr<TfrmPreView> preView_;
  std::unique_ptr<TfrmNewMsg> newMsg_;
};

static const bool registered = RegisterTest<NewMessageTest>();

}  // namespace lw::gui::testing

#include "new_message_test.moc"
