/*
 * Tests the journal that makes an append to an output file all-or-nothing across crashes.
 * JournaledAppend records the file's length and last bytes before appending. A mailbox run also
 * records an index file's fingerprints before and after its rename. Commit keeps the appended
 * bytes and removes the journal; ending without Commit cuts the bytes back. A later run that finds
 * a leftover journal compares it with the files, following the rules DecideRecovery covers, and
 * reports the outcome in one status line.
 */
#include "platform/append_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "encoding/content_hash.h"
#include "encoding/sjis_literals.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// Pairs the byte count with the content hash, so a change in either is noticed.
ContentFingerprint PrintOf(std::string_view bytes) { return {bytes.size(), ContentHash(bytes)}; }

JournalRecord Record(std::uint64_t length, std::string tail) {
  JournalRecord record;
  record.length = length;
  record.tail = std::move(tail);
  return record;
}

// Adds the commit part: the file whose rename commits the run, and that file's fingerprints before
// and after.
JournalRecord Committing(JournalRecord record, std::string_view before, std::string_view after) {
  record.commit = JournalRecord::Commit{"sent.idx", PrintOf(before), PrintOf(after)};
  return record;
}

// Without a commit part, a matching tail means CutBack whatever was appended, and a shorter file
// or changed tail means TailChanged. A missing record means Unreadable. With a commit part, the
// index fingerprint decides first. If it equals "after", the run committed, even with a changed
// tail. If it equals "before", the tail check decides. Any other fingerprint, or no index, gives
// IndexChanged.
TEST(AppendJournal, RecoveryDecisions) {
  const JournalRecord plain = Record(10, "tail");
  const JournalRecord committing = Committing(plain, "old index", "new index");
  struct Case {
    const char* what;
    std::optional<JournalRecord> journal;
    std::uint64_t size;
    std::string tailNow;
    std::optional<ContentFingerprint> indexNow;
    RecoveryAction expected;
  };
  const Case cases[] = {
      {"appended after the recorded tail", plain, 25, "tail", std::nullopt, RecoveryAction::CutBack},
      {"nothing appended yet", plain, 10, "tail", std::nullopt, RecoveryAction::CutBack},
      {"tail rewritten by someone else", plain, 25, "TAIL", std::nullopt, RecoveryAction::TailChanged},
      {"file shorter than recorded (emptied by its reader)", plain, 4, "", std::nullopt,
       RecoveryAction::TailChanged},
      {"journal cut short", std::nullopt, 25, "", std::nullopt, RecoveryAction::Unreadable},
      {"index renamed: the run committed", committing, 25, "tail", PrintOf("new index"),
       RecoveryAction::KeepCommitted},
      {"committed, tail no longer matching does not matter", committing, 25, "xxxx", PrintOf("new index"),
       RecoveryAction::KeepCommitted},
      {"index not renamed yet", committing, 25, "tail", PrintOf("old index"), RecoveryAction::CutBack},
      {"index not renamed, tail changed", committing, 25, "TAIL", PrintOf("old index"),
       RecoveryAction::TailChanged},
      {"index rewritten by its owner since", committing, 25, "tail", PrintOf("other index"),
       RecoveryAction::IndexChanged},
      {"index gone", committing, 25, "tail", std::nullopt, RecoveryAction::IndexChanged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideRecovery(c.journal, c.size, c.tailNow, c.indexNow), c.expected) << c.what;
  }
}

TEST(AppendJournal, TextRoundTripsAndAPartCutShortDoesNotCount) {
  // The length needs more than 32 bits and the tail holds CR, LF, NUL and a 0xff byte. The commit
  // path holds a blank and a newline. The text form must carry all of these back unchanged.
  const JournalRecord record = Record(123456789012ull, std::string("\r\n\0\xff", 4));
  const JournalRecord::Commit commit{"/home/me/Datula/sent idx\n.idx", PrintOf("a"), PrintOf("bb")};
  const std::string start = FormatJournalStart(record);
  const std::string full = start + FormatJournalCommit(commit);

  const std::optional<JournalRecord> read = ParseJournal(full);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->length, record.length);
  EXPECT_EQ(read->tail, record.tail);
  ASSERT_TRUE(read->commit);
  EXPECT_EQ(read->commit->committingFile, commit.committingFile);
  EXPECT_EQ(read->commit->before, commit.before);
  EXPECT_EQ(read->commit->after, commit.after);

  // Every shorter prefix: the start part whole or nothing; the commit part
  // whole or left out.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    const std::optional<JournalRecord> partial = ParseJournal(std::string_view(full).substr(0, cut));
    if (cut < start.size()) {
      EXPECT_FALSE(partial) << cut;
    } else {
      ASSERT_TRUE(partial) << cut;
      EXPECT_FALSE(partial->commit) << cut;
    }
  }
  // A changed digit is caught by the part's hash.
  std::string altered = start;
  // Changing the first digit of the length to 9 keeps the text well formed, so only the part's own
  // hash can reject it.
  altered[altered.find("length ") + 7] = '9';
  EXPECT_FALSE(ParseJournal(altered));
}

// Each test gets a fresh directory, out.txt as the appended file, and a list that collects status
// lines.
class JournaledAppendTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file = dir.Path("out.txt");
  MemoryStatusList status;
};

