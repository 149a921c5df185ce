#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/replace_file.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

std::vector<std::string> ReadAll(const std::string& path, LineRules rules) {
  LineReader reader(path, rules);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  // A read at the end gives the empty line.
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_EQ(line, "");
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  LineRules rules;
  std::vector<std::string> lines;
};

TEST(LineReader, CutsLinesByTheConventions) {
  const std::vector<LineCase> cases = {
      {"crlf", "a\r\nb\r\n", LineRules::Text, {"a", "b"}},
      {"lf only", "a\nb", LineRules::Text, {"a", "b"}},
      {"empty file", "", LineRules::Text, {}},
      {"one empty line", "\r\n", LineRules::Text, {""}},
      {"lone CR dropped", "a\rb\r\nc\r", LineRules::Text, {"ab", "c"}},
      {"0x1A at line start ends", "a\r\n\x1a" "b\r\nc\r\n", LineRules::Text, {"a"}},
      {"0x1A inside a line stays", "a\x1a" "b\r\n", LineRules::Text, {"a\x1a" "b"}},
      {"faithful keeps 0x1A", "a\r\n\x1a" "b\r\n", LineRules::Faithful, {"a", "\x1a" "b"}},
      {"faithful keeps lone CR", "a\rb\r\nc\r", LineRules::Faithful, {"a\rb", "c"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string path = dir.Write("in.txt", c.bytes);
    EXPECT_EQ(ReadAll(path, c.rules), c.lines) << c.name;
  }
}

// Lines of 16 bytes end exactly where each megabyte buffer ends, so asking
// for the end after such a line reads the next part of the file while the
// caller still holds a view of the line.
TEST(LineReader, LastViewSurvivesTheLookAheadForTheEnd) {
  TempDir dir;
  std::string bytes;
  constexpr int kLines = 3 * 65536 + 5;
  char line[17];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "%014d\r\n", i);
    bytes.append(line);
  }
  const std::string path = dir.Write("lines.txt", bytes);
  for (LineRules rules : {LineRules::Text, LineRules::Faithful}) {
    LineReader reader(path, rules);
    std::string_view view;
    int count = 0;
    while (reader.ReadLine(view)) {
      const bool atEnd = reader.AtEnd();
      std::snprintf(line, sizeof line, "%014d", count);
      ASSERT_EQ(view, std::string_view(line)) << "line " << count;
      ++count;
      ASSERT_EQ(atEnd, count == kLines);
    }
    EXPECT_EQ(count, kLines);
  }
}

TEST(LineReader, LinesLongerThanTheBuffer) {
  TempDir dir;
  std::string longLine(3 * 1024 * 1024 + 17, 'x');
  longLine[1024 * 1024] = '\r';  // a lone CR right at a buffer's edge
  std::string path = dir.Write("long.txt", longLine + "\r\nend");
  auto lines = ReadAll(path, LineRules::Text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), longLine.size() - 1);
  EXPECT_EQ(lines[1], "end");
}

// Lines taken as a raw run must be exactly the lines that ReadLine would
// have given, each of them plain, ending in CR LF and free of the stop byte,
// over a file that crosses the buffer's edge many times with every kind of
// line end.
bool NoLetterX(std::string_view line) { return line.empty() || line[0] != 'X'; }

