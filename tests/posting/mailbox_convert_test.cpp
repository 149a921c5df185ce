// Posting from the mailbox end to end: a mailbox and its index in a scratch
// folder, the upload file and the rewritten index compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "posting/convert_mailbox.h"
#include "run/errors.h"
#include "tests/posting/posting_fixture.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using namespace std::string_literals;
using testing::Line;
using testing::PostingRun;

// Stored appends it to every message, and the body ends three bytes before the size the index
// gives, so these bytes never reach an upload.
constexpr std::string_view kTrailer = "END";  // the three bytes that are not the message's

// An index line: the fields the converter reads, and recognisable text in the
// ones it must leave alone.
std::string IndexLine(std::string_view flags, std::string_view block, std::string_view subject,
                      std::string_view reply, std::string_view size) {
  // Sixteen tab-separated fields: flags first, block second, subject fifth, reply target ninth and
  // size fifteenth. The fN placeholders let the index comparisons show that every other field came
  // through unchanged.
  return std::string(flags) + "\t" + std::string(block) + "\tf3\tf4\t" + std::string(subject) + "\tf6\tf7\tf8\t" +
         std::string(reply) + "\tf10\tf11\tf12\tf13\tf14\t" + std::string(size) + "\tf16";
}

// A stored message: header, blank line, body and the three trailing bytes.
std::string Stored(std::string_view body) {
  // The Subject header here is never used: the subject comes from the index line, and only the
  // bytes after the first blank line form the body.
  return "From: me@example\r\nSubject: ignored\r\n\r\n" + std::string(body) + std::string(kTrailer);
}

// Places stored messages at 512-byte blocks; the gaps hold filler that must
// never reach a body.
class MailboxBuilder {
 public:
  // Pads with '#' up to block * 512, so block 3 lands at byte 1536. It then returns the stored
  // length as the decimal size an index line carries.
  std::string Put(long long block, std::string_view stored) {
    std::size_t offset = static_cast<std::size_t>(block) * 512;
    EXPECT_GE(offset, bytes_.size()) << "messages overlap";
    bytes_.resize(offset, '#');
    bytes_.append(stored);
    return std::to_string(stored.size());
  }
  // Only grows the mailbox, so filler can follow the last message without moving any block.
  void Pad(std::size_t size) { bytes_.resize(std::max(bytes_.size(), size), '#'); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// One expected upload block in the default layout: header lines, the SUB line, the body with its
// own line ends, then /POST.
std::string Block(std::string_view header, std::string_view subject, std::string_view body) {
  return std::string(header) + "\r\nSUB:" + std::string(subject) + "\r\n" + std::string(body) + "/POST\r\n";
}

// The converter maps this reply target to the header FABC,3 and RE:12.
const std::string kReplyFabc = "<Nifty.fabc.3.12@niftyserve.or.jp>";

class RecordingProgress : public ProgressListener {
 public:
  void Progress(std::uint64_t done, std::uint64_t total) override {
    ++calls;
    lastDone = done;
    lastTotal = total;
  }
  int calls = 0;
  std::uint64_t lastDone = 0, lastTotal = 0;
};

class MailboxConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r.context.inputFile = mailboxPath;
    r.context.outputFile = uploadPath;
  }
  // Both files get the stem sent; the context is given only the mailbox path.
  void WriteFiles(const MailboxBuilder& mailbox, const std::string& index) {
    dir.Write("sent.mbx", mailbox.bytes());
    dir.Write("sent.idx", index);
  }
  // Strips the converting prefix from each such status line, leaving the subjects in the order
  // they were reported; cancelled lines are skipped.
  std::vector<std::string> Converting() const {
    std::vector<std::string> subjects;
    for (const std::string& line : r.status.lines()) {
      if (line.starts_with(sjis::kStatusConverting)) subjects.push_back(line.substr(sjis::kStatusConverting.size()));
    }
    return subjects;
  }

  // Declared first because members are initialised in declaration order and the path members below
  // call dir.Path.
  TempDir dir;
  std::string mailboxPath = dir.Path("sent.mbx");
  std::string indexPath = dir.Path("sent.idx");
  std::string uploadPath = dir.Path("sent.txt");
  PostingRun r;
};