TEST_F(JournaledAppendTest, CommitKeepsTheRunAndRemovesTheJournal) {
  dir.Write("out.txt", "old\r\n");
  {
    JournaledAppend append(file, status);
    // The journal exists beside the file from construction, before any byte is written.
    EXPECT_TRUE(std::filesystem::exists(JournalPath(file)));
    append.out().Write("new\r\n");
    append.Commit();
  }
  EXPECT_EQ(dir.Read("out.txt"), "old\r\nnew\r\n");
  EXPECT_FALSE(std::filesystem::exists(JournalPath(file)));
  EXPECT_TRUE(status.lines().empty());
}

TEST_F(JournaledAppendTest, ARunEndingWithoutCommitIsUndone) {
  dir.Write("out.txt", "old\r\n");
  {
    JournaledAppend append(file, status);
    // More than the writer's buffer, so that bytes reach the file first.
    append.out().Write(std::string(3 << 20, 'x'));
    // After the flush some bytes are on disk, so the undo must shorten the file itself, not just
    // drop a buffer.
    append.out().Flush();
  }
  EXPECT_EQ(dir.Read("out.txt"), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(JournalPath(file)));
}

// A journal left by a run that died: the next run decides from the files
// and says what it did in one status line.
TEST_F(JournaledAppendTest, TheNextRunRecoversAnAbandonedJournal) {
  struct Case {
    const char* what;
    std::string fileNow;
    std::string journal;
    std::string expectedFile;
    std::string_view statusPattern;
  };
  const std::string before = "From a\r\nbody\r\n";
  // Records the length of "before" and its last six bytes, "body\r\n", as the tail.
  const std::string journal = FormatJournalStart(Record(before.size(), before.substr(before.size() - 6)));
  // The first case grew past the recorded length with a matching tail, so it is cut back. The
  // second changed bytes within the recorded length, so it is left whole. The third has a journal
  // of only 20 bytes, which cannot be read, so the file is kept. In each case the new run's own
  // append follows.
  const Case cases[] = {
      {"a cut tail is taken off", before + "From b\r\nhal", journal, before, sjis::kStatusRecoveredCutBack},
      {"a file changed since is left alone", "From a\r\nBODY\r\nFrom b\r\n", journal,
       "From a\r\nBODY\r\nFrom b\r\n", sjis::kStatusRecoveredTailChanged},
      {"a journal cut short leaves the file alone", before, journal.substr(0, 20), before,
       sjis::kStatusRecoveredUnreadable},
  };
  for (const Case& c : cases) {
    MemoryStatusList lines;
    dir.Write("out.txt", c.fileNow);
    dir.Write("out.txt-journal", c.journal);
    {
      JournaledAppend append(file, lines);
      append.out().Write("next\r\n");
      append.Commit();
    }
    EXPECT_EQ(dir.Read("out.txt"), c.expectedFile + "next\r\n") << c.what;
    ASSERT_EQ(lines.lines().size(), 1u) << c.what;
    EXPECT_EQ(lines.lines()[0], FormatMessage(c.statusPattern, file)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(JournalPath(file))) << c.what;
  }
}

// The journal of a run still going on is not an abandoned one: a second run
// waits for the first to end and then finds no journal to recover.
TEST_F(JournaledAppendTest, ALiveRunsJournalIsNeverTouched) {
  // The first run stays open on the heap until reset, while the second runs on its own thread.
  auto first = std::make_unique<JournaledAppend>(file, status);
  first->out().Write("first\r\n");
  MemoryStatusList secondStatus;
  std::future<void> second = std::async(std::launch::async, [&] {
    JournaledAppend append(file, secondStatus);
    append.out().Write("second\r\n");
    append.Commit();
  });
  // The second run must still be blocked after 300 ms. Had it treated the live journal as
  // abandoned, it would have cut the first run's bytes.
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the second run did not wait for the first";
  first->Commit();
  first.reset();
  second.get();
  // Both appends survive in order. The second run reports nothing, because the first removed its
  // journal on commit.
  EXPECT_EQ(dir.Read("out.txt"), "first\r\nsecond\r\n");
  EXPECT_TRUE(secondStatus.lines().empty());
}

// For a mailbox, the index rename is the commit point. If the index still holds the "before"
// content, the posted bytes are cut back; if it holds the "after" content, they are kept. The
// recovering run then commits with nothing written.
TEST_F(JournaledAppendTest, MailboxCommitIsTheIndexRename) {
  const std::string index = dir.Path("sent.idx");
  const std::string base = "blocks\r\n";
  for (bool renamed : {false, true}) {
    MemoryStatusList lines;
    dir.Write("sent.idx", "old index\r\n");
    dir.Write("out.txt", base);
    {
      // A run that prepared its commit and died right before or after the
      // rename (the journal is kept by leaving the object unfinished).
      std::string journal = FormatJournalStart(Record(base.size(), base)) +
                            FormatJournalCommit({index, PrintOf("old index\r\n"), PrintOf("new index\r\n")});
      dir.Write("out.txt", base + "posted\r\n");
      if (renamed) dir.Write("sent.idx", "new index\r\n");
      // The journal is written last, once the files are in the state it describes.
      dir.Write("out.txt-journal", journal);
    }
    {
      JournaledAppend append(file, lines);
      append.Commit();
    }
    EXPECT_EQ(dir.Read("out.txt"), renamed ? base + "posted\r\n" : base) << renamed;
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0],
              FormatMessage(renamed ? sjis::kStatusRecoveredKept : sjis::kStatusRecoveredCutBack, file));
  }
}

}  // namespace
}  // namespace lw
