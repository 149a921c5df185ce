// The Win32 windows driven through their controls, in this process, with the
// platform's own dialogs answered by a fake seam and the settings in the
// (Wine prefix's) registry.
#include <gtest/gtest.h>

#include "platform/windows/windows_api.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "app/win32/untMain.h"
#include "app/win32/untProperty.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/os_files.h"
#include "posting/win32/untNewMsg.h"
#include "posting/win32/untPreView.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/win32_test_support.h"
#include "widgets/win32/form_support.h"

namespace lw::win32::testing {
namespace {

// Each call reads the repository's sample session log afresh; the tests write its bytes into the
// scratch folder, so inputs and outputs such as mine.log and mine.txt both land there.
std::string SampleLog() { return TempDir::ReadFile(std::string(LOGWRIGHT_SOURCE_DIR) + "/samples/session.log"); }

// Each test starts and ends with the program's registry key deleted, so the settings and window
// placement one test stores never reach the next.
class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override { ClearProgramKey(); }
  void TearDown() override {
    // The window is destroyed first, so the key is cleared only once the window has gone.
    form_.reset();
    ClearProgramKey();
  }

  // The window as the program opens it, on these settings and arguments.
  TfrmMain& Open(const Settings& settings, std::vector<std::string> arguments = {}) {
    // The settings are written to the registry before the window is built, since that is where the
    // new TfrmMain reads them.
    SettingsStore("").SaveSettings(settings);
    MainConfig config;
    config.iniPath = dir_.Path("logwright.ini");
    config.arguments = std::move(arguments);
    // The fake seam answers the platform's dialogs; the tests check that its errors list stays
    // empty.
    config.seam = &seam_;
    form_ = std::make_unique<TfrmMain>(config);
    // The arguments take effect later, through the message loop, which is why the tests pump until
    // the session state shows the file.
    form_->Show(SW_SHOWNORMAL);
    return *form_;
  }

  // The status lines are held as Shift_JIS and turned into UTF-8 here, so they compare with plain
  // literals such as 変換完了.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : form_->memStatus.Lines()) lines.push_back(SjisToUtf8(line));
    return lines;
  }

  TempDir dir_;
  FakeSeam seam_;
  std::unique_ptr<TfrmMain> form_;
};

// Converting the file named on the window's command line must give the same output bytes as the
// command-line program gives for a copy of the same log.
TEST_F(Win32Window, StartWritesWhatTheCommandLineProgramWrites) {
  const std::string mine = dir_.Write("mine.log", SampleLog());
  const std::string theirs = dir_.Write("theirs.log", SampleLog());
  Settings settings;
  settings.DispGraph = true;
  TfrmMain& form = Open(settings, {mine});
  // ConvertNow off: the name waits for the Start button.
  ASSERT_TRUE(PumpUntil([&] { return form.sessionState().InputFileName == mine; }));
  EXPECT_TRUE(form.memStatus.Lines().empty());

  // The output is read right after this, with no pumping, so the conversion has finished by the
  // time the click returns.
  SendMessageW(form.btnStart, BM_CLICK, 0, 0);
  ASSERT_EQ(RunCommandLineProgram({theirs}), 0);
  const std::string output = TempDir::ReadFile(dir_.Path("mine.txt"));
  // More than 1000 bytes rules out both sides agreeing on an empty or short output.
  EXPECT_GT(output.size(), 1000u);
  EXPECT_EQ(output, TempDir::ReadFile(dir_.Path("theirs.txt")));
  const std::vector<std::string> lines = StatusLines();
  // More than four lines means the input line, the output line, the final line and at least two
  // between them.
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "入力: " + mine);
  EXPECT_EQ(lines[1], "出力: " + dir_.Path("mine.txt"));
  EXPECT_EQ(lines.back(), "変換完了");
  EXPECT_EQ(ListView_GetItemCount(form.memStatus.Handle()), static_cast<int>(lines.size()));
  EXPECT_EQ(TextOf(form.Handle()), "Logwright");
  EXPECT_TRUE(IsWindowEnabled(form.btnStart));
  EXPECT_TRUE(seam_.errors.empty());

  // Ctrl+C copies the selected lines whole.
  ListView_SetItemState(form.memStatus.Handle(), 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(form.memStatus.Handle(), 1, LVIS_SELECTED, LVIS_SELECTED);
  // SelectedText ends every row with CRLF, the last one too.
  EXPECT_EQ(ToStored(form.memStatus.SelectedText()), lines[0] + "\r\n" + lines[1] + "\r\n");
}