// Flags 0090, 00b0 and 00F1 are converted and rewritten to 0081, 00A1 and 00E1. Flags 0010, 0080
// and 0000, the five-character 0090x and the line starting with 0x1A are left as they are.
TEST_F(MailboxConvertTest, PostsWaitingEntriesInIndexOrderAndMarksOnlyThem) {
  MailboxBuilder mailbox;
  std::string sizeA = mailbox.Put(0, Stored("body A\r\n"));
  std::string sizeD = mailbox.Put(1, Stored("body D\r\n"));
  // Block 3 starts at byte 1536: the byte before it must not be read.
  mailbox.Put(2, "junk ending at 1535");
  // Fills to 1535 bytes; Put(3) then adds the last filler byte, so B begins at 3 * 512 = 1536.
  mailbox.Pad(1535);
  std::string sizeB = mailbox.Put(3, Stored("body B\r\n"));
  std::string sizeC = mailbox.Put(5, Stored("body C\r\n"));
  mailbox.Pad(5 * 512 + 600);  // filler after C's size: never read

  // A's reply field holds two ids and the service one is used. B's differently formed service id
  // gives ABC12345,1 and RE:5. C has none and so asks the prompt. The three D lines share block 1,
  // and C's lone CR stays inside its line.
  const std::vector<std::string> lines = {
      IndexLine("0090", "0", "subject A", "<x@y> " + kReplyFabc, sizeA),
      IndexLine("0010", "1", "sent D", "", sizeD),
      IndexLine("00b0", "3", "subject B", "<Nifty.Patio.abc12345.1.5@niftyserve.or.jp>", sizeB),
      IndexLine("0080", "1", "draft D", "", sizeD),
      IndexLine("0000", "1", "plain D", "", sizeD),
      IndexLine("0090x", "1", "five-char flags", "", sizeD),
      "\x1a\tline that starts with 0x1A",
      IndexLine("00F1", "5", "subject C", "", sizeC) + "\rwith a lone CR",
  };
  std::string index;
  for (const std::string& line : lines) index += line + "\r\n";
  WriteFiles(mailbox, index);
  // One answer, for C, the only waiting entry without a reply target.
  r.prompt.Accept("fxyz", "7");
  RecordingProgress progress;
  // Progress is counted in index bytes: the last call reports done and total both equal to the
  // index length.
  r.context.progress = &progress;

  ConvertMailbox(r.context);

  EXPECT_EQ(dir.Read("sent.txt"), Block("FABC,3\r\nRE:12", "subject A", "body A\r\n") +
                                      Block("ABC12345,1\r\nRE:5", "subject B", "body B\r\n") +
                                      Block("FXYZ,7", "subject C", "body C\r\n"));
  EXPECT_EQ(Converting(), (std::vector<std::string>{"subject A", "subject B", "subject C"}));
  ASSERT_EQ(r.prompt.questions().size(), 1u);
  EXPECT_EQ(r.prompt.questions()[0].subject, "subject C");
  EXPECT_EQ(r.prompt.questions()[0].body, "body C\r\n");

  // Only the converted lines change, and only their four flag characters; every other byte, C's
  // lone CR included, stays.
  std::string marked;
  for (std::string line : lines) {
    if (line.starts_with("0090\t")) line.replace(0, 4, "0081");
    if (line.starts_with("00b0\t")) line.replace(0, 4, "00A1");
    if (line.starts_with("00F1\t")) line.replace(0, 4, "00E1");
    marked += line + "\r\n";
  }
  EXPECT_EQ(dir.Read("sent.idx"), marked);
  EXPECT_EQ(dir.Read("sent.mbx"), mailbox.bytes());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("sent.$$$")));
  EXPECT_GT(progress.calls, 0);
  EXPECT_EQ(progress.lastDone, index.size());
  EXPECT_EQ(progress.lastTotal, index.size());
}

// The size decides where the body stops: three bytes short of size, counted from the message
// start. For size 45, the 38-byte header and blank line leave bytes 38 to 41, that is one and a
// CR. A zero byte also ends the body, and a size past the file is cut at the file's end.
TEST_F(MailboxConvertTest, BodyIsTheStoredTextAfterItsHeader) {
  struct Case {
    const char* name;
    std::string stored;  // placed at block 1
    std::string size;    // empty: the stored bytes' length
    std::string body;
  };
  const std::vector<Case> cases = {
      {"last three bytes dropped", Stored("one\r\ntwo\r\n"), "", "one\r\ntwo\r\n"},
      {"size shorter than stored", Stored("one\r\ntwo\r\n"), "45", "one\r"},
      {"ends at zero byte", Stored("ab\r\n\0zero\r\n"s), "", "ab\r\n"},
      {"blank lines in body kept", Stored("a\r\n\r\nb\r\n"), "", "a\r\n\r\nb\r\n"},
      {"size beyond the file", "H: v\r\n\r\nrest of file\r\nEND", "2147483647", "rest of file\r\n"},
      {"empty body", "H: v\r\n\r\nEND", "", ""},
  };
  // Each case gets its own folder and run, so no upload from an earlier case is appended to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    MailboxBuilder mailbox;
    // Block 0 holds filler, so every message starts at byte 512 and reading from offset zero would
    // show up in the body.
    mailbox.Put(0, "filler at block 0");
    std::string size = mailbox.Put(1, c.stored);
    caseDir.Write("sent.mbx", mailbox.bytes());
    caseDir.Write("sent.idx", IndexLine("0090", "1", "s", kReplyFabc, c.size.empty() ? size : c.size) + "\r\n");
    PostingRun run;
    run.context.inputFile = caseDir.Path("sent.mbx");
    run.context.outputFile = caseDir.Path("sent.txt");
    ConvertMailbox(run.context);
    EXPECT_EQ(caseDir.Read("sent.txt"), Block("FABC,3\r\nRE:12", "s", c.body));
  }
}

