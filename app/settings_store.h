// The settings store: options and window placement persist in the current
// user's registry: Windows' own (HKEY_CURRENT_USER), or a registry export
// file (REGEDIT4 format) where there is none or one is named. Every
// operation opens the store afresh, creating the program's key when
// missing; a file store is replaced atomically on every write, keeping byte
// for byte whatever this program does not write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/settings.h"

namespace lw {

// Outer size and position of a window, in pixels.
struct WindowPlacement {
  int Height = 0;
  int Width = 0;
  int Top = 0;
  int Left = 0;
};

// Datula's account list as its registry key holds it.
struct DatulaAccounts {
  std::string rootPath;
  std::vector<std::string> keys;      // in enumeration order
  std::vector<std::string> captions;  // caption of keys[i]; empty when missing
};

class SettingsStore {
 public:
  // `path` names the registry file; empty means Windows' own registry. See
  // DefaultRegistryPath.
  explicit SettingsStore(std::string path);

  // The registry file it reads and writes; empty for Windows' own registry.
  const std::string& registryFile() const { return path_; }

  // Reads every setting in table order into `settings`. A value of another
  // type than a string throws StoreError; the settings after it keep what
  // they had. Radio rule: a switch of the mailbox group read as on clears
  // the other two.
  void LoadSettings(Settings& settings) const;
  // Writes every setting in table order.
  void SaveSettings(const Settings& settings) const;

  // Reads both windows' placement, with their current values as defaults,
  // and pulls a window whose Top or Left lies past the screen's size minus
  // 50 back onto the screen.
  void RestorePlacement(WindowPlacement& mainForm, WindowPlacement& propertyForm, int screenWidth,
                        int screenHeight) const;
  void SavePlacement(const WindowPlacement& mainForm, const WindowPlacement& propertyForm) const;

  // Opens (creating when missing) Datula's keys and reads rootPath and the
  // accounts with their captions. When the store holds no account, those of
  // a Datula run under Wine, read from the prefix's registry (never written)
  // with rootPath mapped to this system's path; see platform/wine_registry.h.
  DatulaAccounts ReadDatulaAccounts() const;

 private:
  std::string path_;
};

// Puts one setting, given as its stored text, into `settings` by the reading
// rules: a switch is on when the text is a decimal integer other than 0 and
// takes its default when the text is no decimal integer; a mailbox switch
// set on clears the other two.
void ApplySettingText(Settings& settings, const SettingField& field, std::string_view text);

// The registry file: $LOGWRIGHT_REGISTRY, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/logwright/registry.reg; on Windows, where
// there is no such folder, empty: the system registry.
std::string DefaultRegistryPath();

// The ini file: `programPath` with its extension changed to ".ini" when that
// file exists (on Windows always), else
// ${XDG_CONFIG_HOME:-$HOME/.config}/logwright/logwright.ini.
std::string DefaultIniPath(const std::string& programPath);

// Key PostFormat of section Options (default template when missing).
std::string LoadPostFormat(const std::string& iniPath);
// Key MailDomain of section Options (default niftyserve.or.jp when missing).
std::string LoadMailDomain(const std::string& iniPath);

}  // namespace lw
