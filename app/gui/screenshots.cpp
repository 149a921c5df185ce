// Renders every window of the program to PNG files, as a user meets them:
// the main window after converting the sample log with DispGraph on, each
// page of the properties dialog, the new-message dialog with a long
// subject, the preview, the folder dialog, the open-file dialog and the
// create-folder question. Run it under a display (scripts/screenshots.sh).
//
//   logwright_screenshots OUTPUT_FOLDER SAMPLE_LOG [FAMILY]
//
// FAMILY draws the windows in another face than the one the program
// chooses, to see that they fit with each Japanese face a system may have.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/gui/folder_dialog.h"
#include "app/gui/qt_translation.h"
#include "app/gui/ui_seam.h"
#include "app/gui/untMain.h"
#include "app/gui/untProperty.h"
#include "posting/gui/untNewMsg.h"
#include "posting/gui/untPreView.h"
#include "widgets/gui_support.h"

namespace {

// Lets the window settle: layouts, the file system model's reading, paints.
void Settle(int milliseconds = 150) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget* window, const QString& folder, const QString& name) {
  window->show();
  window->raise();
  Settle();
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!window->grab().save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: logwright_screenshots OUTPUT_FOLDER SAMPLE_LOG [FAMILY]\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Logwright"));
  QApplication::setFont(lw::gui::FormFont());
  const std::unique_ptr<QTranslator> qtTexts = lw::gui::LoadQtTranslation(QLocale::system());
  if (qtTexts) QApplication::installTranslator(qtTexts.get());
  const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString sample = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  QDir().mkpath(out);

  // A user's folders and a Datula with two accounts, named from the user's
  // home (the scratch folder), as the pictures show them.
  QTemporaryDir home;
  QDir::setCurrent(home.path());
  const QString logs = QStringLiteral("ダウンロード/NIFTY-Serve/ログ/1998年");
  const QString datula = QStringLiteral("Datula");
  for (const QString& folder : {logs, datula + QStringLiteral("/main"), datula + QStringLiteral("/work")}) {
    QDir().mkpath(folder);
  }
  const QString log = logs + QStringLiteral("/0612.log");
  QFile::copy(sample, log);
  const std::string registry =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\r\n"
      "\"MyID\"=\"GHB01234\"\r\n\"LogDir\"=\"" + logs.toStdString() + "\"\r\n"
      "\"DatulaAccount\"=\"自宅\"\r\n\"DatulaDir\"=\"" + datula.toStdString() + "/main\"\r\n"
      "\"DispGraph\"=\"1\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties]\r\n"
      "\"rootPath\"=\"" + datula.toStdString() + "\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties\\main]\r\n\"caption\"=\"自宅\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties\\work]\r\n\"caption\"=\"会社\"\r\n\r\n";
  WriteFile(home.path() + QStringLiteral("/registry.reg"), registry);

  lw::gui::QtUiSeam seam;
  lw::MainConfig config;
  config.registryPath = (home.path() + QStringLiteral("/registry.reg")).toStdString();
  config.iniPath = (home.path() + QStringLiteral("/absent.ini")).toStdString();
  config.arguments = {log.toStdString()};
  config.seam = &seam;
  lw::gui::TfrmMain frmMain(config);
  if (argc == 4) {
    QFont face(QString::fromLocal8Bit(argv[3]));
    face.setPixelSize(lw::gui::FormFont().pixelSize());
    QApplication::setFont(face);
    for (QWidget* window : std::initializer_list<QWidget*>{&frmMain, frmMain.frmProperty(), frmMain.frmNewMsg(),
                                                            frmMain.frmPreView()}) {
      window->setFont(face);
    }
  }
  bool ok = true;
  frmMain.show();
  Settle();
  frmMain.btnStartClick();
  ok &= Save(&frmMain, out, QStringLiteral("main"));

  lw::gui::TfrmProperty* frmProperty = frmMain.frmProperty();
  for (int page = 0; page < frmProperty->PageControl1->count(); ++page) {
    frmProperty->PageControl1->setCurrentIndex(page);
    ok &= Save(frmProperty, out,
               QStringLiteral("properties-%1-%2").arg(page + 1).arg(frmProperty->PageControl1->widget(page)->objectName()));
  }
  frmProperty->hide();

  lw::gui::TfrmNewMsg* frmNewMsg = frmMain.frmNewMsg();
  frmNewMsg->edtSubject->setText(QStringLiteral("天体写真の撮り方について（初心者です）"));
  frmNewMsg->show();
  Settle();
  frmNewMsg->edtForum->setText(QStringLiteral("FGALAQ"));
  ok &= Save(frmNewMsg, out, QStringLiteral("new-message"));
  frmNewMsg->hide();

  lw::gui::TfrmPreView* frmPreView = frmMain.frmPreView();
  frmPreView->memView->setPlainText(QStringLiteral(
      "昨夜は晴れていたので、久しぶりに木星を見ました。\n大赤斑がはっきり見えて感激しました。\n\n"
      "> 月と惑星なら屈折式が扱いやすいと思います。\n架台がしっかりしたものを選んでください。とても長い行は折り返さずに、"
      "横のスクロールバーで読めるようになっています。\n"));
  ok &= Save(frmPreView, out, QStringLiteral("preview"));
  frmPreView->hide();

  lw::gui::FolderDialog folder(&frmMain, QStringLiteral("ディレクトリの選択"), logs);
  folder.show();
  Settle(1500);  // the folder model reads in the background
  ok &= Save(&folder, out, QStringLiteral("folder"));
  folder.hide();

  QFileDialog open(&frmMain);
  lw::gui::SetUpOpenDialog(open, logs, lw::gui::QtFilters(lw::OpenDialogFilters()));
  Settle(300);
  ok &= Save(&open, out, QStringLiteral("open-file"));
  open.hide();

  QMessageBox question(QMessageBox::Question, QApplication::applicationName(),
                       QStringLiteral("指定されたディレクトリが存在しません。作成しますか？"),
                       QMessageBox::Yes | QMessageBox::No, &frmMain);
  ok &= Save(&question, out, QStringLiteral("create-folder"));
  question.hide();
  return ok ? 0 : 1;
}