// Index subjects are decoded from B and Q encoded words whatever the letter case of the charset
// and the encoding letter, and a Q underscore becomes a space. Bodies labelled EUC, SJIS and JIS
// all come out as the same Shift JIS bytes, and a subject already in Shift JIS passes unchanged.
TEST_F(MailboxConvertTest, SubjectsAreDecodedAndTextsBroughtToShiftJis) {
  const std::string aiSjis = "\x82\xa0\x82\xa2";
  MailboxBuilder mailbox;
  std::string sizeEuc = mailbox.Put(0, Stored("\xa4\xa2\xa4\xa4\r\nEUC\r\n"));
  std::string sizeSjis = mailbox.Put(1, Stored(aiSjis + "\r\nSJIS\r\n"));
  std::string sizeJis = mailbox.Put(2, Stored("\x1b$B$\"$$\x1b(B\r\nJIS\r\n"));
  WriteFiles(mailbox, IndexLine("0090", "0", "=?ISO-2022-JP?B?GyRCJCIkJBsoQg==?=", kReplyFabc, sizeEuc) + "\r\n" +
                          IndexLine("0090", "1", "Re: =?iso-2022-jp?q?a=1B$B$\"$$=1B(B_?=!", kReplyFabc, sizeSjis) +
                          "\r\n" + IndexLine("0090", "2", aiSjis, kReplyFabc, sizeJis) + "\r\n");

  ConvertMailbox(r.context);

  EXPECT_EQ(Converting(), (std::vector<std::string>{aiSjis, "Re: a" + aiSjis + " !", aiSjis}));
  EXPECT_EQ(dir.Read("sent.txt"), Block("FABC,3\r\nRE:12", aiSjis, aiSjis + "\r\nEUC\r\n") +
                                      Block("FABC,3\r\nRE:12", "Re: a" + aiSjis + " !", aiSjis + "\r\nSJIS\r\n") +
                                      Block("FABC,3\r\nRE:12", aiSjis, aiSjis + "\r\nJIS\r\n"));
}

// A cancelled new message is marked like the posted reply, so the second run finds nothing
// waiting: no question, no status line, no upload change.
TEST_F(MailboxConvertTest, CancelledMessageIsMarkedAndASecondRunConvertsNothing) {
  MailboxBuilder mailbox;
  std::string sizeNew = mailbox.Put(0, Stored("new\r\n"));
  std::string sizeReply = mailbox.Put(1, Stored("reply\r\n"));
  WriteFiles(mailbox, IndexLine("0090", "0", "new one", "", sizeNew) + "\r\n" +
                          IndexLine("0090", "1", "reply", kReplyFabc, sizeReply) + "\r\n");
  r.prompt.Cancel();

  ConvertMailbox(r.context);

  const std::string upload = dir.Read("sent.txt");
  EXPECT_EQ(upload, Block("FABC,3\r\nRE:12", "reply", "reply\r\n"));
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{Line(sjis::kStatusConverting, "new one"),
                                                         Line(sjis::kStatusCancelled, "new one"),
                                                         Line(sjis::kStatusConverting, "reply")}));
  const std::string marked = IndexLine("0081", "0", "new one", "", sizeNew) + "\r\n" +
                             IndexLine("0081", "1", "reply", kReplyFabc, sizeReply) + "\r\n";
  EXPECT_EQ(dir.Read("sent.idx"), marked);

  // The next Start derives the mailbox name again.
  r.context.inputFile = mailboxPath;
  ConvertMailbox(r.context);
  EXPECT_EQ(dir.Read("sent.txt"), upload);
  EXPECT_EQ(dir.Read("sent.idx"), marked);
  // Still the first run's single question and three status lines.
  EXPECT_EQ(r.prompt.questions().size(), 1u);
  EXPECT_EQ(r.status.lines().size(), 3u);
}

