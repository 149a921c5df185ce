// The settings store on Windows' own registry (HKEY_CURRENT_USER): the same
// layout, value names and reading rules as the file store. Each test starts
// from and leaves behind a registry without the program's and Datula's keys.
#include <gtest/gtest.h>

#include <string>

#include "app/settings_store.h"
#include "encoding/sjis_literals.h"
#include "run/errors.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

namespace lw {
namespace {

const wchar_t kSettings[] = L"Software\\Kestrel\\logwright\\Settings";

class UserRegistry : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestrel");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OnSystems");
  }
  static bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
  }
  static void Set(const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  static void SetText(const wchar_t* path, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    Set(path, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  static std::wstring Get(const wchar_t* path, const wchar_t* name, DWORD& type) {
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"<no key>";
    LONG status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<no value>";
  }

  SettingsStore store{""};
};

TEST_F(UserRegistry, FreshUserGetsDefaultsAndTheProgramKey) {
  Settings s;
  s.LogExt = "junk";
  s.RWno = true;
  store.LoadSettings(s);
  EXPECT_EQ(s.LogExt, ".log");
  EXPECT_TRUE(s.RWoutbox);
  EXPECT_FALSE(s.RWno);
  EXPECT_TRUE(KeyExists(L"Software\\Kestrel\\logwright"));
  EXPECT_FALSE(KeyExists(kSettings));
}

TEST_F(UserRegistry, SavedSettingsAreStringsAndReadBack) {
  Settings s;
  s.DatulaDir = "C:\\Datula\\\xe5\xb1\xb1\xe7\x94\xb0";  // 山田: the registry keeps it whole
  s.RWdraft = true;
  s.RWoutbox = false;
  s.QuitWhenDone = true;
  store.SaveSettings(s);

  DWORD type = 0;
  EXPECT_EQ(Get(kSettings, L"DatulaDir", type), L"C:\\Datula\\\u5c71\u7530");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Get(kSettings, L"RWdraft", type), L"1");
  EXPECT_EQ(Get(kSettings, L"RWoutbox", type), L"0");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));  // never a number type

  Settings loaded;
  store.LoadSettings(loaded);
  EXPECT_EQ(loaded.DatulaDir, s.DatulaDir);
  EXPECT_TRUE(loaded.RWdraft);
  EXPECT_FALSE(loaded.RWoutbox);
  EXPECT_TRUE(loaded.QuitWhenDone);
}

TEST_F(UserRegistry, ReadingRulesAsOnEveryPlatform) {
  SetText(kSettings, L"NewsX", L"yes");           // no integer: the default, on
  SetText(kSettings, L"NewsLower", L"2");         // any non-zero integer is on
  SetText(kSettings, L"RWoutbox", L"1");          // the last "on" of the radio group wins
  SetText(kSettings, L"RWno", L"1");
  SetText(kSettings, L"ImpDir", L"%TEMP%\\imp", REG_EXPAND_SZ);  // taken without expansion
  Settings s;
  store.LoadSettings(s);
  EXPECT_TRUE(s.NewsX);
  EXPECT_TRUE(s.NewsLower);
  EXPECT_TRUE(s.RWno);
  EXPECT_FALSE(s.RWoutbox);
  EXPECT_EQ(s.ImpDir, "%TEMP%\\imp");
}

TEST_F(UserRegistry, ANumberTypeIsTheTypeErrorAndStopsTheLoad) {
  SetText(kSettings, L"LogDir", L"C:\\logs");
  const DWORD one = 1;
  Set(kSettings, L"UpDir", REG_DWORD, &one, sizeof one);
  SetText(kSettings, L"ImpExt", L".imp");
  Settings s;
  try {
    store.LoadSettings(s);
    FAIL() << "a REG_DWORD was read as a string";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), FormatMessage(sjis::kErrBadValueType, "UpDir"));
  }
  EXPECT_EQ(s.LogDir, "C:\\logs");  // read before the failure
  EXPECT_EQ(s.ImpExt, ".txt");      // after it: as it was
}

TEST_F(UserRegistry, PlacementRoundTrip) {
  WindowPlacement main{300, 400, -200, 5000}, property{411, 369, 10, 20};
  store.SavePlacement(main, property);
  WindowPlacement m, p;
  store.RestorePlacement(m, p, 1024, 768);
  EXPECT_EQ(m.Top, -200);              // negative positions stay
  EXPECT_EQ(m.Left, 1024 - 400);       // lost past the right edge: pulled back
  EXPECT_EQ(p.Height, 411);
}

TEST_F(UserRegistry, DatulaAccountsFromDatulasOwnKey) {
  const wchar_t kProperties[] = L"Software\\OnSystems\\Datula\\Properties";
  SetText(kProperties, L"rootPath", L"C:\\Program Files\\Datula\\accounts");
  SetText(L"Software\\OnSystems\\Datula\\Properties\\user1", L"caption", L"\u4ed5\u4e8b");  // 仕事
  SetText(L"Software\\OnSystems\\Datula\\Properties\\user2", L"caption", L"home");
  DatulaAccounts accounts = store.ReadDatulaAccounts();
  EXPECT_EQ(accounts.rootPath, "C:\\Program Files\\Datula\\accounts");
  ASSERT_EQ(accounts.keys, (std::vector<std::string>{"user1", "user2"}));
  EXPECT_EQ(accounts.captions, (std::vector<std::string>{"\xe4\xbb\x95\xe4\xba\x8b", "home"}));
}

TEST_F(UserRegistry, DatulaNotInstalledLeavesEmptyKeys) {
  DatulaAccounts accounts = store.ReadDatulaAccounts();
  EXPECT_TRUE(accounts.keys.empty());
  EXPECT_TRUE(KeyExists(L"Software\\OnSystems\\Datula\\Properties"));
}

}  // namespace
}  // namespace lw
