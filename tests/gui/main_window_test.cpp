// The main window: start-up with its store, the command line, drops, the
// Start button with the open-file dialog, failed runs, the properties
// dialog's OK and Cancel, and a posting run that asks for a new message.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "widgets/gui_support.h"
#include "app/gui/status_memo.h"
#include "app/gui/untMain.h"
#include "app/gui/untProperty.h"
#include "app/settings_store.h"
#include "encoding/sjis_literals.h"
#include "posting/gui/untNewMsg.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

namespace {

QStringList StatusLines(TfrmMain& form) {
  form.memStatus->Flush();
  return ShownLines(*form.memStatus);
}

QString Line(std::string_view sjisHead, const std::string& utf8Tail = {}) {
  return FromSjis(sjisHead) + QString::fromStdString(utf8Tail);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    form_.reset();
    dir_.reset();
  }

  // RWno: Start asks for the file in LogDir, converts it, and the next
  // Start converts the same file again without asking.
  void startWithChosenFile() {
    Prepare({Value("RWno", "1"), Value("LogDir", "/logs/here")});
    const std::string log = CopySampleLog(*dir_, "0612.log");
    seam_.files = {QString::fromStdString(log)};
    Start({});
    form_->btnStart->click();
    const std::string output = dir_->Path("0612.txt");
    QCOMPARE(seam_.fileFolders, (QStringList{"/logs/here"}));
    QCOMPARE(seam_.filters.size(), 3);
    QStringList lines = StatusLines(*form_);
    QCOMPARE(lines.mid(0, 3), (QStringList{Line(sjis::kStatusInput, log), Line(sjis::kStatusOutput, output),
                                           Line(sjis::kStatusStart)}));
    QCOMPARE(lines.last(), Line(sjis::kStatusDone));
    QVERIFY(lines.size() > 4);  // the converter's own lines
    const std::string first = TempDir::ReadFile(output);
    QVERIFY(first.rfind("From ", 0) == 0);

    form_->btnStart->click();
    QCOMPARE(seam_.fileFolders.size(), 1);
    QCOMPARE(TempDir::ReadFile(output), first + first);
    QCOMPARE(StatusLines(*form_).size(), 2 * lines.size());
    QVERIFY(seam_.errors.isEmpty());
    QVERIFY(seam_.unexpected.isEmpty());
  }

  void cancelledFileChoiceEndsSilently() {
    Prepare({Value("RWno", "1")});
    seam_.files = {std::nullopt};
    Start({});
    form_->btnStart->click();
    QCOMPARE(StatusLines(*form_), QStringList());
    QCOMPARE(form_->sessionState().InputFileName, std::string());
    QVERIFY(seam_.errors.isEmpty());
  }