// Datula may still be writing these: each is reported like a cancelled
// message, counted, and left waiting for a later run.
TEST_F(MailboxConvertTest, EntryWithoutWholeMessageIsReportedNotPostedAndLeftWaiting) {
  // Rejected in turn are no blank line after the header, a size of 2 below the three-byte trailer,
  // a size with trailing text, a block at or past the end, a negative block, and a line cut after
  // its block field.
  MailboxBuilder mailbox;
  std::string sizeNoBlank = mailbox.Put(0, "H: v\r\nno blank line\r\nEND");
  std::string sizeGood = mailbox.Put(1, Stored("good\r\n"));
  // The file is exactly 1024 bytes, so block 2's offset equals the file's length.
  mailbox.Pad(1024);  // block 2 starts right at the end of the file
  // Reply field empty: were any of these posted, the prompt would be asked.
  const std::vector<std::string> lines = {
      IndexLine("0090", "0", "no blank line", "", sizeNoBlank),
      IndexLine("0090", "1", "size two", "", "2"),
      IndexLine("0090", "1", "size not a number", "", "12x"),
      IndexLine("0090", "2", "block at the end", "", "100"),
      IndexLine("0090", "999999", "block far beyond", "", "2147483647"),
      IndexLine("0090", "-1", "negative block", "", "100"),
      "0090\t1",  // no subject, no size
      IndexLine("0090", "1", "good", kReplyFabc, sizeGood),
  };
  std::string index;
  for (const std::string& line : lines) index += line + "\r\n";
  WriteFiles(mailbox, index);

  ConvertMailbox(r.context);

  EXPECT_EQ(dir.Read("sent.txt"), Block("FABC,3\r\nRE:12", "good", "good\r\n"));
  EXPECT_TRUE(r.prompt.questions().empty());
  std::vector<std::string> expected;
  for (const char* subject : {"no blank line", "size two", "size not a number", "block at the end",
                              "block far beyond", "negative block", ""}) {
    expected.push_back(Line(sjis::kStatusConverting, subject));
    expected.push_back(Line(sjis::kStatusCancelled, subject));
  }
  expected.push_back(Line(sjis::kStatusConverting, "good"));
  EXPECT_EQ(r.status.lines(), expected);
  std::string marked;
  // Only the last, good entry changes its flags; the seven unreadable ones keep 0090 and stay
  // waiting.
  for (std::string line : lines) marked += (line == lines.back() ? "0081" + line.substr(4) : line) + "\r\n";
  EXPECT_EQ(dir.Read("sent.idx"), marked);
  // Each unreadable entry is counted once; none counts as unanswered because the prompt was never
  // asked.
  EXPECT_EQ(r.context.undecided.unreadable, 7u);
  EXPECT_EQ(r.context.undecided.unanswered, 0u);
}

// Flags 0010, 0080 and 0001 are not waiting, yet an empty upload is created and the index is
// rewritten: the bare LF and the missing final line end both become CRLF.
TEST_F(MailboxConvertTest, NoWaitingEntryCreatesEmptyUploadAndRewritesLineEnds) {
  MailboxBuilder mailbox;
  mailbox.Put(0, Stored("x\r\n"));
  WriteFiles(mailbox, "0010\ta\n0080\tb\r\n0001\tc");

  ConvertMailbox(r.context);

  EXPECT_TRUE(std::filesystem::exists(uploadPath));
  EXPECT_EQ(dir.Read("sent.txt"), "");
  EXPECT_EQ(dir.Read("sent.idx"), "0010\ta\r\n0080\tb\r\n0001\tc\r\n");
}

TEST_F(MailboxConvertTest, ExistingUploadFileIsAppendedTo) {
  MailboxBuilder mailbox;
  std::string size = mailbox.Put(0, Stored("x\r\n"));
  WriteFiles(mailbox, IndexLine("0090", "0", "s", kReplyFabc, size) + "\r\n");
  dir.Write("sent.txt", "earlier\r\n");

  ConvertMailbox(r.context);

  EXPECT_EQ(dir.Read("sent.txt"), "earlier\r\n" + Block("FABC,3\r\nRE:12", "s", "x\r\n"));
}

