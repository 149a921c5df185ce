// Wine's registry file, read as the store reads any registry: Wine's escapes,
// its value forms, and its Windows paths mapped through the prefix's drives.
// (The whole road, from `wine reg add` to the command line, is in
// tests/windows/wine_e2e_test.py.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/wine_registry.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

const std::string kKey = "HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties";

// As Wine 8 writes it: keys with doubled backslashes and a time, characters
// past ASCII as \x escapes of UTF-16 units.
const std::string kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\OnSystems\\\\Datula\\\\Properties] 1765600000\n"
    "#time=1dc6b0e5b6f1a2c\n"
    "\"rootPath\"=\"C:\\\\Datula\\\\accounts\"\n"
    "\n"
    "[Software\\\\OnSystems\\\\Datula\\\\Properties\\\\user1] 1765600000\n"
    "#time=1dc6b0e5b6f1a2c\n"
    "\"caption\"=\"\\x4ed5\\x4e8b \\\"A\\\"\\tB\"\n"
    "\"Size\"=dword:0000000a\n"
    "\"Expand\"=str(2):\"%TEMP%\\\\x\"\n"
    "\"Wide\"=hex(1):41,00,e4,00,\\\n"
    "  00,00\n"
    "\n"
    "[Software\\\\OnSystems\\\\Datula\\\\Properties\\\\User2] 1765600000\n"
    "\"caption\"=\"\\x30a2\\x0031x\"\n";

TEST(WineRegistry, ReadsWineEscapesAndValueForms) {
  auto wine = ParseWineRegistry(kUserReg, "user.reg");
  EXPECT_EQ(wine->GetValue(kKey, "rootpath")->data, "C:\\Datula\\accounts");
  EXPECT_EQ(wine->SubkeyNames(kKey), (std::vector<std::string>{"user1", "User2"}));
  const std::string user1 = kKey + "\\USER1";  // names ignore letter case
  EXPECT_EQ(wine->GetValue(user1, "caption")->data, "\xe4\xbb\x95\xe4\xba\x8b \"A\"\tB");  // 仕事 "A"<TAB>B
  EXPECT_EQ(wine->GetValue(user1, "Size")->type, static_cast<std::uint32_t>(kRegDword));
  EXPECT_EQ(wine->GetValue(user1, "Size")->data, std::string("\x0a\0\0\0", 4));
  EXPECT_EQ(wine->GetValue(user1, "Expand")->type, static_cast<std::uint32_t>(kRegExpandSz));
  EXPECT_EQ(wine->GetValue(user1, "Expand")->data, "%TEMP%\\x");
  EXPECT_EQ(wine->GetValue(user1, "Wide")->data, std::string("A\xc3\xa4\0", 4));  // UTF-16 bytes as text
  // Four hex digits at most: "\x0031x" is "1" and "x".
  EXPECT_EQ(wine->GetValue(kKey + "\\User2", "caption")->data, "\xe3\x82\xa2" "1x");
  EXPECT_FALSE(wine->GetValue(kKey, "missing"));
  EXPECT_FALSE(wine->GetValue(kKey + "\\none", "caption"));
}

TEST(WineRegistry, IsReadOnlyAndRefusesOtherFiles) {
  auto wine = ParseWineRegistry(kUserReg, "user.reg");
  EXPECT_FALSE(wine->CreateKey(kKey));  // exists: nothing to do
  EXPECT_THROW(wine->CreateKey(kKey + "\\new"), StoreError);
  EXPECT_THROW(wine->SetString(kKey, "rootPath", "x"), StoreError);
  EXPECT_THROW(ParseWineRegistry("REGEDIT4\n", "user.reg"), StoreError);
  EXPECT_THROW(ParseWineRegistry("WINE REGISTRY Version 2\n[Software] 1\n\"a\"=\"open\n", "user.reg"), StoreError);
}

TEST(WineRegistry, WindowsPathsThroughThePrefixDrives) {
  TempDir dir;
  const std::string prefix = dir.path() + "/prefix";
  std::filesystem::create_directories(prefix + "/dosdevices");
  std::filesystem::create_directories(prefix + "/drive_c/Datula/Accounts/user1");
  std::filesystem::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
  const std::string driveC = std::filesystem::canonical(prefix + "/drive_c").string();

  EXPECT_EQ(WinePathToHost(prefix, "C:\\Datula\\Accounts"), driveC + "/Datula/Accounts");
  // Folders found whatever their letter case; a missing one kept as written.
  EXPECT_EQ(WinePathToHost(prefix, "c:\\DATULA\\accounts\\USER1\\new"), driveC + "/Datula/Accounts/user1/new");
  EXPECT_EQ(WinePathToHost(prefix, "C:/Datula/"), driveC + "/Datula");
  EXPECT_FALSE(WinePathToHost(prefix, "D:\\Datula"));  // no such drive
  EXPECT_FALSE(WinePathToHost(prefix, "\\Datula"));    // no drive at all
}

}  // namespace
}  // namespace lw
