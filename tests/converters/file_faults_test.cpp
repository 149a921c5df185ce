// Every converter against the file faults of real machines: a missing or
// unreadable input, an output folder that is not there, an output that
// cannot be written, a full disk and too many open files. Each ends with the
// user's file-error text, and no existing file changes beyond what a
// converter may leave written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "encoding/sjis_literals.h"
#include "logimport/convert_log.h"
#include "posting/convert_export_file.h"
#include "posting/convert_mailbox.h"
#include "run/errors.h"
#include "tests/posting/posting_fixture.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

enum class Kind { Log, Export, Mailbox };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Log: return "log";
    case Kind::Export: return "export";
    case Kind::Mailbox: return "mailbox";
  }
  return "?";
}

// A small valid input of each kind; none of them asks the user anything.
std::string LogText() {
  return "- FABC     MES(03):Sample room                    98/05/12 -\r\n"
         "0012/0012 ABC01234  Taro Yamada          A question about things\r\n"
         "    98/05/12 21:34\r\n"
         "Hello.\r\n"
         "\x81\x84\r\n";
}

struct Inputs {
  std::string input;   // InputFileName
  std::string output;  // default OutputFileName
  std::map<std::string, std::string> files;  // name -> content, written first
};

Inputs InputsFor(Kind kind, const TempDir& dir) {
  switch (kind) {
    case Kind::Log:
      return {dir.Path("a.log"), dir.Path("a.txt"), {{"a.log", LogText()}}};
    case Kind::Export:
      return {dir.Path("a.exp"),
              dir.Path("a.txt"),
              {{"a.exp", "Subject: Re: q\r\nIn-Reply-To: <Nifty.FABC.3.12@niftyserve.or.jp>\r\n\r\nThanks.\r\n"}}};
    case Kind::Mailbox: {
      std::string message = "Subject: x\r\n\r\nThanks.\r\n";
      std::string mailbox = message + "\x1a\x00\x00";
      std::string index = "0090\t0\t\t\tRe: q\t\t\t\t<Nifty.FABC.3.12@niftyserve.or.jp>\t\t\t\t\t\t" +
                          std::to_string(mailbox.size()) + "\r\n";
      return {dir.Path("sent.mbx"), dir.Path("sent.txt"), {{"sent.mbx", mailbox}, {"sent.idx", index}}};
    }
  }
  return {};
}

void RunConverter(Kind kind, ConversionContext& context) {
  switch (kind) {
    case Kind::Log: ConvertLog(context); break;
    case Kind::Export: ConvertExportFile(context); break;
    case Kind::Mailbox: ConvertMailbox(context); break;
  }
}

// Runs one converter with the given fault set up by `arrange`, expects the
// error text, and checks that the input files are byte for byte as before.
// `afterwards`, when given, looks at the folder once the run has failed.
void ExpectFault(Kind kind, std::string_view expected, const std::function<void(const TempDir&, Inputs&)>& arrange,
                 const std::function<void(const TempDir&, const Inputs&)>& afterwards = {}) {
  SCOPED_TRACE(KindName(kind));
  TempDir dir;
  Inputs inputs = InputsFor(kind, dir);
  for (const auto& [name, bytes] : inputs.files) dir.Write(name, bytes);
  arrange(dir, inputs);
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.is_regular_file()) before[entry.path().string()] = TempDir::ReadFile(entry.path().string());

  testing::PostingRun run;
  run.context.inputFile = inputs.input;
  run.context.outputFile = inputs.output;
  try {
    RunConverter(kind, run.context);
    ADD_FAILURE() << "the run succeeded";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), std::string(expected));
  }
  for (const auto& [path, bytes] : before) {
    if (path == inputs.output) continue;
    EXPECT_EQ(TempDir::ReadFile(path), bytes) << path << " changed";
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("sent.$$$"))) << "temporary index left behind";
  if (afterwards) afterwards(dir, inputs);
}

constexpr Kind kKinds[] = {Kind::Log, Kind::Export, Kind::Mailbox};

TEST(FileFaults, MissingInputWritesNothing) {
  for (Kind kind : kKinds) {
    ExpectFault(
        kind, sjis::kErrFileNotFound, [&](const TempDir&, Inputs& in) { std::filesystem::remove(in.input); },
        [&](const TempDir& dir, const Inputs& in) {
          // The folder holds what was written before the run, the input
          // apart, and nothing else: no output, no temporary index.
          std::set<std::string> expected;
          for (const auto& [name, bytes] : in.files)
            if (dir.Path(name) != in.input) expected.insert(name);
          std::set<std::string> present;
          for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            present.insert(entry.path().filename().string());
          EXPECT_EQ(present, expected);
        });
  }
}

