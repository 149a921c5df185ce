// The command line's contract: options, one run per INPUT, status lines on
// standard output, errors and exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/conversion_run.h"
#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "platform/code_page.h"
#include "run/errors.h"
#include "run/new_message_prompt.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using testing::CliResult;
using testing::RunCliRaw;

// Every call gets its own store unless the test names one.
CliResult RunCli(const TempDir& dir, std::vector<std::string> args, const std::string& input = "") {
  // Prepends --registry with dir's registry.reg, so the call reads the TempDir's store instead of
  // the environment's.
  args.insert(args.begin(), {"--registry", dir.Path("registry.reg")});
  return RunCliRaw(dir, args, input);
}

// Converts only the SJIS status mark. The tail, usually a path, is already UTF-8 and is appended
// unchanged.
std::string Utf8(std::string_view sjisMark, std::string_view utf8Tail = {}) {
  return SjisToUtf8(sjisMark) + std::string(utf8Tail);
}

// The three lines every run prints before converting: input, output, start. Tests match them as a
// prefix or as all of stdout when a run fails early.
std::string StartLines(const std::string& input, const std::string& output) {
  return Utf8(sjis::kStatusInput, input) + "\n" + Utf8(sjis::kStatusOutput, output) + "\n" +
         Utf8(sjis::kStatusStart) + "\n";
}

// Copies the repository's sample log into dir under the given name and returns its path.
std::string SampleLog(const TempDir& dir, const std::string& name) {
  return dir.Write(name, TempDir::ReadFile(LOGWRIGHT_SOURCE_DIR "/samples/session.log"));
}

TEST(CliContract, HelpAndVersion) {
  TempDir dir;
  CliResult help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind(..., 0) == 0 is a prefix test: the help text must begin with these two usage lines.
  EXPECT_EQ(help.out.rfind("Usage: logwright-cli [--registry FILE] [--ini FILE] [--account CAPTION]\n"
                           "                     [--set NAME=VALUE]... [INPUT]...\n",
                           0),
            0u);
  CliResult version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "logwright-cli 1.2\n");
}

TEST(CliContract, UsageErrorsExitWithTwoAndConvertNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // Each case must fail at argument parsing: exit 2, nothing on stdout, a message prefixed with
  // the program name, and no in.txt made.
  const std::vector<Case> cases = {
      {"unknown option", {"--bogus", "in.log"}},
      {"unknown setting", {"--set", "NoSuch=1", "in.log"}},
      {"setting without value", {"--set", "MyID", "in.log"}},
      {"option without value", {"in.log", "--set"}},
      {"empty input", {""}},
      {"RWno without input", {"--set", "RWno=1"}},
  };
  TempDir dir;
  SampleLog(dir, "in.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliResult r = RunCli(dir, c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("logwright-cli: "), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("in.txt")));
}

class CancellingPrompt : public NewMessagePrompt {
 public:
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override { return std::nullopt; }
};

class NoChooser : public OpenFileChooser {
 public:
  std::optional<std::string> ChooseInputFile(const std::string&) override { return std::nullopt; }
};

// What the status list holds after the same run in this process, as the CLI
// should print it.
std::string InProcessStatus(const std::string& input, const Settings& settings) {
  SessionState session;
  session.InputFileName = input;
  MemoryStatusList status;
  CancellingPrompt prompt;
  TAutoSjisConv conv;
  NoChooser chooser;
  RunConversion(session, RunServices{settings, status, prompt, conv}, chooser);
  std::string text;
  for (const std::string& line : status.lines()) text += SjisToUtf8(line) + "\n";
  return text;
}

TEST(CliContract, StdoutIsTheFinalStatusListInUtf8) {
  TempDir dir;
  const std::string log = SampleLog(dir, "0612.log");
  Settings settings;
  settings.DispGraph = true;  // the last line grows mark by mark
  const std::string expected = InProcessStatus(log, settings);
  // The in-process run already made 0612.txt. It is kept for comparison and removed, so the CLI
  // must recreate it byte for byte.
  const std::string imported = dir.Read("0612.txt");
  std::filesystem::remove(dir.Path("0612.txt"));

  CliResult r = RunCli(dir, {"--set", "DispGraph=1", log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.out.rfind(StartLines(log, dir.Path("0612.txt")), 0), 0u);
  EXPECT_TRUE(r.out.ends_with(Utf8(sjis::kStatusDone) + "\n"));
  EXPECT_EQ(dir.Read("0612.txt"), imported);
}

TEST(CliContract, EachInputIsOneRunInOrderAndAFailureEndsTheCall) {
  TempDir dir;
  const std::string a = SampleLog(dir, "a.log");
  const std::string b = SampleLog(dir, "b.LOG");
  CliResult r = RunCli(dir, {a, b});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.out.find(Utf8(sjis::kStatusInput, a)), r.out.find(Utf8(sjis::kStatusInput, b)));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("a.txt")));
  // b.LOG gives b.TXT: the output extension follows the input's letter case.
  EXPECT_TRUE(std::filesystem::exists(dir.Path("b.TXT")));

  const std::string missing = dir.Path("missing.log");
  const std::string c = SampleLog(dir, "c.log");
  // The missing input fails first: exit 1, only its start lines, and its error on stderr. c.log is
  // never converted.
  r = RunCli(dir, {missing, c});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, StartLines(missing, dir.Path("missing.txt")));
  EXPECT_EQ(r.err, Utf8(sjis::kErrFileNotFound) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("c.txt")));
}