// Each case passes the files either as arguments or by a drop, then checks whether in0.txt was
// written and whether the window closed. For example, two arguments with ConvertNow and
// QuitWhenDone convert nothing yet still close, while two dropped files neither convert nor close.
TEST_F(Win32Window, CommandLineAndDropStartRunsAndEndTheProgram) {
  struct Case {
    const char* what;
    bool drop;
    int files;
    bool convertNow, quitWhenDone;
    bool converted, closed;
  };
  const std::vector<Case> cases = {
      {"argument, ConvertNow and QuitWhenDone", false, 1, true, true, true, true},
      {"argument, ConvertNow", false, 1, true, false, true, false},
      {"two arguments", false, 2, true, true, false, true},
      {"one dropped file, ConvertNow", true, 1, true, false, true, false},
      {"one dropped file, QuitWhenDone too", true, 1, true, true, true, true},
      {"one dropped file waits", true, 1, false, true, false, false},
      {"two dropped files", true, 2, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases closed the window and stored its placement, so without this the Width check
    // would see their value.
    ClearProgramKey();
    std::vector<std::string> files;
    // The files are named in0.log, in1.log and so on; only in0's output is checked.
    for (int i = 0; i < c.files; ++i) files.push_back(dir_.Write("in" + std::to_string(i) + ".log", SampleLog()));
    const std::string output = dir_.Path("in0.txt");
    Settings settings;
    settings.ConvertNow = c.convertNow;
    settings.QuitWhenDone = c.quitWhenDone;
    // Dropped cases open with no arguments, and the files arrive once the window is up.
    TfrmMain& form = Open(settings, c.drop ? std::vector<std::string>{} : files);
    if (c.drop) DropFiles(form.Handle(), files);
    // A close that must not happen can only be shown by waiting, so those cases wait just one
    // second. The result is ignored here and the state is checked below.
    PumpUntil([&] { return form.Closed(); }, c.closed ? 20 : 1);
    EXPECT_EQ(form.Closed(), c.closed);
    EXPECT_EQ(os::Exists(output), c.converted);
    // Closing saved the placement.
    EXPECT_EQ(StoredValue(L"MainForm", L"Width").has_value(), c.closed);
    EXPECT_TRUE(seam_.errors.empty());
    // The output is removed so that the next case's Exists check starts from nothing.
    std::remove(output.c_str());
  }
}

// Every setting's control, set to a value other than its default.
void ChangeEveryControl(TfrmProperty& dialog) {
  // Each edit gets its own control id followed by "ü", so every value differs from the others and
  // from its default, and each carries a non-ASCII letter.
  for (HWND edit : {dialog.edtMyID, dialog.edtLogExt, dialog.edtLogDir, dialog.edtUpExt, dialog.edtUpDir,
                    dialog.edtImpExt, dialog.edtImpDir, dialog.edtDatulaDir}) {
    std::string text = std::to_string(GetDlgCtrlID(edit));
    text += "ü";
    SetTextOf(edit, text);
  }
  SetTextOf(dialog.cmbDatulaAccount, "Account ü");
  // Index 2 of the format list is stored as "Maildir", as the test expects below.
  SendMessageW(dialog.cmbImportFormat, CB_SETCURSEL, 2, 0);
  for (HWND box : {dialog.chkNewsgroups, dialog.chkNewsLower, dialog.chkNewsX, dialog.chkInReplyTo,
                   dialog.chkReferences, dialog.chkRichSubject, dialog.chkNoDupRe, dialog.chkForum,
                   dialog.chkRoomName, dialog.chkRoomNumber, dialog.chkNiftyHeader, dialog.chkDispGraph,
                   dialog.chkConvertNow, dialog.chkQuitWhenDone}) {
    // One click flips each box away from its default, whatever that default is.
    SendMessageW(box, BM_CLICK, 0, 0);
  }
  SendMessageW(dialog.radRWdraft, BM_CLICK, 0, 0);
}

TEST_F(Win32Window, PropertiesEscStoresNothingAndOkStoresEverySetting) {
  TfrmMain& form = Open(Settings{});
  TfrmProperty& dialog = form.frmProperty();
  // The step is queued before the click that opens the dialog and runs inside the dialog's own
  // loop, so the click returns only after Esc has closed it.
  WhenModal([&] {
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
    EXPECT_FALSE(IsWindowEnabled(form.Handle()));
    ChangeEveryControl(dialog);
    PressKey(VK_ESCAPE);
  });
  SendMessageW(form.btnProperty, BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(TextOf(dialog.edtLogExt), ".log");  // the edits were thrown away
  Settings stored;
  SettingsStore("").LoadSettings(stored);
  EXPECT_EQ(stored.LogExt, ".log");
  EXPECT_FALSE(stored.ConvertNow);

  WhenModal([&] {
    ChangeEveryControl(dialog);
    PressKey(VK_RETURN);  // the default button, OK
  });
  SendMessageW(form.btnProperty, BM_CLICK, 0, 0);
  SettingsStore("").LoadSettings(stored);
  const Settings defaults;
  // Every text setting, and every flag but RWoutbox and RWno, must differ from its default; those
  // two radio flags are checked directly below.
  for (const SettingField& field : kSettingFields) {
    SCOPED_TRACE(field.name);
    if (field.text != nullptr) {
      EXPECT_NE(stored.*field.text, defaults.*field.text);
    } else if (field.flag != &Settings::RWoutbox && field.flag != &Settings::RWno) {
      EXPECT_NE(stored.*field.flag, defaults.*field.flag);
    }
  }
  EXPECT_EQ(stored.DatulaAccount, "Account ü");
  EXPECT_EQ(stored.ImportFormat, "Maildir");
  EXPECT_TRUE(stored.RWdraft && !stored.RWoutbox && !stored.RWno);
  EXPECT_EQ(form.frmProperty().settings().LogExt, stored.LogExt);  // what the next run reads
}

TEST_F(Win32Window, AccessKeysAndTheDefaultButton) {
  const std::string log = dir_.Write("keys.log", SampleLog());
  TfrmMain& form = Open(Settings{}, {log});
  // This waits until the command-line file is taken in, so that Alt+S below has something to
  // convert.
  ASSERT_TRUE(PumpUntil([&] { return !form.sessionState().InputFileName.empty(); }));

  bool opened = false;
  // The access key is posted rather than sent, so opened is read only after pumping.
  WhenModal([&] {
    opened = IsWindowVisible(form.frmProperty().Handle()) != FALSE;
    PressKey(VK_ESCAPE);
  });
  PressAccessKey(L'p');
  ASSERT_TRUE(PumpUntil([&] { return opened; }));

  PressAccessKey(L's');
  // The conversion is done once the last status line reads 変換完了.
  ASSERT_TRUE(PumpUntil([&] { return !form.memStatus.Lines().empty() && SjisToUtf8(form.memStatus.Lines().back()) == "変換完了"; }));

  // Enter presses btnClose, the default button, wherever the focus is not
  // on another button.
  SetFocus(form.memStatus.Handle());
  PressKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return form.Closed(); }));
}