TEST(FileFaults, MissingInputLeavesNoOutputBehind) {
  for (Kind kind : kKinds) {
    TempDir dir;
    Inputs in = InputsFor(kind, dir);
    testing::PostingRun run;
    run.context.inputFile = in.input;  // never written
    run.context.outputFile = in.output;
    EXPECT_THROW(RunConverter(kind, run.context), FileError) << KindName(kind);
    EXPECT_FALSE(std::filesystem::exists(in.output)) << KindName(kind);
  }
}

TEST(FileFaults, InputThatIsAFolderIsAccessDenied) {
  for (Kind kind : kKinds) {
    ExpectFault(kind, sjis::kErrAccessDenied, [&](const TempDir&, Inputs& in) {
      std::filesystem::remove(in.input);
      std::filesystem::create_directory(in.input);
    });
  }
}

TEST(FileFaults, OutputFolderThatDoesNotExist) {
  for (Kind kind : kKinds) {
    ExpectFault(kind, sjis::kErrFileNotFound,
                [&](const TempDir& dir, Inputs& in) { in.output = dir.Path("missing/out.txt"); });
  }
}

TEST(FileFaults, OutputThatCannotBeWritten) {
  for (Kind kind : kKinds) {
    ExpectFault(kind, sjis::kErrAccessDenied, [&](const TempDir& dir, Inputs& in) {
      in.output = dir.Path("out.txt");
      std::filesystem::create_directory(in.output);
    });
  }
}

TEST(FileFaults, FullDisk) {
  for (Kind kind : kKinds) {
    ExpectFault(kind, sjis::kErrDiskFull, [&](const TempDir& dir, Inputs& in) {
      in.output = dir.Path("full.txt");
      std::filesystem::create_symlink("/dev/full", in.output);
    });
  }
}

// The child process lowers its limit of open files so that the input opens
// and the next file does not; it reports through its exit status.
TEST(FileFaults, TooManyOpenFiles) {
  for (Kind kind : kKinds) {
    TempDir dir;
    Inputs in = InputsFor(kind, dir);
    for (const auto& [name, bytes] : in.files) dir.Write(name, bytes);
    const std::string indexBefore = kind == Kind::Mailbox ? dir.Read("sent.idx") : "";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      testing::PostingRun run;
      run.context.inputFile = in.input;
      run.context.outputFile = in.output;
      int lowest = ::dup(0);
      ::close(lowest);
      // Room for the input (and the mailbox's index) but not the output.
      const rlim_t limit = static_cast<rlim_t>(lowest) + (kind == Kind::Mailbox ? 2 : 1);
      struct rlimit rl {limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &rl);
      int code = 3;
      try {
        RunConverter(kind, run.context);
        code = 1;
      } catch (const FileError& e) {
        code = std::string(e.what()) == sjis::kErrTooManyOpenFiles ? 0 : 2;
      } catch (...) {
        code = 4;
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << KindName(kind);
    EXPECT_EQ(WEXITSTATUS(status), 0) << KindName(kind) << " (1: succeeded, 2: other error text)";
    EXPECT_FALSE(std::filesystem::exists(in.output)) << KindName(kind);
    if (kind == Kind::Mailbox) {
      EXPECT_EQ(dir.Read("sent.idx"), indexBefore);
    }
  }
}

// A failure halfway leaves the import file as the run found it: the retry
// then imports every message once.
TEST(FileFaults, UnreadableDateLeavesTheImportFileAsItWas) {
  TempDir dir;
  std::string bad = LogText() +
                    "0013/0013 ABC01234  Taro Yamada          Second\r\n"
                    "    9x/05/12 21:34\r\n"
                    "never copied\r\n";
  dir.Write("a.log", bad);
  dir.Write("a.txt", "earlier import\r\n");
  testing::PostingRun run;
  run.context.inputFile = dir.Path("a.log");
  run.context.outputFile = dir.Path("a.txt");
  EXPECT_THROW(ConvertLog(run.context), NotNumberOrDateError);
  EXPECT_EQ(dir.Read("a.txt"), "earlier import\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("a.txt-journal")));
}

}  // namespace
}  // namespace lw