// A failure in either pass: the blocks written so far stay, and the index is
// byte for byte what it was.
class MailboxFailureTest : public MailboxConvertTest {
 protected:
  void SetUp() override {
    MailboxConvertTest::SetUp();
    MailboxBuilder mailbox;
    std::string size = mailbox.Put(0, Stored("first\r\n"));
    // All three waiting entries point at block 0. The bare-LF line in the middle would become CRLF
    // on any rewrite, so the byte comparison catches even a marking pass that changed no flag.
    index = IndexLine("0090", "0", "first", kReplyFabc, size) + "\r\n" + "0010\tsent\n" +
            IndexLine("0090", "0", secondSubject, kReplyFabc, size) + "\r\n" +
            IndexLine("0090", "0", "third", kReplyFabc, size) + "\r\n";
    WriteFiles(mailbox, index);
    mailboxBytes = mailbox.bytes();
  }
  void ExpectNothingMarked() {
    EXPECT_EQ(dir.Read("sent.idx"), index);
    EXPECT_EQ(dir.Read("sent.mbx"), mailboxBytes);
  }

  // Read by SetUp, so a subclass must change it before calling MailboxFailureTest::SetUp.
  std::string secondSubject = "second";
  std::string index;
  std::string mailboxBytes;
};

class MailboxBadSubjectTest : public MailboxFailureTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp builds the index, so the second waiting entry carries a Q encoded
    // word with a malformed escape.
    secondSubject = "=?ISO-2022-JP?Q?a=G1?=";
    MailboxFailureTest::SetUp();
  }
};

// A run that fails posts nothing: the blocks it wrote come out again, so the
// retry posts each message once.
TEST_F(MailboxBadSubjectTest, MalformedQEscapeEndsTheRunWithNothingMarkedOrPosted) {
  // An upload from before the run, which must survive while the block already written for the
  // first message is taken out again.
  dir.Write("sent.txt", "an earlier upload\r\n");
  try {
    ConvertMailbox(r.context);
    ADD_FAILURE() << "the run went through";
  } catch (const NotNumberOrDateError& e) {
    EXPECT_EQ(e.what(), FormatMessage(sjis::kErrNotInteger, "$G1"));
  }
  EXPECT_EQ(dir.Read("sent.txt"), "an earlier upload\r\n");
  // No journal file is left beside the upload once the run has taken its blocks out.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("sent.txt-journal")));
  ExpectNothingMarked();
}

TEST_F(MailboxFailureTest, MarkingPassThatCannotCreateItsTemporaryLeavesTheIndex) {
  // A mailbox whose name leaves no room for the temporary index's unique
  // ending: the marking pass fails after the conversion pass has completed.
  const std::string stem(251, 'm');
  // A 251-byte stem plus the four-byte extension makes a 255-byte name, leaving the temporary
  // index no room for a longer one.
  std::filesystem::rename(dir.Path("sent.mbx"), dir.Path(stem + ".mbx"));
  std::filesystem::rename(dir.Path("sent.idx"), dir.Path(stem + ".idx"));
  // Links under the old names keep dir.Read and ExpectNothingMarked reading the renamed files.
  std::filesystem::create_symlink(stem + ".mbx", dir.Path("sent.mbx"));
  std::filesystem::create_symlink(stem + ".idx", dir.Path("sent.idx"));
  r.context.inputFile = dir.Path(stem + ".mbx");
  EXPECT_THROW(ConvertMailbox(r.context), FileError);
  // The blocks and the marks commit together: neither happened.
  EXPECT_EQ(dir.Read("sent.txt"), "");
  ExpectNothingMarked();
}

// Opening the upload fails before any message is converted, so no status line appears and the
// index stays as it was.
TEST_F(MailboxFailureTest, UploadThatCannotBeOpenedMarksNothing) {
  r.context.outputFile = dir.Path("no such folder/sent.txt");
  EXPECT_THROW(ConvertMailbox(r.context), FileError);
  ExpectNothingMarked();
  EXPECT_TRUE(r.status.lines().empty());
}

TEST_F(MailboxFailureTest, MissingMailboxOrIndexFailsBeforeTheUploadIsTouched) {
  // Each file is moved aside, checked and moved back, so the second pass starts with the first
  // file restored.
  for (const char* missing : {"sent.mbx", "sent.idx"}) {
    SCOPED_TRACE(missing);
    const std::string moved = dir.Path(std::string(missing) + ".away");
    std::filesystem::rename(dir.Path(missing), moved);
    EXPECT_THROW(ConvertMailbox(r.context), FileError);
    EXPECT_FALSE(std::filesystem::exists(uploadPath));
    std::filesystem::rename(moved, dir.Path(missing));
  }
  ExpectNothingMarked();
}

}  // namespace
}  // namespace lw
