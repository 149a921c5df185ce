// Qt's standard texts follow the user's language: a message box's Yes and
// No under a Japanese locale.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QTest>

#include "app/gui/qt_translation.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

// Installs Qt's Japanese catalogue and reads the labels of a message box's standard buttons.
class QtTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void japaneseStandardButtons() {
    // Returns null when the catalogue file cannot be found, which fails the test with its message.
    const std::unique_ptr<QTranslator> translator = LoadQtTranslation(QLocale(QLocale::Japanese, QLocale::Japan));
    QVERIFY2(translator != nullptr, "qtbase_ja.qm is missing (package qt6-translations-l10n)");
    QCoreApplication::installTranslator(translator.get());
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    // Removed before the comparisons, since a failing QCOMPARE returns at once and would leave
    // Japanese installed for later tests.
    QCoreApplication::removeTranslator(translator.get());
    // The translation keeps the Y accelerator in brackets after the Japanese word.
    QCOMPARE(yes, QString::fromUtf8("はい(&Y)"));
    QCOMPARE(no, QString::fromUtf8("いいえ(&N)"));
  }
};

static const bool registered = RegisterTest<QtTranslationTest>();

}  // namespace lw::gui::testing

#include "qt_translation_test.moc"