  // A failing converter: its text in a message box, no "done" line, no quit.
  void failedRunIsShownAndWindowStays() {
    Prepare({Value("ConvertNow", "1"), Value("QuitWhenDone", "1")});
    const std::string missing = dir_->Path("missing.log");
    Start({missing});
    QTRY_COMPARE(seam_.errors.size(), 1);
    QCOMPARE(seam_.errors.first(), FromSjis(sjis::kErrFileNotFound));
    const QStringList lines = StatusLines(*form_);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.last(), Line(sjis::kStatusStart));
    QVERIFY(form_->isVisible());
    QVERIFY(form_->btnStart->isEnabled());
    QCOMPARE(form_->sessionState().InputFileName, missing);
  }

  void commandLineConvertNowAndQuit() {
    Prepare({Value("ConvertNow", "1"), Value("QuitWhenDone", "1")});
    const std::string log = CopySampleLog(*dir_, "a.log");
    Start({log}, true);
    QTRY_VERIFY(!form_->isVisible());
    QCOMPARE(StatusLines(*form_).last(), Line(sjis::kStatusDone));
    QVERIFY(std::filesystem::file_size(dir_->Path("a.txt")) > 0);
    QVERIFY(SavedPlacement());
  }

  // Input that arrives during a run is dropped, never held back and replayed
  // once the run is over: a click on the greyed-out Start button (one that
  // reaches it at once, and one still on its way when the run ends) and an
  // Enter key start nothing. One run happens, and the log is imported once.
  void inputDuringRunIsDropped() {
    Prepare({});
    const std::string log = CopySampleLog(*dir_, "a.log");
    Start({log});
    QTRY_COMPARE(form_->sessionState().InputFileName, log);
    QPushButton* start = form_->btnStart;
    bool sawRun = false;
    // Fires when the run lets the window paint.
    QTimer::singleShot(0, form_.get(), [&] {
      sawRun = !start->isEnabled();  // greyed out only while a run goes on
      QTest::mouseClick(start, Qt::LeftButton);
      const QPointF centre = QRectF(start->rect()).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(start, new QMouseEvent(type, centre, start->mapToGlobal(centre), Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(form_->memStatus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    QVERIFY(form_->btnStartClick());
    QVERIFY(sawRun);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(StatusLines(*form_).count(Line(sjis::kStatusDone)), 1);
    QCOMPARE(StatusLines(*form_).count(Line(sjis::kStatusStart)), 1);
    QVERIFY(form_->isVisible());  // Enter, were it taken, would have closed the window
    const std::string import = TempDir::ReadFile(dir_->Path("a.txt"));
    QVERIFY(!import.empty());
    // A second run would have appended every message again.
    const std::size_t half = import.size() / 2;
    QVERIFY(import.size() % 2 != 0 || import.compare(0, half, import, half, half) != 0);
    QVERIFY(start->isEnabled());
  }

  // A waiting entry whose stored message is not whole yet stays waiting,
  // and a message box after the run says how many were left.
  void unreadableMailboxEntryStaysWaitingAndIsTold() {
    Prepare({});
    const std::string folder = dir_->Path("account");
    registry_ = dir_->Write("registry.reg", RegistryText({RegistryKey{kSettingsKey, {Value("DatulaDir", folder)}}}));
    const std::string index = "0090\t0\t\t\tnot whole yet\t\t\t\t\t\t\t\t\t\t2\r\n";
    dir_->Write("account/sent.mbx", "H: x\r\n");
    dir_->Write("account/sent.idx", index);
    Start({});
    form_->btnStart->click();
    QCOMPARE(StatusLines(*form_).last(), Line(sjis::kStatusDone));
    QCOMPARE(TempDir::ReadFile(folder + "/sent.idx"), index);
    std::string expected(sjis::kMsgUnreadableLeftWaiting);
    expected.replace(expected.find("%d"), 2, "1");
    QCOMPARE(seam_.errors, (QStringList{FromSjis(expected)}));
  }

  void commandLineWaitsWithoutConvertNow() {
    Prepare({Value("QuitWhenDone", "1")});
    const std::string log = CopySampleLog(*dir_, "a.log");
    Start({log});
    // The command line is taken once the window is up; whatever that queues
    // has run when the posted events are drained.
    QTRY_COMPARE(form_->sessionState().InputFileName, log);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(StatusLines(*form_), QStringList());
    QVERIFY(form_->isVisible());
  }

  void twoArgumentsCloseAtOnce() {
    Prepare({Value("ConvertNow", "1")});
    const std::string log = CopySampleLog(*dir_, "a.log");
    Start({log, log}, true);
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(SavedPlacement());
    QVERIFY(!std::filesystem::exists(dir_->Path("a.txt")));
    QVERIFY(seam_.errors.isEmpty());
  }

  // A value of the wrong type: the message, and none of the later steps.
  void storeTypeErrorAtStartUp() {
    Prepare({Value("ConvertNow", "1"), "\"QuitWhenDone\"=dword:00000001"},
            {{"Software\\Kestrel\\logwright\\MainForm", {Value("Left", "7"), Value("Top", "9")}}});
    const std::string log = CopySampleLog(*dir_, "a.log");
    Start({log});
    QTRY_COMPARE(seam_.errors.size(), 1);
    QCOMPARE(seam_.errors.first(), QString::fromUtf8("'QuitWhenDone' のデータ型が不正です"));
    QCoreApplication::sendPostedEvents();  // a command-line run would be queued by now
    QCOMPARE(form_->sessionState().InputFileName, std::string());
    QCOMPARE(StatusLines(*form_), QStringList());
    QVERIFY(form_->frameGeometry().topLeft() != QPoint(7, 9));
    QVERIFY(form_->frmProperty()->settings().ConvertNow);  // read before the failure
  }

  void placementRestored() {
    Prepare({}, {{"Software\\Kestrel\\logwright\\MainForm",
                  {Value("Left", "15"), Value("Top", "31"), Value("Width", "400"), Value("Height", "300")}}});
    Start({});
    QCOMPARE(form_->frameGeometry(), QRect(15, 31, 400, 300));
  }

  void dropOfOneFileConverts() {
    Prepare({Value("ConvertNow", "1")});
    const std::string log = CopySampleLog(*dir_, "d.log");
    Start({});
    Drop({log});
    QTRY_COMPARE(StatusLines(*form_).value(StatusLines(*form_).size() - 1), Line(sjis::kStatusDone));
    QVERIFY(std::filesystem::exists(dir_->Path("d.txt")));
    QVERIFY(form_->isVisible());  // QuitWhenDone is off
  }

  void dropOfSeveralFilesForgetsChoice() {
    Prepare({Value("ConvertNow", "1"), Value("RWno", "1")});
    const std::string log = CopySampleLog(*dir_, "d.log");
    seam_.files = {QString::fromStdString(log)};
    Start({});
    form_->btnStart->click();
    QCOMPARE(form_->sessionState().InputFileName, log);
    const int before = StatusLines(*form_).size();
    QVERIFY(Drop({log, dir_->Path("other.log")}));
    QCoreApplication::sendPostedEvents();  // a run would be queued by the drop
    QCOMPARE(form_->sessionState().InputFileName, std::string());
    QCOMPARE(form_->sessionState().OutputFileName, std::string());
    QCOMPARE(StatusLines(*form_).size(), before);
    QVERIFY(Drop({}));
    QCOMPARE(form_->sessionState().InputFileName, std::string());
  }

  void dropWithQuitWhenDoneCloses() {
    Prepare({Value("ConvertNow", "1"), Value("QuitWhenDone", "1")});
    const std::string log = CopySampleLog(*dir_, "q.log");
    Start({});
    QVERIFY(Drop({log}));
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(SavedPlacement());
  }

  // OK stores every control; Cancel brings every control back.
  void propertiesOkSavesAndCancelRestores() {
    Prepare({Value("DatulaAccount", "Home"), Value("DatulaDir", "/d/main")},
            {{"Software\\OnSystems\\Datula\\Properties", {Value("rootPath", "/d")}},
             {"Software\\OnSystems\\Datula\\Properties\\main", {Value("caption", "Home")}},
             {"Software\\OnSystems\\Datula\\Properties\\work", {Value("caption", "Office")}}});
    Start({});
    TfrmProperty* dialog = form_->frmProperty();
    WhenModal([&] {
      dialog->edtMyID->setText(QStringLiteral("GHB01234"));
      dialog->edtLogExt->setText(QStringLiteral(".LOG"));
      dialog->edtImpDir->setText(QString::fromUtf8("/インポート"));
      dialog->cmbDatulaAccount->setCurrentIndex(1);
      dialog->radRWdraft->click();
      dialog->chkReferences->setChecked(true);
      dialog->chkNewsX->setChecked(false);
      dialog->chkQuitWhenDone->setChecked(true);
      dialog->btnOK->click();
    });
    form_->btnPropertyClick();
    Settings stored;
    SettingsStore(registry_).LoadSettings(stored);
    QCOMPARE(stored.MyID, std::string("GHB01234"));
    QCOMPARE(stored.LogExt, std::string(".LOG"));
    QCOMPARE(stored.ImpDir, std::string("/インポート"));
    QCOMPARE(stored.DatulaAccount, std::string("Office"));
    QCOMPARE(stored.DatulaDir, std::string("/d/work"));
    QVERIFY(stored.RWdraft && !stored.RWoutbox && !stored.RWno);
    QVERIFY(stored.References && !stored.NewsX && stored.QuitWhenDone);
    QCOMPARE(form_->frmProperty()->settings().LogExt, std::string(".LOG"));

    WhenModal([&] {
      dialog->edtMyID->setText(QStringLiteral("changed"));
      dialog->edtUpExt->setText(QStringLiteral(".up"));
      dialog->cmbDatulaAccount->setCurrentIndex(0);
      dialog->radRWno->click();
      dialog->chkReferences->setChecked(false);
      dialog->chkDispGraph->setChecked(true);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    form_->btnPropertyClick();
    QCOMPARE(dialog->edtMyID->text(), QStringLiteral("GHB01234"));
    QCOMPARE(dialog->edtUpExt->text(), QStringLiteral(".txt"));
    QCOMPARE(dialog->cmbDatulaAccount->currentText(), QStringLiteral("Office"));
    QCOMPARE(dialog->edtDatulaDir->text(), QStringLiteral("/d/work"));
    QVERIFY(dialog->radRWdraft->isChecked());
    QVERIFY(dialog->cmbDatulaAccount->isEnabled());
    QVERIFY(dialog->chkReferences->isChecked());
    QVERIFY(!dialog->chkDispGraph->isChecked());
    QCOMPARE(form_->frmProperty()->settings().MyID, std::string("GHB01234"));
    QVERIFY(seam_.errors.isEmpty());
  }

  // An exported message that replies to nothing: frmNewMsg asks, the
  // status list already shows the message, and the answer addresses it.
  void postingAsksThroughNewMessageDialog() {
    Prepare({});
    const std::string exported = dir_->Write("out.msg", "Subject: hello\r\n\r\nFirst line\r\n");
    Start({exported});
    QTRY_COMPARE(form_->sessionState().InputFileName, exported);
    QString shownWhileAsking;
    WhenModal([&] {
      shownWhileAsking = ShownLines(*form_->memStatus).join(QLatin1Char('\n'));
      form_->frmNewMsg()->edtForum->setText(QStringLiteral("FXYZ"));
      form_->frmNewMsg()->edtMRoomNo->setText(QStringLiteral("5"));
      form_->frmNewMsg()->btnOK->click();
    });
    form_->btnStart->click();
    QVERIFY(shownWhileAsking.endsWith(Line(sjis::kStatusConverting, "hello")));
    const std::string upload = TempDir::ReadFile(dir_->Path("out.txt"));
    QVERIFY2(upload.find("FXYZ,5\r\nSUB:hello\r\nFirst line\r\n/POST\r\n") != std::string::npos, upload.c_str());
    QCOMPARE(StatusLines(*form_).last(), Line(sjis::kStatusDone));
  }

  // The caption shows the share of the log read, rising to 100 % at the
  // end, and goes back to the plain caption when the run is over.
  void captionFollowsProgressToTheEnd() {
    Prepare({Value("DispGraph", "1")});
    std::string sample = TempDir::ReadFile(std::string(LOGWRIGHT_SOURCE_DIR) + "/samples/session.log");
    std::string log;
    while (log.size() < (3u << 20)) log += sample;
    const std::string path = dir_->Write("big.log", log);
    Start({path});
    QSignalSpy titles(form_.get(), &QWidget::windowTitleChanged);
    QVERIFY(form_->btnStartClick());
    QVERIFY(titles.count() >= 2);
    int last = -1;
    for (int i = 0; i + 1 < titles.count(); ++i) {
      const QString title = titles.at(i).at(0).toString();
      QVERIFY2(title.startsWith(QStringLiteral("Logwright (")) && title.endsWith(QStringLiteral("%)")),
               qPrintable(title));
      const int percent = title.mid(11, title.size() - 13).toInt();
      QVERIFY(percent >= last);
      last = percent;
    }
    QCOMPARE(last, 100);
    QCOMPARE(titles.last().at(0).toString(), QStringLiteral("Logwright"));
  }

  void layoutAndKeys() {
    Prepare({});
    Start({});
    QCOMPARE(form_->focusWidget(), static_cast<QWidget*>(form_->btnClose));
    QCOMPARE(form_->btnClose->nextInFocusChain(), static_cast<QWidget*>(form_->btnProperty));
    QCOMPARE(form_->btnProperty->nextInFocusChain(), static_cast<QWidget*>(form_->btnStart));
    const QSize before = form_->memStatus->size();
    const int startLeft = form_->btnStart->x();
    const int barFromBottom = form_->height() - form_->btnStart->y();
    form_->resize(form_->width() + 40, form_->height() + 30);
    QCOMPARE(form_->memStatus->size(), before + QSize(40, 30));
    QCOMPARE(form_->btnStart->x(), startLeft);
    QCOMPARE(form_->height() - form_->btnStart->y(), barFromBottom);
    form_->resize(50, 40);  // as small as the window goes: every button whole
    QVERIFY(form_->btnClose->geometry().right() < form_->width() - 1);
    QVERIFY(form_->memStatus->height() > 0);
    QVERIFY(form_->btnClose->geometry().top() > form_->memStatus->geometry().bottom());
    QTest::keyClick(form_->memStatus, Qt::Key_Return);  // Enter is btnClose
    QVERIFY(!form_->isVisible());
  }

 private:
  void Prepare(std::vector<std::string> settings, std::vector<RegistryKey> more = {}) {
    dir_ = std::make_unique<TempDir>();
    more.insert(more.begin(), RegistryKey{kSettingsKey, std::move(settings)});
    registry_ = dir_->Write("registry.reg", RegistryText(more));
    seam_ = FakeSeam();
  }
  // `closes`: the window may close before it is ever painted.
  void Start(std::vector<std::string> arguments, bool closes = false) {
    MainConfig config;
    config.registryPath = registry_;
    config.iniPath = dir_->Path("absent.ini");
    config.arguments = std::move(arguments);
    config.seam = &seam_;
    form_ = std::make_unique<TfrmMain>(config);
    form_->show();
    if (!closes) QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  bool Drop(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    QMimeData data;
    data.setUrls(urls);
    // As the file manager does it: enter, then drop.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &drop);
    return drop.isAccepted();
  }
  bool SavedPlacement() const {
    return TempDir::ReadFile(registry_).find("logwright\\MainForm]") != std::string::npos &&
           TempDir::ReadFile(registry_).find("logwright\\PropertyForm]") != std::string::npos;
  }

  std::unique_ptr<TempDir> dir_;
  std::string registry_;
  FakeSeam seam_;
  std::unique_ptr<TfrmMain> form_;
};

static const bool registered = RegisterTest<MainWindowTest>();

}  // namespace lw::gui::testing

#include "main_window_test.moc"
