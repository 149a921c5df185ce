// The desktop program on Windows: the main window and its dialogs.
#include "platform/windows/windows_api.h"

#include <commctrl.h>
#include <objbase.h>

#include "app/settings_store.h"
#include "app/win32/system_dialogs.h"
#include "app/win32/untMain.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  lw::SettleProcessSurroundings();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  // The item dialogs are COM objects of a single-threaded apartment.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  lw::win32::SystemDialogs seam;
  lw::MainConfig config;
  config.registryPath = lw::DefaultRegistryPath();
  config.iniPath = lw::DefaultIniPath(lw::ProgramPath(argc > 0 ? argv[0] : ""));
  config.arguments = lw::ProgramArguments(argc, argv);
  config.seam = &seam;
  {
    lw::win32::TfrmMain frmMain(config);
    frmMain.Show(SW_SHOWDEFAULT);
    frmMain.RunUntilClosed();
  }
  CoUninitialize();
  return 0;
}
