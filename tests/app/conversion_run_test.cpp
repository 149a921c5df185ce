/*
 * Checks the path helpers and then RunConversion, the entry point that settles input, output and
 * mode, writes the first status lines and calls a converter. The RunTest fixture owns the session,
 * settings, an in-memory status list, a prompt that counts its calls and a chooser that records
 * the folder it was opened on. Each test calls Start, which turns an AppError into the `error`
 * string. The test then checks the session fields, the first status lines and the files on disk.
 * Fixture state survives repeated Start calls, so loops reset the status list and the error
 * themselves before checking them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "platform/code_page.h"
#include "platform/path_rules.h"
#include "run/errors.h"
#include "run/new_message_prompt.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// One path with the folder, name and extension each helper is expected to return.
struct PartsCase {
  std::string path, folder, name, extension;
};

// The cases show the folder part runs up to and including the last "/". The extension starts at
// the last dot of the name part alone, so "x." gives "." and "dir/" gives an empty name and
// extension.
TEST(PathRules, FolderNameAndExtension) {
  const std::vector<PartsCase> cases = {
      {"/log/0612.log", "/log/", "0612.log", ".log"},
      {"0612.log", "", "0612.log", ".log"},
      {"a.b/c", "a.b/", "c", ""},  // a dot in the folder is no extension
      {"a/b.tar.gz", "a/", "b.tar.gz", ".gz"},
      {"d:x/y:z.t", "d:x/", "y:z.t", ".t"},  // ":" is an ordinary byte here
      {"dir/", "dir/", "", ""},
      {"x.", "", "x.", "."},
  };
  for (const PartsCase& c : cases) {
    // Labels any failure with the path being checked, since every case shares the same three
    // expectations.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(FileNamePart(c.path), c.name);
    EXPECT_EQ(Extension(c.path), c.extension);
  }
}

struct ExtCase {
  std::string path, extension, expected;
};

// The cases show the rule: the new extension is lower-cased when the old extension holds a
// lower-case letter and upper-cased otherwise. So ".Log" gives "txt", ".LOG", ".123" and no
// extension give "TXT", and an empty new extension just drops the old one.
TEST(PathRules, ChangeExtKeepCaseFollowsTheOldExtension) {
  const std::vector<ExtCase> cases = {
      {"/log/0612.log", ".txt", "/log/0612.txt"},
      {"/LOG/0612.LOG", ".txt", "/LOG/0612.TXT"},
      {"memo", ".txt", "memo.TXT"},  // no extension holds no lower-case letter
      {"a.Log", ".TXT", "a.txt"},
      {"memo.doc", "txt", "memotxt"},  // the new text as it comes, without a "."
      {"a.b/c", ".txt", "a.b/c.TXT"},
      {"n.123", ".Txt", "n.TXT"},
      {"x.log", "", "x"},
  };
  for (const ExtCase& c : cases) {
    SCOPED_TRACE(c.path + " " + c.extension);
    EXPECT_EQ(ChangeExtKeepCase(c.path, c.extension), c.expected);
  }
}

// The cases show that "*" spans any run of characters and "?" spans one character. The three-byte
// UTF-8 character counts as one. When several files match, the first in name order is taken, and
// the folder part is kept byte for byte.
TEST(PathRules, ExpandLongNameMatchesTheLastComponent) {
  TempDir dir;
  dir.Write("Report-2024.LOG", "");
  dir.Write("b.log", "");
  dir.Write("a.log", "");
  dir.Write("[x].txt", "");
  dir.Write("\xe3\x81\x82.dat", "");  // one three-byte character
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(ExpandLongName(folder + "*.LOG"), folder + "Report-2024.LOG");
  // a.log was written after b.log, so creation order does not decide the match.
  EXPECT_EQ(ExpandLongName(folder + "?.log"), folder + "a.log");  // the first in name order
  // The file exists under exactly this name, so it matches however the brackets might be read.
  EXPECT_EQ(ExpandLongName(folder + "[x].txt"), folder + "[x].txt");
  EXPECT_EQ(ExpandLongName(folder + "?.dat"), folder + "\xe3\x81\x82.dat");
  // "*" takes "eport-202" before the literal "4", and the second "*" takes "LOG".
  EXPECT_EQ(ExpandLongName(folder + "R*4.*"), folder + "Report-2024.LOG");
  // Nothing matches: the argument as it came.
  EXPECT_EQ(ExpandLongName(folder + "*.none"), folder + "*.none");
  // A folder that does not exist also gives the argument back unchanged.
  EXPECT_EQ(ExpandLongName(folder + "missing/b.log"), folder + "missing/b.log");
  // The folder part is never touched, even when written oddly.
  EXPECT_EQ(ExpandLongName(dir.path() + "//./b*"), dir.path() + "//./b.log");
  // A name that exists as typed is that file, whatever else it matches.
  dir.Write("what!.log", "");
  dir.Write("what?.log", "");
  dir.Write("*.LOG", "");
  EXPECT_EQ(ExpandLongName(folder + "what?.log"), folder + "what?.log");
  EXPECT_EQ(ExpandLongName(folder + "*.LOG"), folder + "*.LOG");
  // Both "what!.log" and "what?.log" match. "!" (0x21) sorts before "?" (0x3F) in byte order, so
  // the name-order rule picks what!.log.
  EXPECT_EQ(ExpandLongName(folder + "wh?t?.log"), folder + "what!.log");
}

// Counts each question and returns the preset `answer`, which is nullopt until a test sets it.
class ScriptedPrompt : public NewMessagePrompt {
 public:
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override {
    ++asked;
    return answer;
  }
  std::optional<NewMessageAnswer> answer;
  int asked = 0;
};

// Records each folder it is opened on. It returns `choice`, which is nullopt by default and so
// acts as a cancel.
class FakeChooser : public OpenFileChooser {
 public:
  std::optional<std::string> ChooseInputFile(const std::string& initialFolder) override {
    folders.push_back(initialFolder);
    return choice;
  }
  std::optional<std::string> choice;
  std::vector<std::string> folders;
};

// Each test gets a fresh fixture, but within one test the same session, settings and status list
// carry over from one Start to the next.
class RunTest : public ::testing::Test {
 protected:
  // Runs once; the converter may fail (most inputs here don't exist), since
  // what is checked is what the run settled before calling it.
  void Start() {
    // `ran` is true only when RunConversion returns a value. Exceptions other than AppError are
    // not caught and fail the test.
    try {
      ran = RunConversion(session, services, chooser).has_value();
    } catch (const AppError& e) {
      error = e.what();
    }
  }
  // Builds the status line expected for an input path: the Shift_JIS prefix literal followed by
  // the path converted from UTF-8. Out does the same for the output path.
  std::string In(std::string_view path) { return std::string(sjis::kStatusInput) + Utf8ToSjis(path); }
  std::string Out(std::string_view path) { return std::string(sjis::kStatusOutput) + Utf8ToSjis(path); }
  std::vector<std::string> Head() const {
    const auto& lines = status.lines();
    // At most the first three lines, fewer when the run added fewer, so a short list compares
    // unequal instead of reading past its end.
    return std::vector<std::string>(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
  }
  void ExpectStarted(const std::string& input, const std::string& output, ConversionMode mode) {
    EXPECT_EQ(session.InputFileName, input);
    EXPECT_EQ(session.OutputFileName, output);
    EXPECT_EQ(session.Mode, mode);
    // Every started run opens with the input line, the output line and the start line, in that
    // order.
    EXPECT_EQ(Head(), (std::vector<std::string>{In(input), Out(output), std::string(sjis::kStatusStart)}));
  }

  TempDir dir;
  SessionState session;
  Settings settings;
  MemoryStatusList status;
  ScriptedPrompt prompt;
  TAutoSjisConv sjisConv;
  FakeChooser chooser;
  // Declared after settings, status, prompt and sjisConv, because members are initialized in
  // declaration order and this one is built from them.
  const RunServices services{settings, status, prompt, sjisConv};
  bool ran = false;
  std::optional<std::string> error;
};

TEST_F(RunTest, LogBesideItsInputTakesTheCaseOfTheOldExtension) {
  session.InputFileName = dir.Path("0612.LOG");
  Start();
  // The default LogExt ".log" matches ".LOG" regardless of case, so this is a log import. The
  // output stays beside the input and takes "TXT" because the old extension has no lower-case
  // letter.
  ExpectStarted(dir.Path("0612.LOG"), dir.Path("0612.TXT"), ConversionMode::LogImport);
  // A named input never opens the chooser.
  EXPECT_TRUE(chooser.folders.empty());
}

TEST_F(RunTest, TargetFolderIsJoinedWithExactlyOneSlash) {
  // One, two or zero trailing slashes on ImpDir all give the same single-slash output path.
  for (std::string folder : {dir.Path("imp"), dir.Path("imp/"), dir.Path("imp//")}) {
    SCOPED_TRACE(folder);
    settings.ImpDir = folder;
    // Set again on each pass because the session carries over from the previous Start.
    session.InputFileName = "/elsewhere/a.log";
    Start();
    EXPECT_EQ(session.OutputFileName, dir.Path("imp/a.txt"));
    EXPECT_EQ(session.Mode, ConversionMode::LogImport);
  }
  // With UpDir set, a non-log input becomes an export posting placed in UpDir. It gets "txt" in
  // lower case because "doc" holds lower-case letters.
  settings.UpDir = dir.Path("up");
  session.InputFileName = "/elsewhere/memo.doc";
  Start();
  EXPECT_EQ(session.OutputFileName, dir.Path("up/memo.txt"));
  EXPECT_EQ(session.Mode, ConversionMode::ExportPosting);
}

struct ModeCase {
  const char* name;
  std::string logExt, upExt, input, output;
  ConversionMode mode;
};

// The mode is LogImport only when the input's extension equals LogExt, as the cases show. The
// match ignores ASCII case, but a missing dot or a mere prefix does not count. The output then
// takes ImpExt for imports and UpExt for postings, cased by the ChangeExtKeepCase rule.
TEST_F(RunTest, ExtensionAgainstLogExtChoosesTheMode) {
  const std::vector<ModeCase> cases = {
      {"same letters other case", ".log", ".txt", "x.Log", "x.txt", ConversionMode::LogImport},
      {"no extension, LogExt empty", "", ".txt", "noext", "noext.TXT", ConversionMode::LogImport},
      {"no extension, LogExt set", ".log", ".up", "noext", "noext.UP", ConversionMode::ExportPosting},
      {"LogExt without dot", "log", ".up", "x.log", "x.up", ConversionMode::ExportPosting},
      {"prefix is not equal", ".lo", ".up", "x.log", "x.up", ConversionMode::ExportPosting},
      {"UpExt without dot", ".log", "txt", "memo.doc", "memotxt", ConversionMode::ExportPosting},
      {"dropped mailbox file", ".log", ".txt", "sent.mbx", "sent.txt", ConversionMode::ExportPosting},
      {"non-ASCII compared exactly", ".\xe3\x83\xad", ".txt", "a.\xe3\x83\xad", "a.TXT", ConversionMode::LogImport},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All three extensions are set on every pass so no case inherits another's settings.
    settings.LogExt = c.logExt;
    settings.ImpExt = ".txt";
    settings.UpExt = c.upExt;
    session.InputFileName = dir.Path(c.input);
    Start();
    EXPECT_EQ(session.OutputFileName, dir.Path(c.output));
    EXPECT_EQ(session.Mode, c.mode);
  }
}

struct MailboxCase {
  const char* name;
  bool outbox, draft;
  std::string mailbox;
};

// With no input, the mailbox is "draft" when RWdraft is on and "sent" otherwise, including when no
// switch is on. It is looked for in DatulaDir.
TEST_F(RunTest, EmptyInputTakesTheMailboxOfTheSettings) {
  const std::vector<MailboxCase> cases = {
      {"outbox", true, false, "sent"},
      {"draft", false, true, "draft"},
      {"none of the three", false, false, "sent"},
  };
  for (const MailboxCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings.RWoutbox = c.outbox;
    settings.RWdraft = c.draft;
    settings.RWno = false;
    settings.DatulaDir = dir.Path("account");
    session.InputFileName.clear();
    // A fresh list so Head sees only this pass's lines.
    status = MemoryStatusList();
    Start();
    // With UpDir empty the upload file lies beside the mailbox.
    ExpectStarted(dir.Path("account/" + c.mailbox + ".mbx"), dir.Path("account/" + c.mailbox + ".txt"),
                  ConversionMode::MailboxPosting);
  }
}

TEST_F(RunTest, EmptyDatulaDirGivesAMailboxAtTheRoot) {
  settings.UpDir = dir.path();  // keep the upload file out of "/"
  Start();
  // An empty DatulaDir puts the mailbox at "/sent.mbx". It does not exist there, so the converter
  // fails with kErrFileNotFound after the three start lines.
  ExpectStarted("/sent.mbx", dir.Path("sent.txt"), ConversionMode::MailboxPosting);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, sjis::kErrFileNotFound);
  // Only a completed mailbox posting forgets the mailbox.
  EXPECT_EQ(session.InputFileName, "/sent.mbx");
}

// With RWno the chooser is opened on LogDir. A cancel returns no value and raises no error, and it
// adds no status line and leaves both session names untouched.
TEST_F(RunTest, RWnoAsksAndACancelLeavesEverythingAlone) {
  settings.RWno = true;
  settings.LogDir = "/logs";
  session.OutputFileName = "kept";
  Start();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(error);
  EXPECT_TRUE(status.lines().empty());
  EXPECT_EQ(session.InputFileName, "");
  EXPECT_EQ(session.OutputFileName, "kept");
  EXPECT_EQ(chooser.folders, std::vector<std::string>{"/logs"});

  // A chosen file is converted by its extension and stays chosen.
  chooser.choice = dir.Path("picked.log");
  // The chosen file's ".log" extension makes this a log import with the output beside it.
  Start();
  ExpectStarted(dir.Path("picked.log"), dir.Path("picked.txt"), ConversionMode::LogImport);
  // RWno is still on, so the chooser is asked again even though the session already holds the
  // earlier choice.
  Start();
  EXPECT_EQ(chooser.folders.size(), 2u);
  EXPECT_EQ(status.lines().size(), 6u);
  EXPECT_EQ(status.lines()[3], In(dir.Path("picked.log")));
}

TEST_F(RunTest, PathsAreShownInShiftJis) {
  session.InputFileName = dir.Path("\xe6\x97\xa5\xe6\x9c\xac.log");  // two kanji in UTF-8
  Start();
  // The whole shown path, the temporary folder included, is converted to Shift_JIS, not just the
  // file name.
  EXPECT_EQ(status.lines()[0], std::string(sjis::kStatusInput) + Utf8ToSjis(dir.path()) + "/\x93\xfa\x96\x7b.log");
}

// Appending to the file being read would eat it: such a run is refused
// before any converter opens a file.
TEST_F(RunTest, OutputNamingTheInputIsRefused) {
  const std::string original = "Subject: x\r\n\r\nbody\r\n";
  dir.Write("memo.txt", original);
  // "alias" is a link to the test folder, so alias/memo.txt is the same file as memo.txt.
  std::filesystem::create_directory_symlink(dir.path(), dir.Path("alias"));

  struct Case {
    const char* name;
    std::string upDir;
    std::string input;
  };
  // With UpDir empty and UpExt ".txt", memo.txt maps to itself. Through the alias it maps to the
  // same file under another text. A missing file is refused on the text alone.
  const std::vector<Case> cases = {
      {"same text", "", dir.Path("memo.txt")},
      {"same file through a link", dir.Path("alias"), dir.Path("memo.txt")},
      {"same text, file missing", "", dir.Path("absent.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.UpDir = c.upDir;
    session.InputFileName = c.input;
    status = MemoryStatusList();
    error.reset();
    Start();
    ASSERT_TRUE(error);
    // The message carries the planned output name in Shift_JIS.
    EXPECT_EQ(*error, FormatMessage(sjis::kErrSameFile, Utf8ToSjis(session.OutputFileName)));
    // Only the three start lines are written: the refusal comes before any converter runs.
    EXPECT_EQ(status.lines().size(), 3u);  // no converter line, no "done"
    EXPECT_EQ(prompt.asked, 0);
  }
  // After all three refusals the input still holds its original bytes.
  EXPECT_EQ(dir.Read("memo.txt"), original);
}

TEST_F(RunTest, UploadNamingTheMailboxOrTheFilesBesideItIsRefused) {
  settings.DatulaDir = dir.Path("account");
  const std::string mailbox = "H\r\n\r\nbody\r\n";
  const std::string index = "0090\t0\t\t\tsubject\t\t\t\t\t\t\t\t\t\t5\r\n";
  dir.Write("account/sent.mbx", mailbox);
  dir.Write("account/sent.idx", index);
  // Setting UpExt to each companion extension makes the upload path equal the mailbox, its index
  // or its ".$$$" file in turn.
  for (const char* extension : {".mbx", ".idx", ".$$$"}) {
    SCOPED_TRACE(extension);
    settings.UpExt = extension;
    session.InputFileName.clear();
    status = MemoryStatusList();
    error.reset();
    Start();
    ASSERT_TRUE(error);
    // The refusal names the clashing path, which is the mailbox folder's "sent" plus the extension
    // under test.
    EXPECT_EQ(*error, FormatMessage(sjis::kErrSameFile, Utf8ToSjis(dir.Path(std::string("account/sent") + extension))));
    EXPECT_EQ(status.lines().size(), 3u);
    EXPECT_EQ(dir.Read("account/sent.idx"), index);
    EXPECT_EQ(dir.Read("account/sent.mbx"), mailbox);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("account/sent.$$$")));
  }
}

TEST_F(RunTest, MailboxThatIsItsOwnIndexIsRefused) {
  // It would be read and replaced as one.
  settings.DatulaDir = dir.Path("account");
  const std::string mailbox = "0090\t0\t\t\tsubject\t\t\t\t\t\t\t\t\t\t5\r\n";
  dir.Write("account/sent.mbx", mailbox);
  // The index is a link to the mailbox, so the run is refused by naming the index. Neither an
  // upload nor a ".$$$" file is created.
  std::filesystem::create_symlink("sent.mbx", dir.Path("account/sent.idx"));
  Start();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, FormatMessage(sjis::kErrSameFile, Utf8ToSjis(dir.Path("account/sent.idx"))));
  EXPECT_EQ(dir.Read("account/sent.mbx"), mailbox);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("account/sent.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("account/sent.$$$")));
}

// One whole run per kind of conversion, with the converters that ship.
TEST_F(RunTest, LogImportRunTwiceAppendsTwice) {
  // LOGWRIGHT_SOURCE_DIR must be defined by the build. The sample log is copied into the temporary
  // folder so the output lands there too.
  const std::string log = dir.Write("session.log", TempDir::ReadFile(LOGWRIGHT_SOURCE_DIR "/samples/session.log"));
  session.InputFileName = log;
  Start();
  ASSERT_FALSE(error) << SjisToUtf8(*error);
  ASSERT_TRUE(ran);
  EXPECT_EQ(status.lines().back(), sjis::kStatusDone);
  const std::string once = dir.Read("session.txt");
  EXPECT_NE(once.find("From "), std::string::npos);
  Start();
  ASSERT_FALSE(error) << SjisToUtf8(*error);
  // A second run appends to the existing output instead of replacing it, so the file holds the
  // first result twice.
  EXPECT_EQ(dir.Read("session.txt"), once + once);
  // A log import keeps its input in the session, unlike a completed mailbox posting.
  EXPECT_EQ(session.InputFileName, log);
}

TEST_F(RunTest, ExportPostingRunWritesTheUploadWithTheTemplate) {
  session.PostFormat = "[%Header%|%Subject%]%n%";
  session.InputFileName = dir.Write("export.eml", "Subject: hi\r\nIn-Reply-To: <Nifty.fabc.3.12@niftyserve.or.jp>\r\n\r\ntext\r\n");
  Start();
  ASSERT_FALSE(error) << SjisToUtf8(*error);
  EXPECT_EQ(status.lines().back(), sjis::kStatusDone);
  // The expected upload shows %Header% expanding to the two lines "FABC,3" and "RE:12", %Subject%
  // to "hi" and %n% to CRLF.
  EXPECT_EQ(dir.Read("export.txt"), "[FABC,3\r\nRE:12|hi]\r\n");
}

TEST_F(RunTest, MailboxPostingRunMarksTheIndexAndForgetsTheInput) {
  settings.DatulaDir = dir.Path("account");
  const std::string message = "H: x\r\n\r\nreply text\r\nEND";
  dir.Write("account/sent.mbx", message);
  // The index entry's last field is built from message.size(), so it spans the whole mailbox text.
  dir.Write("account/sent.idx", "0090\t0\t\t\tsubj\t\t\t\t<Nifty.fabc.3.12@niftyserve.or.jp>\t\t\t\t\t\t" +
                                    std::to_string(message.size()) + "\r\n");
  Start();
  ASSERT_FALSE(error) << SjisToUtf8(*error);
  EXPECT_EQ(status.lines().back(), sjis::kStatusDone);
  EXPECT_EQ(dir.Read("account/sent.txt"), "FABC,3\r\nRE:12\r\nSUB:subj\r\nreply text\r\n/POST\r\n");
  // A completed posting rewrites the first field of the index entry from "0090" to "0081".
  EXPECT_EQ(dir.Read("account/sent.idx").substr(0, 5), "0081\t");
  // A completed mailbox posting clears the session input.
  EXPECT_EQ(session.InputFileName, "");
}

}  // namespace
}  // namespace lw
