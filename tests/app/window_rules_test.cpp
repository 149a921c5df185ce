/*
 * Checks the window rules two ways: as free functions fed tables of cases, and through fakes of
 * the properties dialog and the main window that replace controls and screen with plain values and
 * counters. Settings stores are real files in a TempDir, built by SettingsStoreText, so loading
 * and saving go through the real store code. ScriptedSeam stands for every dialog and message box:
 * it replays the scripted folders and answers front to back, and records titles, questions and
 * errors for the checks. Each main-form test calls StartUp before CommandLine or MayClose, since
 * the rules read the settings StartUp loaded.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/property_form.h"
#include "app/settings_store.h"
#include "app/window_rules.h"
#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "platform/code_page.h"
#include "platform/os_files.h"
#include "platform/path_syntax.h"
#include "run/errors.h"
#include "run/new_message_prompt.h"
#include "tests/support/scripted_seam.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using lw::testing::ScriptedSeam;

TEST(WindowRules, CommandLineAndDropHandOverTheInput) {
  TempDir dir;
  dir.Write("Report.LOG", "");
  const std::string pattern = dir.Path("*.log*");
  struct Case {
    const char* what;
    bool drop;
    std::vector<std::string> names;
    bool convertNow;
    InputAction action;
    std::string input;  // InputFileName afterwards
  };
  // The command line and a drop differ in three ways. A lone argument is looked up on disk, so
  // "Rep*" becomes Report.LOG, while a dropped pattern is kept as typed. Two arguments close the
  // window and keep "chosen.log", while two dropped files clear the input. A drop of nothing also
  // clears the input.
  const std::vector<Case> cases = {
      {"no argument", false, {}, true, InputAction::None, "chosen.log"},
      {"one argument waits", false, {"/x/a.log"}, false, InputAction::Wait, "/x/a.log"},
      {"one argument converts", false, {"/x/a.log"}, true, InputAction::ConvertNow, "/x/a.log"},
      {"an argument is looked up", false, {dir.Path("Rep*")}, false, InputAction::Wait,
       dir.Path("Report.LOG")},
      {"two arguments close", false, {"/x/a.log", "/x/b.log"}, true, InputAction::Close, "chosen.log"},
      {"one dropped file waits", true, {"/x/a.log"}, false, InputAction::Wait, "/x/a.log"},
      {"one dropped file converts", true, {"/x/a.log"}, true, InputAction::ConvertNow, "/x/a.log"},
      {"a dropped pattern stays as it came", true, {pattern}, false, InputAction::Wait, pattern},
      {"two dropped files forget", true, {"/x/a.log", "/x/b.log"}, true, InputAction::None, ""},
      {"a drop of nothing forgets", true, {}, true, InputAction::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.ConvertNow = c.convertNow;
    SessionState session;
    session.InputFileName = "chosen.log";
    session.OutputFileName = "chosen.txt";
    // Both calls start from the same session, so any difference in the fields afterwards comes
    // from the rule alone.
    const InputAction action = c.drop ? TakeDroppedFiles(c.names, settings, session)
                                      : TakeCommandLine(c.names, settings, session);
    EXPECT_EQ(action, c.action);
    EXPECT_EQ(session.InputFileName, c.input);
    // A drop clears OutputFileName in every case, even the case that keeps the input; the command
    // line never touches it.
    EXPECT_EQ(session.OutputFileName, c.drop ? "" : "chosen.txt");
  }
}

TEST(WindowRules, OnlyACompletedConvertNowRunWithQuitWhenDoneCloses) {
  for (const bool completed : {false, true}) {
    for (const bool quit : {false, true}) {
      Settings settings;
      settings.QuitWhenDone = quit;
      // Only the combination true/true closes. A failed run with QuitWhenDone keeps the window
      // open, so its error stays visible.
      EXPECT_EQ(ClosesAfterConvertNow(completed, settings), completed && quit) << completed << quit;
    }
  }
}

TEST(WindowRules, RunCaptionShowsThePartRead) {
  struct Case {
    std::uint64_t done, total;
    std::string caption;
  };
  // A total of 0 shows no percentage. 199/200 shows 99%, so the value is rounded down rather than
  // to nearest. 300/200 is capped at 100%.
  const std::vector<Case> cases = {{0, 0, "Logwright"},        {5, 0, "Logwright"},
                                   {0, 200, "Logwright (0%)"}, {50, 200, "Logwright (25%)"},
                                   {199, 200, "Logwright (99%)"}, {300, 200, "Logwright (100%)"}};
  for (const Case& c : cases) EXPECT_EQ(RunCaption(c.done, c.total), c.caption) << c.done << "/" << c.total;
}

TEST(WindowRules, PaintPaceKeepsPaintingCheapAndRegular) {
  using std::chrono::milliseconds;
  const PaintPace::Clock::time_point t0{};
  PaintPace pace;
  // Start sets the reference time, so the first Due at t0 holds with nothing yet done.
  pace.Start(t0);
  EXPECT_TRUE(pace.Due(t0, 0, 100));
  // Painted takes the paint's start and end. The expectations show that the wait is counted from
  // the end: 1 ms end plus a 50 ms floor is 51.
  pace.Painted(t0, t0 + milliseconds(1));  // cheap: the next one in 50 ms
  EXPECT_FALSE(pace.Due(t0 + milliseconds(50), 10, 100));
  EXPECT_TRUE(pace.Due(t0 + milliseconds(51), 10, 100));
  // done == total is due even 1 ms after a paint, so the final state always shows.
  EXPECT_TRUE(pace.Due(t0 + milliseconds(2), 100, 100));  // the end always shows
  // A paint from t0 to t0+8 ms cost 8 ms; nine times that is 72 ms, so the next paint is due at 8
  // + 72 = 80 ms.
  pace.Painted(t0, t0 + milliseconds(8));  // 9 × 8 = 72 ms
  EXPECT_FALSE(pace.Due(t0 + milliseconds(79), 10, 100));
  EXPECT_TRUE(pace.Due(t0 + milliseconds(80), 10, 100));
  // A 40 ms paint would give 9 × 40 = 360 ms. The gap is capped at 100 ms after the end, so a
  // paint is due at 40 + 100 = 140 ms.
  pace.Painted(t0, t0 + milliseconds(40));  // costly, but never more than 100 ms apart
  EXPECT_TRUE(pace.Due(t0 + milliseconds(140), 10, 100));
}

TEST(WindowRules, AccountOnOpeningTheDialog) {
  const DatulaAccounts accounts{"C:/Datula", {"main", "work"}, {"Main Account", "Work"}};
  const std::string sep(1, kPathSeparator);
  struct Case {
    std::string text;
    std::string shown;
    std::optional<std::string> folder;
  };
  // Matching ignores letter case and returns nullopt as the folder, meaning the stored DatulaDir
  // stays. Without a match the last account is shown and the folder becomes rootPath + separator +
  // key.
  const std::vector<Case> cases = {
      {"Main Account", "Main Account", std::nullopt},  // a match keeps the stored folder
      {"main ACCOUNT", "main ACCOUNT", std::nullopt},  // letter case aside
      {"Gone", "Work", "C:/Datula" + sep + "work"},    // no match: the last account
      {"", "Work", "C:/Datula" + sep + "work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<AccountChoice> choice = ChooseAccountOnOpen(accounts, c.text);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->keys, accounts.keys);
    EXPECT_EQ(choice->captions, accounts.captions);
    EXPECT_EQ(choice->text, c.shown);
    EXPECT_EQ(choice->folder, c.folder);
  }
  // No account: everything stays as it was.
  EXPECT_FALSE(ChooseAccountOnOpen(DatulaAccounts{"C:/Datula", {}, {}}, "Gone"));
  // An account without caption is an empty item; without rootPath the
  // folder starts with the separator.
  const std::optional<AccountChoice> bare = ChooseAccountOnOpen(DatulaAccounts{"", {"a", "b"}, {"A"}}, "x");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->captions, (std::vector<std::string>{"A", ""}));
  EXPECT_EQ(bare->folder, sep + "b");
}

TEST(WindowRules, ChangingTheAccountTakesASiblingFolder) {
  const std::vector<std::string> keys{"main", "work"};
  const std::vector<std::string> captions{"Main", "Work"};
  const std::string sep(1, kPathSeparator);
  const std::string root = sep + "d" + sep + "Datula" + sep;
  // The caption matches "Work" regardless of letter case. Its key replaces the last component of
  // the current folder, giving root + "work".
  EXPECT_EQ(FolderOfAccount(keys, captions, "WORK", root + "main"), root + "work");
  EXPECT_EQ(FolderOfAccount(keys, captions, "Main", ""), "main");  // an empty folder gives the bare key
  // A prefix is not a match, so no folder is returned.
  EXPECT_EQ(FolderOfAccount(keys, captions, "Wor", root + "main"), std::nullopt);
  // More captions than keys: the extra items name no folder.
  EXPECT_EQ(FolderOfAccount({"main"}, captions, "Work", root + "main"), std::nullopt);
}

TEST(WindowRules, PickingAnAccountByCaptionDoesWhatTheDialogDoes) {
  const std::string sep(1, kPathSeparator);
  const DatulaAccounts accounts{sep + "root", {"u1", "u2"}, {"Work", "home"}};
  struct Case {
    const char* name;
    std::string account, folder;  // DatulaAccount and DatulaDir before
    std::string caption;
    std::string pickedAccount, pickedFolder;
  };
  // Opening then picking composes ChooseAccountOnOpen and FolderOfAccount. Fresh: no match opens
  // on u2 under /root, and picking "WORK" gives its sibling /root/u1. Kept: the stored folder
  // /elsewhere/u1 is used, giving /elsewhere/u2. The stored account is the listed caption, not the
  // typed text.
  const std::vector<Case> cases = {
      // The dialog opens on no known account: the last one, under rootPath;
      // picking then takes a sibling of that.
      {"fresh", "", "", "WORK", "Work", sep + "root" + sep + "u1"},
      // It opens on a known account and keeps its folder: the sibling is
      // taken there, wherever rootPath points.
      {"kept folder", "Work", sep + "elsewhere" + sep + "u1", "Home", "home", sep + "elsewhere" + sep + "u2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.DatulaAccount = c.account;
    settings.DatulaDir = c.folder;
    ASSERT_TRUE(PickAccount(accounts, c.caption, settings));
    EXPECT_EQ(settings.DatulaAccount, c.pickedAccount);
    EXPECT_EQ(settings.DatulaDir, c.pickedFolder);
  }
  Settings untouched;
  untouched.DatulaDir = "kept";
  // An unknown caption or an empty account list returns false and leaves DatulaDir as it was.
  EXPECT_FALSE(PickAccount(accounts, "Play", untouched));
  EXPECT_FALSE(PickAccount(DatulaAccounts{}, "Work", untouched));
  EXPECT_EQ(untouched.DatulaDir, "kept");
}

TEST(WindowRules, ImportFormatItemShowsTheNamedFormatOrDatula) {
  const std::vector<std::string> items{"Datula", "mbox", "Maildir"};
  EXPECT_EQ(ImportFormatItems(), items);
  const struct {
    const char* setting;
    std::size_t item;
  } cases[] = {{"", 0}, {"Datula", 0}, {"MBOX", 1}, {"maildir", 2}, {"Mbox0", 0}, {"mbox ", 0}};
  for (const auto& c : cases) EXPECT_EQ(ImportFormatItem(c.setting), c.item) << c.setting;
}

// Wraps value lines in a REGEDIT4 header and the Settings key, so each test's store holds only the
// values it names.
std::string SettingsStoreText(const std::string& settingsLines) {
  return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\n" + settingsLines + "\n";
}

// A properties dialog whose controls are plain values.
class FakePropertyForm : public PropertyForm {
 public:
  using PropertyForm::PropertyForm;

  // controls plays the dialog's widgets: ShowSettings copies settings_ into it and ReadControls
  // copies it back. A test edits controls to act as the user.
  Settings controls;
  std::string account, folder;
  std::vector<std::string> listed;

 private:
  void ShowSettings() override { controls = settings_; }
  void ReadControls() override { settings_ = controls; }
  std::string AccountText() const override { return account; }
  std::string DatulaDirText() const override { return folder; }
  // Keeps both the listed captions and the text the dialog would show in the account box.
  void ListAccounts(const std::vector<std::string>& captions, const std::string& text) override {
    listed = captions;
    account = text;
  }
  void ShowDatulaDir(const std::string& shown) override { folder = shown; }
};

TEST(WindowRules, PropertiesDialogStoresOnOkAndReloadsOtherwise) {
  struct Case {
    const char* what;
    std::string stored;
    bool accepted;
    std::string storedAfter;    // MyID in the store once the dialog closed
    std::string controlsAfter;  // MyID in the controls
    std::size_t errors;
  };
  // The third case stores LogExt as a dword, which the reload rejects. MyID was read before the
  // failure, so the controls still show "ABC", and one error reaches the seam.
  const std::vector<Case> cases = {
      {"OK stores the controls", "\"MyID\"=\"ABC\"", true, "XYZ", "XYZ", 0},
      {"Cancel shows the store again", "\"MyID\"=\"ABC\"", false, "ABC", "ABC", 0},
      // The controls show what was read before the failure, which is shown.
      {"A value of another type on reloading", "\"MyID\"=\"ABC\"\n\"LogExt\"=dword:00000001", false, "ABC", "ABC",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const SettingsStore store(dir.Write("r.reg", SettingsStoreText(c.stored)));
    ScriptedSeam seam;
    FakePropertyForm dialog(store, seam);
    // In the dword case the first load throws as well; it is swallowed here so that StoreOrReload
    // is still exercised.
    try {
      dialog.LoadSettings();
    } catch (const StoreError&) {
    }
    // Stands for the user typing into the control after the dialog opened; OK must store "XYZ",
    // and Cancel must undo it.
    dialog.controls.MyID = "XYZ";
    dialog.StoreOrReload(c.accepted);
    Settings stored;
    // The store is read back in a fresh Settings, so the check sees the file and not the dialog's
    // copy.
    try {
      store.LoadSettings(stored);
    } catch (const StoreError&) {
    }
    EXPECT_EQ(stored.MyID, c.storedAfter);
    EXPECT_EQ(dialog.controls.MyID, c.controlsAfter);
    EXPECT_EQ(seam.errors.size(), c.errors);
  }
}

// A main window whose screen is counters.
class FakeMainForm : public MainForm {
 public:
  // Widens the protected members needed by the tests and turns each screen action into a counter.
  explicit FakeMainForm(const MainConfig& config) : MainForm(config) {}
  using MainForm::CommandLine;
  using MainForm::MayClose;
  using MainForm::running_;
  using MainForm::session_;
  using MainForm::StartUp;

  // Returns the scripted outcome of a run, so that close-after-run can be tested without
  // converting anything.
  bool btnStartClick() override {
    ++starts;
    return runCompletes;
  }
  void btnCloseClick() override { ++closes; }

  // Built from the base's store_ and config_.seam, which the base constructor has already set up,
  // so the dialog shares the form's store and seam.
  FakePropertyForm dialog{store_, *config_.seam};
  bool runCompletes = true;
  bool placementFails = false;
  int starts = 0, closes = 0, restores = 0, saves = 0;

 private:
  PropertyForm& properties() override { return dialog; }
  NewMessagePrompt& newMessageDialog() override { return prompt; }
  // placementFails makes both placement calls throw, for testing how StartUp and MayClose handle a
  // failure there.
  void RestorePlacement() override {
    if (placementFails) throw StoreError("placement");
    ++restores;
  }
  void SavePlacement() override {
    if (placementFails) throw StoreError("placement");
    ++saves;
  }
  void FlushStatus() override {}
  void ShowCaption(const std::string&) override {}
  void PumpDuringRun() override {}

  // This prompt cancels every question; these tests never reach one.
  class : public NewMessagePrompt {
    std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override { return std::nullopt; }
  } prompt;
};

TEST(WindowRules, StartUpStopsAtTheFirstFailure) {
  struct Case {
    const char* what;
    std::string stored;
    bool placementFails;
    std::optional<std::string> failure;
    std::string postFormat;  // read from the ini file only when the settings loaded
    int restores;
  };
  // The order is settings, then ini, then placement. A settings failure leaves PostFormat at
  // "unread" and skips the restore. A placement failure comes after the ini gave "P".
  // InputFileName is cleared in every case.
  const std::vector<Case> cases = {
      {"all goes well", "", false, std::nullopt, "P", 1},
      {"the settings fail", "\"LogExt\"=dword:00000001", false, SjisToUtf8(FormatMessage(sjis::kErrBadValueType, "LogExt")),
       "unread", 0},
      {"the placement fails", "", true, "placement", "P", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ScriptedSeam seam;
    FakeMainForm form({dir.Write("r.reg", SettingsStoreText(c.stored)),
                       dir.Write("l.ini", "[Options]\r\nPostFormat=P\r\n"), {}, &seam});
    form.session_.InputFileName = "old.log";
    form.session_.PostFormat = "unread";
    form.placementFails = c.placementFails;
    EXPECT_EQ(form.StartUp(), c.failure);
    EXPECT_EQ(form.sessionState().InputFileName, "");
    EXPECT_EQ(form.sessionState().PostFormat, c.postFormat);
    EXPECT_EQ(form.restores, c.restores);
  }
}

TEST(WindowRules, CommandLineClosesOrRunsAsTheRulesSay) {
  TempDir dir;
  const std::string input = dir.Write("a.log", "");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string switches;
    bool runCompletes;
    int starts, closes;
  };
  // Switches are stored as strings "1"/"0". The outcomes: two arguments close without starting;
  // ConvertNow starts once; QuitWhenDone also closes, but only when btnStartClick reports
  // completion.
  const std::vector<Case> cases = {
      {"no argument", {}, "\"ConvertNow\"=\"1\"", true, 0, 0},
      {"two arguments close", {input, input}, "\"ConvertNow\"=\"1\"", true, 0, 1},
      {"one file waits", {input}, "\"ConvertNow\"=\"0\"", true, 0, 0},
      {"one file runs at once", {input}, "\"ConvertNow\"=\"1\"", true, 1, 0},
      {"and closes after it", {input}, "\"ConvertNow\"=\"1\"\n\"QuitWhenDone\"=\"1\"", true, 1, 1},
      {"unless it failed", {input}, "\"ConvertNow\"=\"1\"\n\"QuitWhenDone\"=\"1\"", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam seam;
    // The same r.reg is rewritten for each case. none.ini does not exist, which the successful
    // StartUp shows is no failure.
    FakeMainForm form({dir.Write("r.reg", SettingsStoreText(c.switches)), dir.Path("none.ini"), c.arguments, &seam});
    ASSERT_EQ(form.StartUp(), std::nullopt);
    // Set after StartUp, since only CommandLine reaches btnStartClick.
    form.runCompletes = c.runCompletes;
    form.CommandLine();
    EXPECT_EQ(form.starts, c.starts);
    EXPECT_EQ(form.closes, c.closes);
  }
}

TEST(WindowRules, ClosingWaitsForTheRunAndSurvivesAFailedSave) {
  TempDir dir;
  ScriptedSeam seam;
  // No store file is written and StartUp is not called; MayClose only needs running_ and the
  // placement.
  FakeMainForm form({dir.Path("r.reg"), dir.Path("none.ini"), {}, &seam});
  form.running_ = true;
  // A running conversion refuses the close and saves no placement.
  EXPECT_FALSE(form.MayClose());
  EXPECT_EQ(form.saves, 0);
  form.running_ = false;
  EXPECT_TRUE(form.MayClose());
  EXPECT_EQ(form.saves, 1);
  form.placementFails = true;
  // A failed placement save still lets the window close. The StoreError's text goes to the seam as
  // the only error.
  EXPECT_TRUE(form.MayClose());
  EXPECT_EQ(seam.errors, std::vector<std::string>{"placement"});
}

TEST(WindowRules, FolderChoiceAsksBeforeCreating) {
  TempDir dir;
  const std::string existing = dir.path();
  const std::string missing = dir.Path("new/deeper");
  const std::string underFile = dir.Write("file", "") + "/sub";
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> folders;
    std::vector<bool> answers;
    std::optional<std::string> chosen;
    std::size_t questions, errors, dialogs;
  };
  // A nullopt folder is a cancelled dialog. An existing folder asks nothing. A missing one asks;
  // No reopens the dialog, Yes creates it with its parents. A path under a plain file cannot be
  // made, so the error is shown and the dialog reopens.
  const std::vector<Case> cases = {
      {"cancel", {std::nullopt}, {}, std::nullopt, 0, 0, 1},
      {"an existing folder, no question", {existing}, {}, existing, 0, 0, 1},
      {"No goes back to the dialog", {missing, std::nullopt}, {false}, std::nullopt, 1, 0, 2},
      {"Yes creates it with its parents", {missing, missing}, {false, true}, missing, 2, 0, 2},
      {"a folder that can't be made is an error", {underFile, std::nullopt}, {true}, std::nullopt, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam seam;
    // The seam hands these out in order, one per dialog or question; the vector sizes match the
    // dialogs and questions each case expects.
    seam.folders.assign(c.folders.begin(), c.folders.end());
    seam.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(ChooseFolderCreatingIt(seam, "/start"), c.chosen);
    EXPECT_EQ(seam.questions.size(), c.questions);
    EXPECT_EQ(seam.errors.size(), c.errors);
    ASSERT_EQ(seam.folderStarts.size(), c.dialogs);
    EXPECT_EQ(seam.folderStarts.front(), "/start");
    // The dialog opens again where the user was.
    if (c.dialogs > 1) {
      // The reopened dialog starts at the folder picked the first time, not at "/start".
      EXPECT_EQ(seam.folderStarts[1], *c.folders.front());
    }
    // Titles and questions reach the seam as UTF-8 and are compared with the exact expected
    // strings.
    for (const std::string& title : seam.folderTitles) EXPECT_EQ(title, "ディレクトリの選択");
    for (const std::string& question : seam.questions) {
      EXPECT_EQ(question, "指定されたディレクトリが存在しません。作成しますか？");
    }
    if (c.errors > 0) {
      // The error text ends its message with ": " and the path that could not be made.
      EXPECT_NE(seam.errors.front().find(": " + underFile), std::string::npos);
    }
  }
  // The "Yes" case created the folder on disk, parents included.
  EXPECT_TRUE(os::Exists(missing));
}

class NoPrompt : public NewMessagePrompt {
 public:
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override { return std::nullopt; }
};
class NoChooser : public OpenFileChooser {
 public:
  std::optional<std::string> ChooseInputFile(const std::string&) override { return std::nullopt; }
};

TEST(WindowRules, ARunThatFailsShowsItsErrorAfterTheStatusLines) {
  TempDir dir;
  Settings settings;
  MemoryStatusList status;
  NoPrompt prompt;
  TAutoSjisConv sjisConv;
  NoChooser chooser;
  ScriptedSeam seam;
  SessionState session;
  session.InputFileName = dir.Path("missing.log");
  int flushes = 0;
  const RunServices services{settings, status, prompt, sjisConv};
  // A missing input fails the run: the status is flushed once, then one file-not-found error is
  // shown.
  EXPECT_FALSE(RunAndReport(session, services, chooser, seam, [&] { ++flushes; }));
  ASSERT_EQ(seam.errors.size(), 1u);
  EXPECT_EQ(seam.errors.front(), SjisToUtf8(sjis::kErrFileNotFound));
  EXPECT_EQ(flushes, 1);
  // There are three status lines (input, output, start) and no "done" line; the flush count shows
  // they were pushed out before the error.
  EXPECT_EQ(status.lines().size(), 3u);  // input, output, start; no "done"

  // A cancelled file choice is no failure: nothing is shown.
  settings.RWno = true;
  session.InputFileName.clear();
  // With no input name and RWno set, the chooser's cancel ends the run with false, but no error is
  // shown and there is no further flush.
  EXPECT_FALSE(RunAndReport(session, services, chooser, seam, [&] { ++flushes; }));
  EXPECT_EQ(seam.errors.size(), 1u);
  EXPECT_EQ(flushes, 1);
}

}  // namespace
}  // namespace lw