TEST_F(Win32Window, ClosingStoresThePlacementAndTheNextStartRestoresIt) {
  TfrmMain& form = Open(Settings{});
  SetWindowPos(form.Handle(), nullptr, 120, 90, 420, 330, SWP_NOZORDER);
  SendMessageW(form.btnClose, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return form.Closed(); }));
  EXPECT_EQ(StoredValue(L"MainForm", L"Left"), L"120");
  EXPECT_EQ(StoredValue(L"MainForm", L"Top"), L"90");
  EXPECT_EQ(StoredValue(L"MainForm", L"Width"), L"420");
  EXPECT_EQ(StoredValue(L"MainForm", L"Height"), L"330");
  EXPECT_TRUE(StoredValue(L"PropertyForm", L"Left").has_value());

  // A second window is opened on the same registry, with no arguments, and must come up where the
  // first one was.
  MainConfig config;
  config.iniPath = dir_.Path("logwright.ini");
  config.seam = &seam_;
  form_ = std::make_unique<TfrmMain>(config);
  form_->Show(SW_SHOWNORMAL);
  RECT rect;
  GetWindowRect(form_->Handle(), &rect);
  // For example, left 120 and right 540 give the stored position and width.
  EXPECT_EQ(rect.left, 120);
  EXPECT_EQ(rect.right - rect.left, 420);
}

TEST_F(Win32Window, NewMessageDialogInsistsOnForumAndRoom) {
  TfrmMain& form = Open(Settings{});
  TfrmNewMsg& dialog = form.frmNewMsg();
  std::vector<HWND> focus;
  bool previewed = false;
  // This step runs inside the dialog that Ask opens below, so the subject edit already holds the
  // subject given to Ask.
  WhenModal([&] {
    EXPECT_EQ(TextOf(dialog.edtSubject), "題名");
    // OK with an empty forum is refused and puts the focus on the forum edit; after the forum is
    // filled in, the empty room moves the focus to the room edit.
    SendMessageW(dialog.btnOK, BM_CLICK, 0, 0);
    focus.push_back(GetFocus());
    SetTextOf(dialog.edtForum, "FXYZ");
    SendMessageW(dialog.btnOK, BM_CLICK, 0, 0);
    focus.push_back(GetFocus());
    SetTextOf(dialog.edtMRoomNo, " ");
    // This is queued before the View click: it runs inside the preview, closes it with BitBtn1,
    // and queues one more step that presses OK once the new-message dialog's loop runs again.
    WhenModal([&] {
      previewed = TextOf(form.frmPreView().memView) == "一行目\r\n二行目";
      SendMessageW(form.frmPreView().BitBtn1, BM_CLICK, 0, 0);
      WhenModal([&] { SendMessageW(dialog.btnOK, BM_CLICK, 0, 0); });
    });
    SendMessageW(dialog.btnView, BM_CLICK, 0, 0);
  });
  // Ask blocks in its modal loop, and the queued steps answer it; the subject and body are passed
  // as Shift_JIS.
  const std::optional<NewMessageAnswer> answer = dialog.Ask(Utf8ToSjis("題名"), Utf8ToSjis("一行目\r\n二行目"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->forum, "FXYZ");
  EXPECT_EQ(answer->room, " ");  // blanks are the user's room
  EXPECT_EQ(focus, (std::vector<HWND>{dialog.edtForum, dialog.edtMRoomNo}));
  EXPECT_TRUE(previewed);

  // The next message starts empty; Esc cancels.
  WhenModal([&] {
    EXPECT_EQ(TextOf(dialog.edtForum), "");
    PressKey(VK_ESCAPE);
  });
  // Esc gives an empty optional.
  EXPECT_FALSE(dialog.Ask("s", "b"));
}

}  // namespace
}  // namespace lw::win32::testing