TEST(LineReader, RawRunsAreTheLinesReadLineGives) {
  std::mt19937 rng(20240614);
  std::string bytes;
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r\r\n"};
  while (bytes.size() < 3 * 1024 * 1024 + 300) {
    std::string line(rng() % (rng() % 8 == 0 ? 400 : 70), 'a');
    for (char& c : line) c = "abcdef \x82\xa0"[rng() % 9];
    if (rng() % 10 == 0 && !line.empty()) line[0] = 'X';
    if (rng() % 30 == 0 && !line.empty()) line[rng() % line.size()] = '\xA1';  // the stop byte
    if (rng() % 50 == 0 && !line.empty()) line[rng() % line.size()] = '\r';    // a lone CR
    bytes += line + ends[rng() % ends.size()];
  }
  bytes += "last line without an end";
  TempDir dir;
  const std::string path = dir.Write("runs.txt", bytes);
  const std::vector<std::string> expected = ReadAll(path, LineRules::Text);

  LineReader reader(path, LineRules::Text);
  std::vector<std::string> lines;
  std::string_view line;
  std::size_t runLines = 0;
  while (reader.ReadLine(line)) {
    lines.emplace_back(line);
    std::string_view run = reader.ReadRawLines('\xA1', NoLetterX);
    while (!run.empty()) {
      const std::size_t end = run.find("\r\n");
      ASSERT_NE(end, std::string_view::npos);
      const std::string_view raw = run.substr(0, end);
      EXPECT_TRUE(NoLetterX(raw));
      EXPECT_EQ(raw.find_first_of("\r\xA1"), std::string_view::npos);
      lines.emplace_back(raw);
      run.remove_prefix(end + 2);
      ++runLines;
    }
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(reader.BytesConsumed(), bytes.size());
  EXPECT_GT(runLines, expected.size() / 2);
}

TEST(LineReader, MissingFileIsFileNotFound) {
  try {
    LineReader reader("/nonexistent/file.log");
    FAIL() << "opened a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.systemError(), ENOENT);
  }
}

TEST(OutputFile, AppendsAndNeverTruncates) {
  TempDir dir;
  std::string path = dir.Write("out.txt", "old\r\n");
  {
    OutputFile out(path, OpenMode::Append);
    out.WriteLine("new");
    out.Close();
  }
  EXPECT_EQ(dir.Read("out.txt"), "old\r\nnew\r\n");
}

TEST(OutputFile, FullDiskIsReported) {
  OutputFile out("/dev/full", OpenMode::Append);
  out.Write(std::string(10, 'x'));
  try {
    out.Close();
    FAIL() << "a write to a full disk succeeded";
  } catch (const FileError& e) {
    EXPECT_EQ(e.systemError(), ENOSPC);
  }
}

TEST(ReplaceFileAtomically, FailureLeavesTargetAlone) {
  TempDir dir;
  std::string target = dir.Write("index.idx", "original\r\n");
  EXPECT_THROW(ReplaceFileAtomically(target, dir.Path("index.$$$"),
                                     [](OutputFile& out) {
                                       out.WriteLine("half");
                                       ThrowFileError(EIO);
                                     }),
               FileError);
  EXPECT_EQ(dir.Read("index.idx"), "original\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary left behind";
  ReplaceFileAtomically(target, dir.Path("index.$$$"), [](OutputFile& out) { out.WriteLine("new"); });
  EXPECT_EQ(dir.Read("index.idx"), "new\r\n");
}

// A write that fails part-way leaves the file ending at the last boundary
// mark that reached it whole. The child process runs under a file-size limit
// (with SIGXFSZ ignored, so the limit arrives as EFBIG) and reports what it
// saw through its exit status.
TEST(OutputFile, FailedWriteCutsBackToTheLastWholeUnit) {
  struct Case {
    const char* name;
    std::string existing;
    std::vector<std::string> units;
    rlim_t limit;
    std::string expected;
  };
  const std::string big(3 << 20, 'b');  // larger than the writer's buffer
  const std::vector<Case> cases = {
      {"limit inside the third unit", "old\n", {"unit one\n", "unit two\n", "unit three\n"}, 30,
       "old\nunit one\nunit two\n"},
      {"limit inside the first unit", "old\n", {"unit one\n", "unit two\n"}, 8, "old\n"},
      {"limit right at a boundary", "", {"1234\n", "5678\n", "9\n"}, 10, "1234\n5678\n"},
      {"a unit larger than the buffer", "old\n", {"small\n", big, "tail\n"}, 1 << 20, "old\nsmall\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("out.txt", c.existing);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl {c.limit, c.limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      int code = 1;
      try {
        OutputFile out(path, OpenMode::Append);
        for (const std::string& unit : c.units) {
          out.MarkBoundary();
          out.Write(unit);
        }
        out.Close();
      } catch (const FileError& e) {
        code = e.systemError() == EFBIG ? 0 : 2;
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error";
    const std::string after = dir.Read("out.txt");
    EXPECT_EQ(after.size(), c.expected.size());
    EXPECT_TRUE(after == c.expected) << after.substr(0, 80);
  }
}

}  // namespace
}  // namespace lw
