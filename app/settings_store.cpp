#include "app/settings_store.h"

#include <memory>
#include <optional>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_access.h"
#include "platform/ini_reader.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/registry_store.h"
#include "platform/wine_registry.h"
#include "run/conversion_context.h"
#include "run/errors.h"

namespace lw {

namespace {

const std::string kProgramKey = std::string(kCurrentUserRoot) + "\\Software\\Kestrel\\logwright";
const std::string kSettingsKey = kProgramKey + "\\Settings";
const std::string kMainFormKey = kProgramKey + "\\MainForm";
const std::string kPropertyFormKey = kProgramKey + "\\PropertyForm";
const std::string kDatulaKey = std::string(kCurrentUserRoot) + "\\Software\\OnSystems\\Datula";
const std::string kDatulaPropertiesKey = kDatulaKey + "\\Properties";

// A key as the user knows it: below the current user's root.
std::string DisplayKey(std::string_view fullPath) {
  return std::string(fullPath.starts_with(kCurrentUserRoot) ? fullPath.substr(kCurrentUserRoot.size()) : fullPath);
}

// The text of a string value, or nothing when the key or value is missing.
std::optional<std::string> ReadText(const RegistrySession& file, std::string_view key, std::string_view name) {
  std::optional<RegistryValue> value = file.GetValue(key, name);
  if (!value) return std::nullopt;
  // An expandable string is taken as it stands: nothing is expanded.
  if (value->type != kRegSz && value->type != kRegExpandSz)
    throw StoreError(FormatMessage(sjis::kErrBadValueType, name));
  std::string text = std::move(value->data);
  std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

int ReadInteger(const RegistrySession& file, std::string_view key, std::string_view name, int defaultValue) {
  std::optional<std::string> text = ReadText(file, key, name);
  if (!text) return defaultValue;
  return ParseDecimal(*text).value_or(defaultValue);
}

void SetSwitch(Settings& settings, const SettingField& field, bool on) {
  settings.*field.flag = on;
  if (!on) return;
  // The mailbox choice is one group of radio buttons: one on clears the rest.
  bool Settings::*group[] = {&Settings::RWoutbox, &Settings::RWdraft, &Settings::RWno};
  bool inGroup = false;
  for (auto member : group) inGroup = inGroup || member == field.flag;
  if (!inGroup) return;
  for (auto member : group)
    if (member != field.flag) settings.*member = false;
}

// Opens the store for one operation: the registry file at `path`, or the
// user's own registry when `path` is empty. What a failure names is the
// first key or value that could not be created or set: at once where the
// system registry refuses it, at Save, where the file store writes all
// changes in one atomic replacement.
class StoreSession {
 public:
  explicit StoreSession(const std::string& path) : path_(path), session_(Open(path)) {}

  const RegistrySession& file() const { return *session_; }

  void EnsureKey(const std::string& key) {
    const std::string failure = FormatMessage(sjis::kErrKeyCreate, DisplayKey(key));
    try {
      if (session_->CreateKey(key) && failure_.empty()) failure_ = failure;
    } catch (const AppError&) {
      throw StoreError(failure);
    }
  }

  void WriteValue(const std::string& key, std::string_view name, std::string_view text) {
    EnsureKey(key);
    const std::string failure = FormatMessage(sjis::kErrValueWrite, name);
    try {
      if (session_->SetString(key, name, text) && failure_.empty()) failure_ = failure;
    } catch (const AppError&) {
      throw StoreError(failure);
    }
  }

  void Save() {
    try {
      session_->Commit();
    } catch (const StoreError&) {
      throw;  // the file turned unreadable meanwhile; that error says so
    } catch (const AppError& e) {
      // The message names the first change, as the registry's errors do;
      // the cause says which file refused it and why.
      throw StoreError(failure_, path_.empty() ? std::string(e.what()) : Utf8ToSjis(path_) + ": " + e.what());
    }
  }

 private:
  static std::unique_ptr<RegistrySession> Open(const std::string& path) {
    if (path.empty())
      if (std::unique_ptr<RegistrySession> user = OpenUserRegistry()) return user;
    return OpenRegistryFile(path);
  }

  std::string path_;
  std::unique_ptr<RegistrySession> session_;
  std::string failure_;
};

DatulaAccounts ReadAccounts(const RegistrySession& file) {
  DatulaAccounts accounts;
  accounts.rootPath = ReadText(file, kDatulaPropertiesKey, "rootPath").value_or("");
  accounts.keys = file.SubkeyNames(kDatulaPropertiesKey);
  for (const std::string& key : accounts.keys)
    accounts.captions.push_back(ReadText(file, kDatulaPropertiesKey + "\\" + key, "caption").value_or(""));
  return accounts;
}

void RestoreWindow(const RegistrySession& file, const std::string& key, WindowPlacement& window, int screenWidth,
                   int screenHeight) {
  window.Height = ReadInteger(file, key, "Height", window.Height);
  window.Width = ReadInteger(file, key, "Width", window.Width);
  window.Top = ReadInteger(file, key, "Top", window.Top);
  window.Left = ReadInteger(file, key, "Left", window.Left);
  // Only a window lost past the right or bottom edge is brought back.
  if (window.Top > screenHeight - 50) window.Top = screenHeight - window.Height;
  if (window.Left > screenWidth - 50) window.Left = screenWidth - window.Width;
}

void SaveWindow(StoreSession& session, const std::string& key, const WindowPlacement& window) {
  session.EnsureKey(key);
  session.WriteValue(key, "Height", std::to_string(window.Height));
  session.WriteValue(key, "Width", std::to_string(window.Width));
  session.WriteValue(key, "Top", std::to_string(window.Top));
  session.WriteValue(key, "Left", std::to_string(window.Left));
}

}  // namespace

void ApplySettingText(Settings& settings, const SettingField& field, std::string_view text) {
  if (field.text != nullptr) {
    settings.*field.text = std::string(text);
    return;
  }
  static const Settings defaults;
  std::optional<int> number = ParseDecimal(text);
  SetSwitch(settings, field, number ? *number != 0 : defaults.*field.flag);
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

void SettingsStore::LoadSettings(Settings& settings) const {
  StoreSession session(path_);
  session.EnsureKey(kProgramKey);
  session.Save();
  static const Settings defaults;
  for (const SettingField& field : kSettingFields) {
    std::optional<std::string> text = ReadText(session.file(), kSettingsKey, field.name);
    if (text)
      ApplySettingText(settings, field, *text);
    else if (field.text != nullptr)
      settings.*field.text = defaults.*field.text;
    else
      SetSwitch(settings, field, defaults.*field.flag);
  }
}

void SettingsStore::SaveSettings(const Settings& settings) const {
  StoreSession session(path_);
  session.EnsureKey(kProgramKey);
  session.EnsureKey(kSettingsKey);
  for (const SettingField& field : kSettingFields) {
    if (field.text != nullptr)
      session.WriteValue(kSettingsKey, field.name, settings.*field.text);
    else
      session.WriteValue(kSettingsKey, field.name, settings.*field.flag ? "1" : "0");
  }
  session.Save();
}

void SettingsStore::RestorePlacement(WindowPlacement& mainForm, WindowPlacement& propertyForm, int screenWidth,
                                     int screenHeight) const {
  StoreSession session(path_);
  session.EnsureKey(kProgramKey);
  session.Save();
  RestoreWindow(session.file(), kMainFormKey, mainForm, screenWidth, screenHeight);
  RestoreWindow(session.file(), kPropertyFormKey, propertyForm, screenWidth, screenHeight);
}

void SettingsStore::SavePlacement(const WindowPlacement& mainForm, const WindowPlacement& propertyForm) const {
  StoreSession session(path_);
  session.EnsureKey(kProgramKey);
  SaveWindow(session, kMainFormKey, mainForm);
  SaveWindow(session, kPropertyFormKey, propertyForm);
  session.Save();
}

DatulaAccounts SettingsStore::ReadDatulaAccounts() const {
  StoreSession session(path_);
  session.EnsureKey(kDatulaKey);
  session.EnsureKey(kDatulaPropertiesKey);
  session.Save();
  DatulaAccounts accounts = ReadAccounts(session.file());
  if (!accounts.keys.empty()) return accounts;

  // Datula run under Wine keeps its accounts in the prefix's registry; its
  // folders are Windows paths there, seen here through the prefix's drives.
  const std::string prefix = WinePrefixFolder();
  std::unique_ptr<RegistrySession> wine = OpenWineUserRegistry(prefix);
  if (wine == nullptr) return accounts;
  DatulaAccounts fromWine = ReadAccounts(*wine);
  if (fromWine.keys.empty()) return accounts;
  fromWine.rootPath = WinePathToHost(prefix, fromWine.rootPath).value_or(fromWine.rootPath);
  return fromWine;
}

std::string DefaultRegistryPath() {
  if (auto path = EnvironmentVariable("LOGWRIGHT_REGISTRY")) return *path;
  std::string folder = UserConfigFolder();
  return folder.empty() ? std::string() : folder + "/logwright/registry.reg";
}

std::string DefaultIniPath(const std::string& programPath) {
  std::string besideProgram = ChangeExt(programPath, ".ini");
  std::string folder = UserConfigFolder();
  if (FileExists(besideProgram) || folder.empty()) return besideProgram;
  return folder + "/logwright/logwright.ini";
}

std::string LoadPostFormat(const std::string& iniPath) {
  return ReadIniString(iniPath, "Options", "PostFormat", kDefaultPostFormat);
}

std::string LoadMailDomain(const std::string& iniPath) {
  return ReadIniString(iniPath, "Options", "MailDomain", kDefaultMailDomain);
}

}  // namespace lw
