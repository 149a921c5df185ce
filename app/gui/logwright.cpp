// The desktop program: the main window and its dialogs.
#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/qt_translation.h"
#include "app/gui/ui_seam.h"
#include "app/gui/untMain.h"
#include "app/settings_store.h"
#include "platform/process.h"
#include "widgets/gui_support.h"

int main(int argc, char** argv) {
  // Runs before QApplication is constructed, so whatever it sets up is already in place when Qt
  // starts.
  lw::SettleProcessSurroundings();
  QApplication app(argc, argv);  // takes its own options out of argv
  QApplication::setApplicationName(QStringLiteral("Logwright"));
  QIcon icon(QStringLiteral(":/pictures/logwright_48.png"));
  icon.addFile(QStringLiteral(":/pictures/logwright_128.png"));
  QApplication::setWindowIcon(icon);
  QApplication::setFont(lw::gui::FormFont());
  // installTranslator keeps only a pointer, so this translator is held until main returns, after
  // exec.
  const std::unique_ptr<QTranslator> qtTexts = lw::gui::LoadQtTranslation(QLocale::system());
  if (qtTexts) QApplication::installTranslator(qtTexts.get());

  lw::gui::QtUiSeam seam;
  lw::MainConfig config;
  config.registryPath = lw::DefaultRegistryPath();
  config.iniPath = lw::DefaultIniPath(QCoreApplication::applicationFilePath().toStdString());
  // Qt has already taken its own options out of argv; the program name is skipped.
  config.arguments.assign(argv + 1, argv + argc);
  config.seam = &seam;

  lw::gui::TfrmMain frmMain(config);
  frmMain.show();
  return app.exec();
}
