// The desktop program: the main window and its dialogs.
#include <QApplication>
#include <QIcon>
#include <string>
#include <vector>

#include "widgets/gui_support.h"
#include "app/gui/ui_seam.h"
#include "app/gui/untMain.h"
#include "app/settings_store.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  lw::SettleProcessSurroundings();
  QApplication app(argc, argv);  // takes its own options out of argv
  QApplication::setApplicationName(QStringLiteral("Logwright"));
  QIcon icon(QStringLiteral(":/pictures/logwright_48.png"));
  icon.addFile(QStringLiteral(":/pictures/logwright_128.png"));
  QApplication::setWindowIcon(icon);
  QApplication::setFont(lw::gui::FormFont());

  lw::gui::QtUiSeam seam;
  lw::gui::MainConfig config;
  config.registryPath = lw::DefaultRegistryPath();
  config.iniPath = lw::DefaultIniPath(QCoreApplication::applicationFilePath().toStdString());
  config.arguments.assign(argv + 1, argv + argc);
  config.seam = &seam;

  lw::gui::TfrmMain frmMain(config);
  frmMain.show();
  return app.exec();
}
