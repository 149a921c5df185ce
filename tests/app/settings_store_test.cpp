/*
 * Checks SettingsStore, which keeps the settings, window placements and account list in a
 * REGEDIT4-style text file and reads options from an ini file. The tests cover defaults on a fresh
 * file and switch parsing. They also cover value types, saves that keep foreign text and refusals
 * that leave a broken or odd file alone. The rest cover locking when several writers race, kept
 * permissions and links, placement clamping, account listing, and default paths taken from the
 * environment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <optional>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session_state.h"
#include "app/settings_store.h"
#include "encoding/sjis_literals.h"
#include "platform/registry_file.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

const std::string kProgram = "HKEY_CURRENT_USER\\Software\\Kestrel\\logwright";
const std::string kSettingsKey = kProgram + "\\Settings";

// A minimal store with only the Settings key and the given value lines.
std::string Store(const std::string& settingsLines) {
  return "REGEDIT4\n\n[" + kSettingsKey + "]\n" + settingsLines + "\n";
}

// Every field set away from its default, so a load must touch each one.
Settings Scrambled() {
  Settings s;
  for (const SettingField& f : kSettingFields) {
    if (f.text)
      s.*f.text = "junk";
    else
      s.*f.flag = !(s.*f.flag);
  }
  return s;
}

std::string Message(std::string_view pattern, std::string_view value) { return FormatMessage(pattern, value); }

TEST(SettingsStore, FreshUserGetsDefaultsAndTheProgramKey) {
  TempDir dir;
  const std::string path = dir.Path("cfg/registry.reg");
  SettingsStore store(path);
  Settings s = Scrambled();
  // The file does not exist yet, so the load must reset every field to its default.
  store.LoadSettings(s);

  EXPECT_EQ(s.MyID, "");
  EXPECT_EQ(s.LogExt, ".log");
  EXPECT_EQ(s.UpExt, ".txt");
  EXPECT_EQ(s.ImpExt, ".txt");
  // The sum is empty only if every one of these folders and account fields is empty.
  EXPECT_EQ(s.LogDir + s.UpDir + s.ImpDir + s.DatulaAccount + s.DatulaDir, "");
  const std::vector<std::string> on = {"RWoutbox", "Newsgroups", "NewsX", "InReplyTo", "Forum", "RoomNumber",
                                       "RoomName"};
  for (const SettingField& f : kSettingFields) {
    if (!f.flag) continue;
    // A flag is expected on exactly when its name is in `on`.
    bool expected = std::find(on.begin(), on.end(), f.name) != on.end();
    EXPECT_EQ(s.*f.flag, expected) << f.name;
  }
  // The key exists after the first start, before anything was saved.
  RegistryFile file = RegistryFile::Load(path);
  EXPECT_TRUE(file.HasKey(kProgram));
  // Loading makes the program key but not its Settings subkey, which appears only on a save.
  EXPECT_FALSE(file.HasKey(kSettingsKey));
}

struct SwitchCase {
  std::string stored;
  bool offByDefault;  // NewsLower
  bool onByDefault;   // NewsX
};

// Switches are stored as text. A whole integer within range reads as on when nonzero and off when
// zero. Anything else reads as the field's default, which is off for NewsLower and on for NewsX.
TEST(SettingsStore, SwitchIsOnForNonzeroAndDefaultForNonNumbers) {
  const std::vector<SwitchCase> cases = {
      {"1", true, true},     {"0", false, false},  {"2", true, true}, {"-1", true, true},
      {"yes", false, true},  {"", false, true},    {"1x", false, true},
      {"99999999999", false, true},  // out of range is no integer
  };
  TempDir dir;
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\"");
    // The same file is rewritten for each case.
    const std::string path = dir.Write("r.reg", Store("\"NewsLower\"=\"" + c.stored + "\"\n\"NewsX\"=\"" + c.stored + "\"\n"));
    Settings s = Scrambled();
    SettingsStore(path).LoadSettings(s);
    EXPECT_EQ(s.NewsLower, c.offByDefault);
    EXPECT_EQ(s.NewsX, c.onByDefault);
  }
}

struct RadioCase {
  std::string stored;
  bool outbox, draft, no;
};

// RWoutbox, RWdraft and RWno form one group. The cases show that the last one read as on stays on
// and the others are cleared. In the fifth case the missing RWoutbox reads as its default, on,
// while "yes" for RWno reads as its default, off, so RWoutbox wins.
TEST(SettingsStore, LastMailboxSwitchReadAsOnIsSelected) {
  const std::vector<RadioCase> cases = {
      {"\"RWoutbox\"=\"1\"\n\"RWdraft\"=\"1\"\n\"RWno\"=\"1\"\n", false, false, true},
      {"\"RWoutbox\"=\"0\"\n\"RWdraft\"=\"0\"\n\"RWno\"=\"0\"\n", false, false, false},
      {"\"RWoutbox\"=\"1\"\n\"RWdraft\"=\"1\"\n\"RWno\"=\"0\"\n", false, true, false},
      {"\"RWdraft\"=\"1\"\n", false, true, false},  // RWoutbox missing reads on, then gives way
      {"\"RWno\"=\"yes\"\n", true, false, false},
  };
  TempDir dir;
  for (const RadioCase& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string path = dir.Write("r.reg", Store(c.stored));
    Settings s = Scrambled();
    SettingsStore(path).LoadSettings(s);
    EXPECT_EQ(s.RWoutbox, c.outbox);
    EXPECT_EQ(s.RWdraft, c.draft);
    EXPECT_EQ(s.RWno, c.no);
  }
}

// A dword where text is expected throws StoreError naming the value. MyID, read before it, keeps
// the loaded value, while LogExt and the later LogDir are left as they were.
TEST(SettingsStore, ValueOfAnotherTypeStopsTheLoadThere) {
  TempDir dir;
  const std::string path = dir.Write("r.reg", Store("\"MyID\"=\"ABC\"\n\"LogExt\"=dword:00000001\n\"LogDir\"=\"/logs\"\n"));
  Settings s;
  s.LogExt = "before";
  s.LogDir = "before";
  try {
    SettingsStore(path).LoadSettings(s);
    FAIL() << "loaded";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), Message(sjis::kErrBadValueType, "LogExt"));
  }
  EXPECT_EQ(s.MyID, "ABC");
  EXPECT_EQ(s.LogExt, "before");
  EXPECT_EQ(s.LogDir, "before");
}

TEST(SettingsStore, ExpandableStringIsReadAsTextWithoutExpansion) {
  TempDir dir;
  // "%HOME%/logs" with its terminating zero, and text after the zero.
  const std::string path = dir.Write(
      "r.reg", Store("\"LogDir\"=hex(2):25,48,4f,4d,45,25,2f,6c,6f,67,73,00,78,00\n\"MyID\"=\"A\\\\B\"\n"));
  Settings s;
  SettingsStore(path).LoadSettings(s);
  EXPECT_EQ(s.LogDir, "%HOME%/logs");
  EXPECT_EQ(s.MyID, "A\\B");
}

// A store written elsewhere, with CRLF lines, a comment and foreign keys. It holds a binary value
// and a hex value continued over two lines, plus an unknown value inside the program's own
// Settings key.
const std::string kForeignStore =
    "REGEDIT4\r\n"
    "\r\n"
    "; hand-written note\r\n"
    "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties]\r\n"
    "\"rootPath\"=\"/home/u/Datula\"\r\n"
    "\"Window\"=hex:01,02,03\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\r\n"
    "\"MyID\"=\"OLD00000\"\r\n"
    "\"Unknown\"=dword:0000002a\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Multi\"=hex(7):61,00,\\\r\n"
    "  00,00\r\n";

TEST(SettingsStore, SaveKeepsEverythingItDoesNotWriteAndLoadsBack) {
  TempDir dir;
  const std::string path = dir.Write("r.reg", kForeignStore);
  Settings saved = Scrambled();
  saved.MyID = "NEW\"ID\\";
  saved.DatulaAccount = "\xe3\x83\xa1\xe3\x82\xa4\xe3\x83\xab";  // UTF-8 text stays as it is
  SettingsStore store(path);
  store.SaveSettings(saved);

  const std::string text = TempDir::ReadFile(path);
  // Every foreign part must survive the save byte for byte, the unknown dword in the program's key
  // included.
  for (const char* kept : {"REGEDIT4\r\n\r\n; hand-written note\r\n",
                           "\"rootPath\"=\"/home/u/Datula\"\r\n\"Window\"=hex:01,02,03\r\n\r\n",
                           "\"Unknown\"=dword:0000002a\r\n",
                           "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Multi\"=hex(7):61,00,\\\r\n  00,00\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // The quote and the backslash in MyID are each written with a preceding backslash.
  EXPECT_NE(text.find("\"MyID\"=\"NEW\\\"ID\\\\\"\r\n"), std::string::npos);
  EXPECT_EQ(text.find("OLD00000"), std::string::npos);
  // The save leaves no ".tmp" file behind.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  Settings loaded;
  store.LoadSettings(loaded);
  for (const SettingField& f : kSettingFields) {
    if (f.text)
      EXPECT_EQ(loaded.*f.text, saved.*f.text) << f.name;
    else if (std::string_view(f.name).starts_with("RW"))
      continue;  // a group: checked below
    else
      EXPECT_EQ(loaded.*f.flag, saved.*f.flag) << f.name;
  }
  // Scrambled turned RWdraft and RWno on: the later one wins on loading.
  EXPECT_FALSE(loaded.RWoutbox);
  EXPECT_FALSE(loaded.RWdraft);
  EXPECT_TRUE(loaded.RWno);
}

TEST(SettingsStore, UnreadableStoreIsNeverOverwritten) {
  TempDir dir;
  const std::string bad = "REGEDIT4\n\n[" + kSettingsKey + "]\n\"MyID\"=\"A\"\nthis is no value\n";
  const std::string path = dir.Write("r.reg", bad);
  std::string expected(sjis::kErrStoreSyntax);
  expected.replace(expected.find("%s"), 2, path);
  expected.replace(expected.find("%d"), 2, "5");

  SettingsStore store(path);
  Settings s;
  WindowPlacement a, b;
  // Runs one operation, expects the syntax StoreError, and checks the file is still byte for byte
  // what was written, saves included.
  auto expectSyntaxError = [&](auto operation) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(TempDir::ReadFile(path), bad);
  };
  expectSyntaxError([&] { store.LoadSettings(s); });
  expectSyntaxError([&] { store.SaveSettings(s); });
  expectSyntaxError([&] { store.SavePlacement(a, b); });
  expectSyntaxError([&] { store.RestorePlacement(a, b, 800, 600); });
  // Even reading the accounts, which can create keys, refuses to touch a file it cannot parse.
  expectSyntaxError([&] { store.ReadDatulaAccounts(); });
}

TEST(SettingsStore, FailedWriteNamesTheValueAndLeavesTheFile) {
  TempDir dir;
  const std::string original = Store("\"MyID\"=\"A\"\n");
  const std::string path = dir.Write("r.reg", original);
  // The store's lock cannot be taken: a folder stands in its place.
  std::filesystem::create_directory(path + ".lock");
  Settings s;
  s.MyID = "B";
  try {
    SettingsStore(path).SaveSettings(s);
    FAIL() << "saved";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), Message(sjis::kErrValueWrite, "MyID"));
  }
  EXPECT_EQ(TempDir::ReadFile(path), original);

  // On a fresh store the first thing to make is the program's key.
  std::filesystem::create_directory(dir.Path("fresh.reg.lock"));
  try {
    Settings fresh;
    SettingsStore(dir.Path("fresh.reg")).LoadSettings(fresh);
    FAIL() << "loaded";
  } catch (const StoreError& e) {
    // On a fresh store the first write is the program key. The message gives its path without the
    // HKEY_CURRENT_USER root.
    EXPECT_EQ(std::string(e.what()), Message(sjis::kErrKeyCreate, "\\Software\\Kestrel\\logwright"));
  }
}

// Writers at once on a fresh store, round after round: a window saving its
// placement, the properties dialog saving the settings, the dialog reading
// Datula's accounts (which makes Datula's keys) and command-line calls that
// make the program's key. Every one succeeds, and every writer's values are
// there afterwards: each applied its own changes to the store as it found it
// under the lock. A store without a lock loses some of them, or fails on a
// shared temporary file.
TEST(SettingsStore, WritersAtOnceAllSucceedAndKeepEachOthersValues) {
  // Twenty-five rounds, each in a fresh folder, give the writers many chances to overlap.
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const std::string path = dir.Path("conf/r.reg");
    Settings mine;
    mine.MyID = "ME" + std::to_string(round);
    mine.ImpDir = "/imports";
    std::vector<std::function<void()>> writers = {
        [&] { SettingsStore(path).SavePlacement({300, 400, 10, 20}, {411, 369, 7, 8}); },
        [&] { SettingsStore(path).SaveSettings(mine); },
        [&] { SettingsStore(path).ReadDatulaAccounts(); },
        [&] { Settings s; SettingsStore(path).LoadSettings(s); },
        [&] { Settings s; SettingsStore(path).LoadSettings(s); },
    };
    // Each thread writes only its own slot, so collecting failures needs no lock.
    std::vector<std::string> failures(writers.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < writers.size(); ++i) {
      // `i` is captured by value, since the loop variable changes before the thread runs.
      threads.emplace_back([&, i] {
        try {
          writers[i]();
        } catch (const std::exception& e) {
          failures[i] = e.what();
        }
      });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(failures[i], "") << "writer " << i;

    Settings loaded;
    SettingsStore(path).LoadSettings(loaded);
    EXPECT_EQ(loaded.MyID, mine.MyID);
    EXPECT_EQ(loaded.ImpDir, "/imports");
    WindowPlacement main, property;
    SettingsStore(path).RestorePlacement(main, property, 1920, 1080);
    // Placements are Height, Width, Top, Left, so 300 is the main window's height and 8 the
    // property window's left. A 1920 x 1080 screen leaves both unclamped.
    EXPECT_EQ(main.Height, 300);
    EXPECT_EQ(property.Left, 8);
    EXPECT_TRUE(RegistryFile::Load(path).HasKey("HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties"));
    // Only the store and its lock file may remain, so no writer's temporary file survives.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("conf"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "r.reg" || name == "r.reg.lock") << name << " left behind";
    }
  }
}

// A rewrite keeps the store's permission bits, and a linked store stays a
// link to the file that changes.
TEST(SettingsStore, RewriteKeepsPermissionBitsAndLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("real"));
  const std::string real = dir.Write("real/r.reg", Store("\"MyID\"=\"A\"\n"));
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  std::filesystem::create_symlink("real/r.reg", dir.Path("link.reg"));
  Settings s;
  s.MyID = "B";
  SettingsStore(dir.Path("link.reg")).SaveSettings(s);
  // The save went through the link to real/r.reg. The link is still a link, and the real file
  // keeps mode 0640.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.reg")));
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
  Settings loaded;
  SettingsStore(real).LoadSettings(loaded);
  EXPECT_EQ(loaded.MyID, "B");
}

// Something other than a regular file at the store's path is refused by
// name and left as it is; nothing waits on a FIFO.
TEST(SettingsStore, StoreThatIsNoRegularFileIsRefused) {
  TempDir dir;
  const std::string fifo = dir.Path("fifo.reg");
  // A FIFO and a folder take the store's place. The loop expects both to be refused by name, and
  // nothing blocks on the FIFO.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(dir.Path("folder.reg"));
  for (const std::string& path : {fifo, dir.Path("folder.reg")}) {
    SCOPED_TRACE(path);
    std::string expected(sjis::kErrNotRegularFile);
    expected.replace(expected.find("%s"), 2, path);
    Settings s;
    try {
      SettingsStore(path).LoadSettings(s);
      ADD_FAILURE() << "loaded";
    } catch (const AppError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_THROW(SettingsStore(path).SaveSettings(s), AppError);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.reg")));
  // Only the two entries remain, so no lock or temporary file was made beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

struct PlacementCase {
  const char* name;
  std::string stored;  // lines of section MainForm
  WindowPlacement expected;
};

// The cases show that a Top of 719 with Height 300 is pulled back to 768 - 300 = 468, while 718 is
// kept though the window reaches below the screen. A Left of 2000 with Width 400 becomes 1024 -
// 400 = 624. Negative values stay, and text that is no integer keeps the current field.
TEST(SettingsStore, RestorePlacementPullsBackOnlyPastTheRightOrBottom) {
  // Screen 1024 x 768; the window's current placement is 252 x 328 at 10, 20.
  const std::vector<PlacementCase> cases = {
      {"nothing stored", "", {252, 328, 10, 20}},
      {"as stored", "\"Height\"=\"300\"\n\"Width\"=\"400\"\n\"Top\"=\"100\"\n\"Left\"=\"200\"\n", {300, 400, 100, 200}},
      {"top past the bottom", "\"Height\"=\"300\"\n\"Top\"=\"719\"\n", {300, 328, 468, 20}},
      {"top just inside", "\"Top\"=\"718\"\n", {252, 328, 718, 20}},
      {"left past the right", "\"Width\"=\"400\"\n\"Left\"=\"2000\"\n", {252, 400, 10, 624}},
      {"negative stays", "\"Top\"=\"-200\"\n\"Left\"=\"-5000\"\n", {252, 328, -200, -5000}},
      {"no integer keeps current", "\"Height\"=\"big\"\n\"Top\"=\"\"\n", {252, 328, 10, 20}},
  };
  TempDir dir;
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        dir.Write("r.reg", "REGEDIT4\n\n[" + kProgram + "\\MainForm]\n" + c.stored + "\n[" + kProgram +
                               "\\PropertyForm]\n\"Top\"=\"5000\"\n");
    WindowPlacement main{252, 328, 10, 20};
    WindowPlacement property{411, 369, 0, 0};
    SettingsStore(path).RestorePlacement(main, property, 1024, 768);
    EXPECT_EQ(main.Height, c.expected.Height);
    EXPECT_EQ(main.Width, c.expected.Width);
    EXPECT_EQ(main.Top, c.expected.Top);
    EXPECT_EQ(main.Left, c.expected.Left);
    // The property window's stored Top of 5000 is pulled back to 768 minus its height 411, that is
    // 357, in every case.
    EXPECT_EQ(property.Top, 768 - 411);
  }
}

TEST(SettingsStore, SavedPlacementRestoresBoth) {
  TempDir dir;
  SettingsStore store(dir.Path("r.reg"));
  store.SavePlacement({300, 400, -200, 15}, {411, 369, 7, -8});
  WindowPlacement main, property;
  store.RestorePlacement(main, property, 1920, 1080);
  EXPECT_EQ(main.Height, 300);
  EXPECT_EQ(main.Width, 400);
  EXPECT_EQ(main.Top, -200);
  EXPECT_EQ(main.Left, 15);
  EXPECT_EQ(property.Height, 411);
  EXPECT_EQ(property.Width, 369);
  EXPECT_EQ(property.Top, 7);
  EXPECT_EQ(property.Left, -8);
  // Placement values are written as REG_SZ text, here "-200", not as dwords.
  RegistryFile file = RegistryFile::Load(store.registryFile());
  EXPECT_EQ(file.GetValue(kProgram + "\\MainForm", "Top")->data, "-200");
  EXPECT_EQ(file.GetValue(kProgram + "\\MainForm", "Top")->type, kRegSz);
}

TEST(SettingsStore, DatulaAccountsInFileOrderWithCaptions) {
  TempDir dir;
  const std::string props = "HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties";

  // Datula not installed: both keys are made, and there is no account.
  SettingsStore fresh(dir.Path("fresh.reg"));
  DatulaAccounts none = fresh.ReadDatulaAccounts();
  EXPECT_EQ(none.rootPath, "");
  EXPECT_TRUE(none.keys.empty());
  EXPECT_TRUE(RegistryFile::Load(fresh.registryFile()).HasKey(props));

  const std::string path = dir.Write(
      "r.reg", "REGEDIT4\n\n[" + props + "]\n\"rootPath\"=\"/home/u/Datula\"\n\n[" + props +
                   "\\work]\n\"caption\"=\"Work\"\n\n[" + props + "\\home]\n\n[" + props +
                   "\\bad]\n\"caption\"=hex:00\n");
  SettingsStore store(path);
  try {
    store.ReadDatulaAccounts();
    FAIL() << "read a binary caption";
  } catch (const StoreError& e) {
    // A binary caption is refused by naming "caption", like any value of the wrong type.
    EXPECT_EQ(std::string(e.what()), Message(sjis::kErrBadValueType, "caption"));
  }
  // The file is cut before the bad subkey. The same store object then reads the shortened file.
  dir.Write("r.reg", TempDir::ReadFile(path).substr(0, TempDir::ReadFile(path).find("\n[" + props + "\\bad]")));
  DatulaAccounts accounts = store.ReadDatulaAccounts();
  EXPECT_EQ(accounts.rootPath, "/home/u/Datula");
  // Subkeys come back in file order, and "home", which has no caption, gets an empty one.
  EXPECT_EQ(accounts.keys, (std::vector<std::string>{"work", "home"}));
  EXPECT_EQ(accounts.captions, (std::vector<std::string>{"Work", ""}));
}

TEST(SettingsStore, ApplySettingTextFollowsTheReadingRules) {
  Settings s;
  auto field = [](std::string_view name) {
    for (const SettingField& f : kSettingFields)
      if (name == f.name) return f;
    throw std::runtime_error("no field");
  };
  // Defaults have RWoutbox on. Turning RWdraft on clears it, following the group rule of the
  // loader.
  ApplySettingText(s, field("RWdraft"), "1");
  EXPECT_FALSE(s.RWoutbox);
  EXPECT_TRUE(s.RWdraft);
  ApplySettingText(s, field("RWno"), "0");  // off changes only itself
  EXPECT_TRUE(s.RWdraft);
  // "off" is no integer, so NewsX takes its default, on.
  ApplySettingText(s, field("NewsX"), "off");  // no integer: the default, on
  EXPECT_TRUE(s.NewsX);
  ApplySettingText(s, field("UpDir"), " /up ");
  // Text fields keep their surrounding spaces.
  EXPECT_EQ(s.UpDir, " /up ");
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps the name pointer and any old value, then sets the variable or unsets it when `value` is
  // null. The name must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Restores the old value, or unsets the variable if it had none.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsStore, DefaultPlacesOfStoreAndIni) {
  TempDir dir;
  {
    ScopedEnv reg("LOGWRIGHT_REGISTRY", "/x/r.reg");
    // LOGWRIGHT_REGISTRY, when set, gives the store path directly.
    EXPECT_EQ(DefaultRegistryPath(), "/x/r.reg");
  }
  ScopedEnv reg("LOGWRIGHT_REGISTRY", nullptr);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    // Otherwise the store lives under $XDG_CONFIG_HOME/logwright.
    EXPECT_EQ(DefaultRegistryPath(), "/cfg/logwright/registry.reg");
    EXPECT_EQ(DefaultIniPath(dir.Path("bin/logwright")), "/cfg/logwright/logwright.ini");
    dir.Write("bin/logwright.ini", "");
    // An ini file beside the executable is preferred once it exists. Without it the config folder
    // is used.
    EXPECT_EQ(DefaultIniPath(dir.Path("bin/logwright")), dir.Path("bin/logwright.ini"));
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", "");
  ScopedEnv home("HOME", "/home/someone");
  // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to $HOME/.config.
  EXPECT_EQ(DefaultRegistryPath(), "/home/someone/.config/logwright/registry.reg");
}

TEST(SettingsStore, PostFormatAndMailDomainFromTheIni) {
  TempDir dir;
  // A missing ini file gives the built-in defaults.
  EXPECT_EQ(LoadPostFormat(dir.Path("none.ini")), kDefaultPostFormat);
  EXPECT_EQ(LoadMailDomain(dir.Path("none.ini")), kDefaultMailDomain);
  const std::string ini = dir.Write("l.ini", "[options]\npostformat=%Subject%%n%\nmaildomain=example.jp\n");
  EXPECT_EQ(LoadPostFormat(ini), "%Subject%%n%");
  EXPECT_EQ(LoadMailDomain(ini), "example.jp");
  const std::string other = dir.Write("o.ini", "[Other]\nPostFormat=x\n");
  // A PostFormat key outside the options section is ignored, so the default stays.
  EXPECT_EQ(LoadPostFormat(other), kDefaultPostFormat);
}

}  // namespace
}  // namespace lw
