// The pieces of the mailbox index: fields, the waiting test, the flag mark,
// where a stored message lies and what of it is the body, and the marking
// pass on its own.
#include "posting/mailbox_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using namespace std::string_literals;

TEST(NextTabField, WalksFieldsAndEndsAtMinusOne) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // what successive reads from 1 give
    std::vector<long long> positions;  // the position after each read
  };
  const std::vector<Case> cases = {
      {"a\tbc\tdef", {"a", "bc", "def", ""}, {3, 6, -1, -1}},
      {"a\t\tc", {"a", "", "c"}, {3, 4, -1}},
      {"a\t", {"a", "", ""}, {3, -1, -1}},
      {"\tb", {"", "b"}, {2, -1}},
      {"", {"", ""}, {-1, -1}},
      {"only", {"only", ""}, {-1, -1}},
  };
  for (const Case& c : cases) {
    long long position = 1;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      EXPECT_EQ(NextTabField(c.line, position), c.fields[i]) << "line '" << c.line << "' read " << i;
      EXPECT_EQ(position, c.positions[i]) << "line '" << c.line << "' read " << i;
    }
  }
}

TEST(NextTabField, PositionOutsideTheLineGivesEmptyField) {
  for (long long start : {0LL, -1LL, -7LL, 6LL, 100LL}) {
    long long position = start;
    EXPECT_EQ(NextTabField("ab\tcd", position), "") << start;
    EXPECT_EQ(position, -1) << start;
  }
  long long position = 2;  // inside the first field
  EXPECT_EQ(NextTabField("ab\tcd", position), "b");
  EXPECT_EQ(position, 4);
}

TEST(IndexFlags, WaitingAndMarkedFlags) {
  struct Case {
    std::string line;
    bool waiting;
    std::string marked;  // written flags of a waiting entry
  };
  const std::vector<Case> cases = {
      {"0090\t1", true, "0081"},  {"00b0\t1", true, "00A1"}, {"00F1\t1", true, "00E1"},
      {"00f1", true, "00E1"},     {"ffff\t", true, "FFEF"},  {"0091\t", true, "0081"},
      {"0010\t1", false, ""},     {"0080\t1", false, ""},    {"0000\t1", false, ""},
      {"00010\t", false, ""},  // four digits are not read out of a longer field
      {"0090x\t1", false, ""},    {"090\t1", false, ""},     {"009G\t1", false, ""},
      {"+090\t1", false, ""},     {" 090\t1", false, ""},    {"", false, ""},
      {"\t0090", false, ""},
  };
  for (const Case& c : cases) {
    std::optional<unsigned> flags = WaitingFlags(c.line);
    ASSERT_EQ(flags.has_value(), c.waiting) << c.line;
    EXPECT_EQ(ReadWaitingEntry(c.line).has_value(), c.waiting) << c.line;
    if (c.waiting) {
      EXPECT_EQ(FormatIndexFlags(MarkedFlags(*flags)), c.marked) << c.line;
      EXPECT_FALSE(IsWaiting(MarkedFlags(*flags))) << c.line;
    }
  }
}

TEST(ReadWaitingEntry, TakesFieldsTwoFiveNineAndFifteen) {
  const std::string line =
      "0090\t3\tx3\tx4\tSubject here\tx6\tx7\tx8\t<a@b> <c@d>\tx10\tx11\tx12\tx13\tx14\t1234\tx16";
  std::optional<WaitingEntry> entry = ReadWaitingEntry(line);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->flags, 0x90u);
  EXPECT_EQ(entry->block, 3);
  EXPECT_EQ(entry->subject, "Subject here");
  EXPECT_EQ(entry->replyField, "<a@b> <c@d>");
  EXPECT_EQ(entry->size, 1234);
}

TEST(ReadWaitingEntry, DamagedFieldsCountAsZeroOrEmpty) {
  // Non-numeric block and size; missing fields after the subject.
  std::optional<WaitingEntry> entry = ReadWaitingEntry("0090\tx12\t\t\tsub");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->block, 0);
  EXPECT_EQ(entry->subject, "sub");
  EXPECT_EQ(entry->replyField, "");
  EXPECT_EQ(entry->size, 0);

  entry = ReadWaitingEntry("0090");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->block, 0);
  EXPECT_EQ(entry->size, 0);

  // A size beyond 32 bits is no number either.
  entry = ReadWaitingEntry("0090\t99999999999\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t5000000000");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->block, 0);
  EXPECT_EQ(entry->size, 0);
}

TEST(ReplyTarget, FromTheLastAngleBracket) {
  EXPECT_EQ(ReplyTarget("<Nifty.fabc.3.12@x> <Nifty.fxyz.4.5@x>"), "<Nifty.fxyz.4.5@x>");
  EXPECT_EQ(ReplyTarget("Nifty.fabc.3.12@x"), "Nifty.fabc.3.12@x");
  EXPECT_EQ(ReplyTarget("abc<"), "<");
  EXPECT_EQ(ReplyTarget(""), "");
}

