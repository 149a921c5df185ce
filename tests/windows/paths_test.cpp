// Windows paths: "\" joins folder and name, "/" counts as a separator too, a
// drive's ":" ends the folder part, and the wildcard expansion is Windows'
// own search, blind to letter case and aware of short aliases.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "app/session_state.h"
#include "platform/path_rules.h"
#include "platform/code_page.h"
#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "run/errors.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"
#include "run/new_message_prompt.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

struct PartsCase {
  std::string path, folder, name, extension;
};

TEST(WindowsPaths, FolderNameAndExtension) {
  const std::vector<PartsCase> cases = {
      {"C:\\log\\0612.log", "C:\\log\\", "0612.log", ".log"},
      {"D:0612.LOG", "D:", "0612.LOG", ".LOG"},  // the drive's ":" ends the folder
      {"C:/log/a.b/c", "C:/log/a.b/", "c", ""},  // "/" is a separator as well
      {"\\\\server\\share\\x.txt", "\\\\server\\share\\", "x.txt", ".txt"},
      {"a.b\\c", "a.b\\", "c", ""},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(FileNamePart(c.path), c.name);
    EXPECT_EQ(Extension(c.path), c.extension);
  }
  EXPECT_EQ(ChangeExtKeepCase("C:\\LOG\\0612.LOG", ".txt"), "C:\\LOG\\0612.TXT");
  EXPECT_EQ(ChangeExtKeepCase("C:\\log.d\\memo", ".txt"), "C:\\log.d\\memo.TXT");
}

TEST(WindowsPaths, ExpandLongNameIsTheSystemsSearch) {
  TempDir dir;
  dir.Write("Report-2024-December.log", "");
  const std::string folder = dir.path() + "\\";
  // Letter case doesn't count; the stored name's case comes back.
  EXPECT_EQ(ExpandLongName(folder + "report-2024-DECEMBER.LOG"), folder + "Report-2024-December.log");
  EXPECT_EQ(ExpandLongName(folder + "*.LOG"), folder + "Report-2024-December.log");
  EXPECT_EQ(ExpandLongName(folder + "*.none"), folder + "*.none");

  // A short alias becomes the long name.
  wchar_t shortPath[MAX_PATH];
  const std::wstring longPath = win::WidePath(folder + "Report-2024-December.log");
  DWORD n = ::GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::string shortName(FileNamePart(win::ToUtf8(std::wstring_view(shortPath, n))));
  ASSERT_NE(shortName, "Report-2024-December.log");
  EXPECT_EQ(ExpandLongName(folder + shortName), folder + "Report-2024-December.log");
}

class CancellingPrompt : public NewMessagePrompt {
 public:
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override { return std::nullopt; }
};

class NoChooser : public OpenFileChooser {
 public:
  std::optional<std::string> ChooseInputFile(const std::string&) override { return std::nullopt; }
};

// What a run settles before its converter, which fails here on inputs that
// don't exist.
struct Started {
  std::string input, output, error;
};

Started Start(const Settings& settings, const std::string& input, MemoryStatusList& status) {
  SessionState session;
  session.InputFileName = input;
  CancellingPrompt prompt;
  TAutoSjisConv sjisConv;
  NoChooser chooser;
  Started started;
  try {
    RunConversion(session, RunServices{settings, status, prompt, sjisConv}, chooser);
  } catch (const AppError& e) {
    started.error = e.what();
  }
  started.input = session.InputFileName;
  started.output = session.OutputFileName;
  return started;
}

Started Start(const Settings& settings, const std::string& input) {
  MemoryStatusList status;
  return Start(settings, input, status);
}

TEST(WindowsPaths, TheRunJoinsWithBackslashes) {
  Settings settings;
  settings.ImpDir = "D:\\imp\\";  // exactly one "\" between folder and name
  EXPECT_EQ(Start(settings, "C:\\log\\a.log").output, "D:\\imp\\a.txt");
  settings.UpDir = "E:/up/";
  EXPECT_EQ(Start(settings, "C:\\x\\memo.doc").output, "E:/up\\memo.txt");

  settings.DatulaDir = "Z:\\no\\such\\account";
  Started mailbox = Start(settings, "");
  EXPECT_EQ(mailbox.input, "Z:\\no\\such\\account\\sent.mbx");
  EXPECT_EQ(mailbox.output, "E:/up\\sent.txt");
  EXPECT_EQ(mailbox.error, sjis::kErrFileNotFound);
  settings.RWdraft = true;
  settings.RWoutbox = false;
  settings.DatulaDir = "";
  EXPECT_EQ(Start(settings, "").input, "\\draft.mbx");
}

TEST(WindowsPaths, StatusLinesShowNamesInShiftJis) {
  TempDir dir;
  Settings settings;
  // "あ" has a Shift_JIS form; Hangul has none and shows as "?".
  const std::string input = dir.path() + "\\\xe3\x81\x82\xed\x95\x9c.log";
  MemoryStatusList status;
  EXPECT_EQ(Start(settings, input, status).error, sjis::kErrFileNotFound);
  ASSERT_GE(status.lines().size(), 1u);
  EXPECT_EQ(status.lines()[0], std::string(sjis::kStatusInput) + Utf8ToSjis(dir.path()) + "\\\x82\xa0?.log");
}

}  // namespace
}  // namespace lw
