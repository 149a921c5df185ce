// The properties dialog: Datula's accounts and their folders, the enabling
// rule of the mailbox radio buttons, the radio group as loaded, and the
// browse buttons with the folder question.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/gui/untProperty.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

namespace {

// Registry key that holds Datula's root folder; each subkey below it is one account, and its
// caption value is the name the dialog shows.
const std::string kDatula = "Software\\OnSystems\\Datula\\Properties";

// Two accounts under /home/u/datula: key "main" shown as "Home", key
// "work" shown as "Office".
std::vector<RegistryKey> WithAccounts(std::vector<std::string> settings) {
  // The caller's values go under kSettingsKey beside the accounts; the dialog reports the keys as
  // {"main", "work"}, so combo index 0 is Home and index 1 is Office.
  return {{kSettingsKey, std::move(settings)},
          {kDatula, {Value("rootPath", "/home/u/datula")}},
          {kDatula + "\\main", {Value("caption", "Home")}},
          {kDatula + "\\work", {Value("caption", "Office")}}};
}

}  // namespace

// Each test builds its own registry text through Create, and a FakeSeam scripts the folder picks
// and Yes/No answers while it records titles, start folders, questions and errors for the checks.
class PropertyDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The dialog is built on the store and the store on a file in the temporary folder, so they are
  // released in that order: dialog, store, folder.
  void cleanup() {
    dialog_.reset();
    store_.reset();
    dir_.reset();
  }

  // What the account box and the folder show once the dialog opens.
  void openingMatchesAccount_data() {
    QTest::addColumn<QString>("storedAccount");
    QTest::addColumn<QString>("storedDir");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("dir");
    // A known account keeps its stored folder even when that differs from rootPath plus the key.
    QTest::newRow("stored account kept with its folder")
        << "Home" << "/old/place/main" << "Home" << "/old/place/main";
    // The match ignores letter case, but the box keeps the stored spelling rather than the
    // caption's.
    QTest::newRow("letter case alone still matches") << "hOME" << "/old/main" << "hOME" << "/old/main";
    // An unmatched account falls to the last account, Office, and its folder is derived as
    // rootPath, "/", key: /home/u/datula/work.
    QTest::newRow("unknown account takes the last one")
        << "Gone" << "/old/gone" << "Office" << "/home/u/datula/work";
  }
  void openingMatchesAccount() {
    QFETCH(QString, storedAccount);
    QFETCH(QString, storedDir);
    QFETCH(QString, account);
    QFETCH(QString, dir);
    Create(RegistryText(WithAccounts({Value("DatulaAccount", storedAccount.toStdString()),
                                      Value("DatulaDir", storedDir.toStdString())})));
    Open();
    QCOMPARE(dialog_->cmbDatulaAccount->currentText(), account);
    QCOMPARE(dialog_->edtDatulaDir->text(), dir);
    // Keys come back in the order the fixture wrote them, and the box lists captions, not keys.
    QVERIFY(dialog_->AccountKeys() == (std::vector<std::string>{"main", "work"}));
    QCOMPARE(dialog_->cmbDatulaAccount->count(), 2);
    QCOMPARE(dialog_->cmbDatulaAccount->itemText(1), QStringLiteral("Office"));
  }

  void noAccountsLeavesTextAndFolder() {
    // No Datula key at all, so the box has no items and the stored text and folder stay as loaded.
    Create(RegistryText({{kSettingsKey, {Value("DatulaAccount", "Mine"), Value("DatulaDir", "/x/y")}}}));
    Open();
    QCOMPARE(dialog_->cmbDatulaAccount->currentText(), QStringLiteral("Mine"));
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("/x/y"));
    QTest::keyClicks(dialog_->cmbDatulaAccount, QStringLiteral("z"));  // typing changes nothing else
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("/x/y"));
  }

  // Typing or choosing a caption moves the folder to that account's
  // sibling folder; text that matches nothing leaves it.
  void typingCaptionSelectsFolder() {
    // The stored folder /d/main gives the parent "/d/", so choosing Office derives /d/work.
    Create(RegistryText(WithAccounts({Value("DatulaAccount", "Home"), Value("DatulaDir", "/d/main")})));
    Open();
    QLineEdit* typed = dialog_->cmbDatulaAccount->lineEdit();
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("offic"));
    // "offic" is only a prefix of Office, so nothing matches yet and the folder stays.
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("/d/main"));
    QTest::keyClicks(typed, QStringLiteral("E"));
    // "officE" equals "Office" when letter case is ignored, so the folder moves to the work
    // sibling.
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("/d/work"));
    dialog_->cmbDatulaAccount->setCurrentIndex(0);
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("/d/main"));
  }

  void folderWithoutSeparatorBecomesKeyName() {
    // No DatulaDir is stored, so the folder text is empty.
    Create(RegistryText(WithAccounts({Value("DatulaAccount", "Home")})));
    Open();
    dialog_->cmbDatulaAccount->setCurrentIndex(1);
    // With no separator in the empty folder there is no parent part, so the derived folder is just
    // the key.
    QCOMPARE(dialog_->edtDatulaDir->text(), QStringLiteral("work"));
  }

  void radioEnablingRule() {
    // RWno set to 1 selects the "no" button, which disables the account controls.
    Create(RegistryText(WithAccounts({Value("RWno", "1")})));
    QVERIFY(!dialog_->cmbDatulaAccount->isEnabled());  // applied by loading
    QVERIFY(!dialog_->Label8->isEnabled());
    Open();
    QTest::mouseClick(dialog_->radRWdraft, Qt::LeftButton);
    QVERIFY(dialog_->cmbDatulaAccount->isEnabled());
    QVERIFY(dialog_->Label8->isEnabled());
    QTest::mouseClick(dialog_->radRWno, Qt::LeftButton);
    QVERIFY(!dialog_->cmbDatulaAccount->isEnabled());
    QVERIFY(!dialog_->Label8->isEnabled());
    // The folder edit follows the same rule, while edtMyID does not depend on the radio group.
    QVERIFY(!dialog_->edtDatulaDir->isEnabled());
    QVERIFY(dialog_->edtMyID->isEnabled());
  }

  void radioGroupAsLoaded_data() {
    // One digit per value, in the order of names below; a shorter string stores fewer values.
    QTest::addColumn<QString>("stored");  // RWoutbox, RWdraft, RWno
    QTest::addColumn<QString>("selected");
    // All three load checked and the group's exclusivity leaves only the last one set.
    QTest::newRow("all on: the last wins") << "111" << "radRWno";
    QTest::newRow("all off: none") << "000" << "";
    QTest::newRow("draft alone") << "010" << "radRWdraft";
    QTest::newRow("nothing stored: the default") << "" << "radRWoutbox";
  }
  void radioGroupAsLoaded() {
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    std::vector<std::string> values;
    const char* names[] = {"RWoutbox", "RWdraft", "RWno"};
    // Only as many values are written as the string has characters, so "" writes none.
    for (int i = 0; i < stored.size(); ++i) values.push_back(Value(names[i], std::string(1, stored[i].toLatin1())));
    Create(RegistryText({{kSettingsKey, values}}));
    QString shown;
    for (QRadioButton* radio : {dialog_->radRWoutbox, dialog_->radRWdraft, dialog_->radRWno}) {
      // Names of every checked button are joined, so none gives an empty string and two would give
      // both names.
      if (radio->isChecked()) shown += radio->objectName();
    }
    QCOMPARE(shown, selected);
  }

  // Browsing to a missing folder: No goes back to the folder dialog, Yes
  // creates it with its parents and the edit names it.
  void browseCreatesMissingFolder() {
    Create(RegistryText({}));
    // A folder three levels deep under the temporary folder that does not exist yet.
    const QString target = QString::fromStdString(dir_->Path("new/deeper/logs"));
    // The first pick is answered No, which reopens the folder dialog; the second is answered Yes,
    // which creates the folder.
    seam_.folders = {target, target};
    seam_.answers = {false, true};
    dialog_->edtUpDir->setText(QStringLiteral("/start/here"));
    dialog_->btnUpBrouse->click();
    QCOMPARE(seam_.folderTitles, (QStringList{QString::fromUtf8("ディレクトリの選択"),
                                              QString::fromUtf8("ディレクトリの選択")}));
    // The first folder dialog starts at the edit's current text.
    QCOMPARE(seam_.folderStarts.first(), QStringLiteral("/start/here"));
    // One question per pick of the missing folder.
    QCOMPARE(seam_.questions.size(), 2);
    QCOMPARE(seam_.questions.first(), QString::fromUtf8("指定されたディレクトリが存在しません。作成しますか？"));
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(dialog_->edtUpDir->text(), target);
    // Every call to the seam was one the test had scripted.
    QVERIFY(seam_.unexpected.isEmpty());
  }

  void browseEachButtonItsEdit_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::newRow("log") << "btnLogBrouse" << "edtLogDir";
    QTest::newRow("upload") << "btnUpBrouse" << "edtUpDir";
    QTest::newRow("import") << "btnImpBrouse" << "edtImpDir";
  }
  void browseEachButtonItsEdit() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    Create(RegistryText({}));
    // The data row names the widgets, so one test covers each button with its own edit.
    auto* line = dialog_->findChild<QLineEdit*>(edit);
    auto* browse = dialog_->findChild<QPushButton*>(button);
    line->setText(QStringLiteral("kept"));
    seam_.folders = {std::nullopt};  // Cancel keeps the text
    browse->click();
    QCOMPARE(line->text(), QStringLiteral("kept"));
    // The temporary folder already exists, so it is taken without a question.
    seam_.folders = {QString::fromStdString(dir_->path())};  // an existing folder: no question
    browse->click();
    QCOMPARE(line->text(), QString::fromStdString(dir_->path()));
    QVERIFY(seam_.questions.isEmpty());
  }

  // Long paths and the account show their start, and their whole text as
  // the tooltip, however they were set: loaded, derived, or browsed.
  void longTextsShowTheirStart() {
    const std::string longDir = "/home/user/Documents/Datula/accounts/a-very-long-folder-name-for-this-account/main";
    Create(RegistryText(WithAccounts({Value("DatulaAccount", "Home"), Value("DatulaDir", longDir),
                                      Value("LogDir", longDir + "/logs")})));
    Open();
    const QString dir = QString::fromStdString(longDir);
    for (QLineEdit* edit : {dialog_->edtDatulaDir, dialog_->edtLogDir}) {
      QVERIFY2(edit->text().startsWith(dir), qPrintable(edit->objectName()));
      QCOMPARE(edit->cursorPosition(), 0);
      QCOMPARE(edit->toolTip(), edit->text());
    }
    dialog_->cmbDatulaAccount->setCurrentIndex(1);  // derives a new folder
    QCOMPARE(dialog_->edtDatulaDir->cursorPosition(), 0);
    // Everything up to the last "/" of longDir, plus the key "work".
    QCOMPARE(dialog_->edtDatulaDir->toolTip(), dir.left(dir.lastIndexOf('/') + 1) + QStringLiteral("work"));
    QCOMPARE(dialog_->cmbDatulaAccount->lineEdit()->toolTip(), QStringLiteral("Office"));
    // The browsed folder is missing, so the scripted Yes creates it before the edit takes it.
    seam_.answers = {true};
    const std::string browsed = dir_->Path("a-long-folder-name-that-does-not-fit-into-the-field/sub");
    seam_.folders = {QString::fromStdString(browsed)};
    dialog_->btnUpBrouse->click();
    QCOMPARE(dialog_->edtUpDir->text(), QString::fromStdString(browsed));
    QCOMPARE(dialog_->edtUpDir->cursorPosition(), 0);
    QCOMPARE(dialog_->edtUpDir->toolTip(), QString::fromStdString(browsed));
  }

  // The import format shows the stored value (any letter case), Datula for
  // anything else, and OK stores the choice.
  void importFormatAsLoadedAndSaved_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing stored") << "" << "Datula";
    QTest::newRow("mbox") << "mbox" << "mbox";
    // The uppercase value is shown with the list item's own spelling.
    QTest::newRow("letter case") << "MAILDIR" << "Maildir";
    QTest::newRow("unknown") << "mmdf" << "Datula";
  }
  void importFormatAsLoadedAndSaved() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    std::vector<std::string> values;
    // An empty row stores no value at all, which tests the default.
    if (!stored.isEmpty()) values.push_back(Value("ImportFormat", stored.toStdString()));
    Create(RegistryText({{kSettingsKey, values}}));
    QCOMPARE(dialog_->cmbImportFormat->currentText(), shown);
    dialog_->cmbImportFormat->setCurrentText(QStringLiteral("Maildir"));
    dialog_->SaveSettings();
    // SaveSettings writes the choice both to registry.reg in the temporary folder and to the
    // dialog's settings.
    QVERIFY(dir_->Read("registry.reg").find("\"ImportFormat\"=\"Maildir\"") != std::string::npos);
    QCOMPARE(dialog_->settings().ImportFormat, std::string("Maildir"));
  }

  void headerTabOrderPutsRoomNumberFirst() {
    Create(RegistryText({}));
    QWidget* widget = dialog_->chkForum->nextInFocusChain();
    // Tab order in the header group: forum, then room number, then room name.
    QCOMPARE(widget, static_cast<QWidget*>(dialog_->chkRoomNumber));
    QCOMPARE(widget->nextInFocusChain(), static_cast<QWidget*>(dialog_->chkRoomName));
  }

 private:
  // Writes the registry file, opens a store on it, resets the seam's scripts and records, and
  // loads the settings; the dialog is not shown, so loading alone must apply the enabling rules.
  void Create(const std::string& registry) {
    dir_ = std::make_unique<TempDir>();
    const std::string path = dir_->Write("registry.reg", registry);
    store_ = std::make_unique<SettingsStore>(path);
    seam_ = FakeSeam();
    dialog_ = std::make_unique<TfrmProperty>(*store_, seam_);
    dialog_->LoadSettings();
  }
  // Shows the dialog and waits until it is drawn; a load or show that reported an error through
  // the seam fails here.
  void Open() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QVERIFY(seam_.errors.isEmpty());
  }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<SettingsStore> store_;
  // Held by value and replaced in Create; tests script it before a click and read its records
  // after.
  FakeSeam seam_;
  std::unique_ptr<TfrmProperty> dialog_;
};

// Runs at static initialisation, so the class joins the GUI test run without its own main.
static const bool registered = RegisterTest<PropertyDialogTest>();

}  // namespace lw::gui::testing

#include "property_dialog_test.moc"