TEST(LocateStoredMessage, ClampsToTheFile) {
  struct Case {
    long long block, size;
    std::uint64_t fileSize, offset, count;
  };
  const std::vector<Case> cases = {
      {3, 100, 4096, 1536, 100},       // block 3 is byte 1536
      {3, 100, 1600, 1536, 64},        // the file ends first
      {3, 100, 1536, 1536, 0},         // position at the end
      {9, 100, 1536, 4608, 0},         // position past the end
      {0, 2147483647, 1000, 0, 1000},  // a size in the gigabytes reads what is there
      {2147483647, 10, 1000, 0, 0},    // a block far past the end
      {-1, 100, 4096, 0, 0},
      {2, -5, 4096, 1024, 0},
      {2, 0, 4096, 1024, 0},
  };
  for (const Case& c : cases) {
    StoredRange range = LocateStoredMessage(c.block, c.size, c.fileSize);
    EXPECT_EQ(range.count, c.count) << c.block << " " << c.size << " " << c.fileSize;
    if (c.count > 0) {
      EXPECT_EQ(range.offset, c.offset) << c.block;
    }
  }
}

// Every waiting line of the index as a conversion pass that settled them all
// would hand them over.
DecidedEntries AllWaiting(const std::string& index) {
  DecidedEntries decided;
  LineReader reader(index, LineRules::Faithful);
  std::string_view line;
  for (std::size_t n = 0; reader.ReadLine(line); ++n)
    if (WaitingFlags(line)) decided.Add(n, line);
  return decided;
}

class MarkWaitingEntriesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string index = dir.Path("sent.idx");
  std::string temporary = dir.Path("sent.$$$");
};

TEST_F(MarkWaitingEntriesTest, ChangesOnlyWaitingFlagsAndEndsEveryLineWithCrLf) {
  dir.Write("sent.idx",
            "0090\tx\t\xe9\x81\r\n"       // waiting; bytes above 0x7F kept
            "0010\tnot waiting\n"          // LF only
            "\x1a" "0090\tafter 0x1A\r\n"  // 0x1A starts a line: still data
            "00b0\ta\rlone CR\r\n"         // lone CR kept
            "0090x\tnot four digits\r\n"
            "\r\n"                         // empty line
            "00F1\tlast, no line end");
  MarkWaitingEntries(index, temporary, AllWaiting(index));
  EXPECT_EQ(dir.Read("sent.idx"),
            "0081\tx\t\xe9\x81\r\n"
            "0010\tnot waiting\r\n"
            "\x1a" "0090\tafter 0x1A\r\n"
            "00A1\ta\rlone CR\r\n"
            "0090x\tnot four digits\r\n"
            "\r\n"
            "00E1\tlast, no line end\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary left behind";
}

// A last line that ends in a lone CR keeps it, whether it is marked or not.
TEST_F(MarkWaitingEntriesTest, LastLineEndingInALoneCrKeepsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"0000\ta\r\n0010\tlast\r", "0000\ta\r\n0010\tlast\r\r\n"},
      {"0000\ta\r\n0090\tlast\r", "0000\ta\r\n0081\tlast\r\r\n"},
      {"0090\tonly, two CRs\r\r", "0081\tonly, two CRs\r\r\r\n"},
  };
  for (const auto& [before, after] : cases) {
    dir.Write("sent.idx", before);
    MarkWaitingEntries(index, temporary, AllWaiting(index));
    EXPECT_EQ(dir.Read("sent.idx"), after) << before;
  }
}

TEST_F(MarkWaitingEntriesTest, MarkingTwiceChangesNothingMore) {
  dir.Write("sent.idx", "0090\ta\r\n0000\tb\r\n");
  MarkWaitingEntries(index, temporary, AllWaiting(index));
  const std::string once = dir.Read("sent.idx");
  ASSERT_EQ(once, "0081\ta\r\n0000\tb\r\n");
  MarkWaitingEntries(index, temporary, AllWaiting(index));
  EXPECT_EQ(dir.Read("sent.idx"), once);
}

// Only what the conversion pass settled is marked: an entry it left waiting,
// one Datula rewrote since, and one added since all stay waiting.
TEST_F(MarkWaitingEntriesTest, MarksOnlyTheEntriesThatWereSettled) {
  dir.Write("sent.idx", "0090\tposted\r\n0090\tleft waiting\r\n0090\trewritten\r\n");
  DecidedEntries settled;
  settled.Add(0, "0090\tposted");
  settled.Add(2, "0090\trewritten");
  dir.Write("sent.idx", "0090\tposted\r\n0090\tleft waiting\r\n0090\trewritten later\r\n0090\tnew\r\n");
  MarkWaitingEntries(index, temporary, settled);
  EXPECT_EQ(dir.Read("sent.idx"), "0081\tposted\r\n0090\tleft waiting\r\n0090\trewritten later\r\n0090\tnew\r\n");
}

// A linked index: the file the link names is replaced and keeps its
// permission bits; the link stays a link. A file at the old temporary name
// is not touched.
TEST_F(MarkWaitingEntriesTest, LinkedIndexIsWrittenThroughKeepingItsMode) {
  std::filesystem::create_directory(dir.Path("real"));
  const std::string target = dir.Write("real/box.idx", "0090\ta\r\n");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("real/box.idx", index);
  dir.Write("sent.$$$", "someone else's");
  MarkWaitingEntries(index, temporary, AllWaiting(index));
  EXPECT_TRUE(std::filesystem::is_symlink(index));
  EXPECT_EQ(dir.Read("real/box.idx"), "0081\ta\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("sent.$$$"), "someone else's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("real")), {}), 1);
}

TEST_F(MarkWaitingEntriesTest, MissingIndexFailsAndCreatesNothing) {
  EXPECT_THROW(MarkWaitingEntries(dir.Path("missing.idx"), dir.Path("missing.$$$"), DecidedEntries{}), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.idx")));
}

}  // namespace
}  // namespace lw
