// The output file written on a thread of its own: what a large output looks
// like on the file, whole, and after a write that failed on that thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>

#include "platform/file_error.h"
#include "platform/output_file.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// Pieces of every size, from a byte to more than a buffer, with marks and
// flushes in between, come out in order and whole.
TEST(OutputFileThreaded, WritesEveryPieceInOrder) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "kept\n");
  std::string expected = "kept\n";
  std::mt19937 random(7);
  {
    OutputFile out(path, OpenMode::Append);
    for (int piece = 0; piece < 400; ++piece) {
      const std::size_t size = piece % 97 == 0 ? (3u << 19) + random() % 1000 : random() % 40000;
      std::string bytes(size, static_cast<char>('a' + piece % 26));
      if (piece % 5 == 0) out.MarkBoundary();
      if (piece % 7 == 0) {
        out.WriteLine(bytes);
        bytes += "\r\n";
      } else {
        out.Write(bytes);
      }
      if (piece % 151 == 0) out.Flush();
      expected += bytes;
    }
    out.Close();
  }
  const std::string written = dir.Read("out.txt");
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

// A file-size limit met while a full buffer is written on the writing
// thread: the writer hears of it at a later call, and the file ends after
// the last whole unit that reached it.
TEST(OutputFileThreaded, AFailedWriteOnTheWritingThreadCutsBackToTheLastWholeUnit) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "kept\n");
  constexpr rlim_t kLimit = 3'500'000;  // inside the fourth buffer
  constexpr std::size_t kUnit = 1000;
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 2;  // no failure reached the writer
    try {
      OutputFile out(path, OpenMode::Append);
      const std::string unit = std::string(kUnit - 1, 'x') + "\n";
      for (int i = 0; i < 10000; ++i) {
        out.MarkBoundary();
        out.Write(unit);
      }
      out.Close();
    } catch (const FileError&) {
      code = 0;
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string written = dir.Read("out.txt");
  EXPECT_EQ(written.substr(0, 5), "kept\n");
  EXPECT_LE(written.size(), kLimit);
  EXPECT_GT(written.size(), kLimit - 2 * kUnit);  // every whole unit that fitted is kept
  EXPECT_EQ((written.size() - 5) % kUnit, 0u) << "cut inside a unit";
  EXPECT_EQ(written.find_first_not_of('x', 5), written.find('\n', 5)) << "not the units written";
}

}  // namespace
}  // namespace lw