TEST(CliContract, InputPatternIsExpandedInItsLastComponent) {
  TempDir dir;
  const std::string log = SampleLog(dir, "Session-0612.LOG");
  CliResult r = RunCli(dir, {dir.Path("Session-*.LOG")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The pattern expands to the one match, and the output takes its upper-case extension:
  // Session-0612.TXT.
  EXPECT_EQ(r.out.rfind(StartLines(log, dir.Path("Session-0612.TXT")), 0), 0u);
}

TEST(CliContract, OutputNamingTheInputIsRefused) {
  TempDir dir;
  const std::string original = "Subject: x\r\n\r\nbody\r\n";
  const std::string memo = dir.Write("memo.txt", original);
  // memo.txt's output would be memo.txt itself, so the run stops after the start lines and the
  // file is left unchanged.
  CliResult r = RunCli(dir, {memo});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, StartLines(memo, memo));
  EXPECT_EQ(r.err, SjisToUtf8(FormatMessage(sjis::kErrSameFile, Utf8ToSjis(memo))) + "\n");
  EXPECT_EQ(dir.Read("memo.txt"), original);
}

TEST(CliContract, ImportFormatIsResolvedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string log = SampleLog(dir, "1998.log");
  const std::string memo = dir.Write("memo.doc", "Subject: x\r\n\r\nbody\r\n");

  // A value that names no format: a usage error, even for the posting
  // before it, and no file made.
  CliResult r = RunCli(dir, {"--set", "ImportFormat=Mbox0", memo, log});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("ImportFormat 'Mbox0' is none of Datula, mbox, Maildir"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("memo.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("1998.txt")));

  // After a default run, mbox goes to a file of its own.
  ASSERT_EQ(RunCli(dir, {log}).exitCode, 0);
  const std::string datula = dir.Read("1998.txt");
  // mbox output goes to 1998.mbox and starts with "From "; the earlier Datula file 1998.txt is
  // left as it was.
  r = RunCli(dir, {"--set", "ImportFormat=mbox", log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind(StartLines(log, dir.Path("1998.mbox")), 0), 0u) << r.out;
  EXPECT_EQ(dir.Read("1998.mbox").rfind("From ", 0), 0u);
  EXPECT_EQ(dir.Read("1998.txt"), datula);

  // Made to name the Datula file (an extension of the user's own, whose
  // letter case follows the log's), or the mbox file as another: refused.
  for (const auto& [format, ext, output] : {std::tuple{"mbox", ".TXT", "1998.txt"},
                                            std::tuple{"Maildir", ".mbox", "1998.mbox"},
                                            std::tuple{"Datula", ".mbox", "1998.mbox"}}) {
    SCOPED_TRACE(format);
    const std::string before = dir.Read(output);
    r = RunCli(dir, {"--set", std::string("ImportFormat=") + format, "--set", std::string("ImpExt=") + ext, log});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, StartLines(log, dir.Path(output)));
    EXPECT_EQ(r.err, SjisToUtf8(FormatMessage(sjis::kErrOtherImportFormat, Utf8ToSjis(dir.Path(output)))) + "\n");
    EXPECT_EQ(dir.Read(output), before);
  }
}

TEST(CliContract, StoreIsReadSetOverridesAndNothingIsSaved) {
  TempDir dir;
  const std::string store = dir.Write(
      "store.reg",
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\n\"ImpExt\"=\".imp\"\n"
      "\"ImpDir\"=\"" + dir.Path("imports") + "\"\n\n");
  const std::string log = SampleLog(dir, "s.log");
  std::filesystem::create_directory(dir.Path("imports"));

  CliResult r = RunCliRaw(dir, {"--registry", store, log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path("imports/s.imp")));

  // --set overrides the store for this call only. Names ignore letter case ("impdir"), and an
  // empty ImpDir puts the output beside the input.
  r = RunCliRaw(dir, {"--registry", store, "--set", "ImpExt=.mbox", "--set", "impdir=", log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path("s.mbox")));

  // Without --registry the environment names the store.
  r = RunCliRaw(dir, {log}, "", "LOGWRIGHT_REGISTRY=" + testing::ShellQuote(store));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(Utf8(sjis::kStatusOutput, dir.Path("imports/s.imp"))), std::string::npos) << r.out;

  // No override was written back into the store file.
  EXPECT_EQ(dir.Read("store.reg").find(".mbox"), std::string::npos);
}

TEST(CliContract, AccountChoosesDatulaFolderForOneCall) {
  TempDir dir;
  const std::string datula = "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties";
  const std::string store = dir.Write("store.reg", "REGEDIT4\n\n" + datula + "]\n\"rootPath\"=\"" + dir.Path("acc") +
                                                        "\"\n\n" + datula + "\\u1]\n\"caption\"=\"Work\"\n\n" + datula +
                                                        "\\u2]\n\"caption\"=\"home\"\n\n");
  std::filesystem::create_directories(dir.Path("acc/u2"));
  // Letter case aside, as the properties dialog matches; --set still wins.
  CliResult r = RunCliRaw(dir, {"--registry", store, "--account", "HOME", "--set", "RWdraft=1"});
  EXPECT_EQ(r.exitCode, 1);  // no mailbox in the folder: the file error
  EXPECT_EQ(r.out.rfind(Utf8(sjis::kStatusInput, dir.Path("acc/u2/draft.mbx")), 0), 0u) << r.out;
  EXPECT_EQ(dir.Read("store.reg").find("DatulaDir"), std::string::npos);  // nothing saved

  // An account no caption matches is a usage error: exit 2, with the name quoted in the message.
  r = RunCliRaw(dir, {"--registry", store, "--account", "Play"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("'Play'"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(CliContract, UnreadableStoreFailsAndIsLeftAlone) {
  TempDir dir;
  const std::string bad = "REGEDIT4\n\n[K]\nnonsense\n";
  const std::string store = dir.Write("bad.reg", bad);
  CliResult r = RunCliRaw(dir, {"--registry", store, SampleLog(dir, "x.log")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(store), std::string::npos) << r.err;
  // The error names the store and its 4th line, where "nonsense" stands. The store is not
  // rewritten, and nothing is converted.
  EXPECT_NE(r.err.find(" 4 "), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("bad.reg"), bad);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("x.txt")));
}

TEST(CliContract, IniGivesTheTemplateAndTheMailDomain) {
  TempDir dir;
  const std::string ini = dir.Write("my.ini", "[Options]\nPostFormat=<%Subject%>%n%\nMailDomain=example.test\n");
  const std::string exported =
      dir.Write("e.eml", "Subject: hi\r\nIn-Reply-To: <Nifty.fabc.3.12@niftyserve.or.jp>\r\n\r\ntext\r\n");
  CliResult r = RunCli(dir, {"--ini", ini, exported});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The ini's PostFormat becomes the whole output for an exported mail: the subject "hi" in angle
  // brackets, then CRLF.
  EXPECT_EQ(dir.Read("e.txt"), "<hi>\r\n");

  r = RunCli(dir, {"--ini", ini, SampleLog(dir, "d.log")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string imported = dir.Read("d.txt");
  // The imported text carries the ini's MailDomain and none of niftyserve.or.jp.
  EXPECT_NE(imported.find("@example.test"), std::string::npos);
  EXPECT_EQ(imported.find("niftyserve.or.jp"), std::string::npos);
}

TEST(CliContract, NewMessageAnswersComeFromStandardInput) {
  TempDir dir;
  // The export holds two messages, split by a line of 74 asterisks.
  const std::string exported = dir.Write("n.eml", "Subject: one\r\n\r\nfirst\r\n" + std::string(74, '*') +
                                                      "\r\nSubject: two\r\n\r\nsecond\r\n");
  // Standard input answers one question per line. "fxyz,5" answers the first and is written upper
  // case. The empty line cancels the second, which is reported with its subject "two".
  CliResult r = RunCli(dir, {exported}, "fxyz,5\n\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.Read("n.txt"), "FXYZ,5\r\nSUB:one\r\nfirst\r\n/POST\r\n");
  EXPECT_NE(r.out.find(Utf8(sjis::kStatusCancelled, "two")), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lw
