/*
 * Tests ConvertLog, which reads the session log named by context.inputFile and appends import-file
 * text to context.outputFile. Each test builds a log with the testlog line builders and writes it
 * into a temporary folder. It then runs the conversion through the ConvertLogTest fixture and
 * checks the appended text, the status lines, progress reports or the thrown error. The fixture
 * takes its settings, context and status members from ConverterRig, and its prompt fails the test
 * if the import ever asks a question.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "logimport/convert_log.h"
#include "platform/code_page.h"
#include "platform/file_access.h"
#include "run/conversion_context.h"
#include "run/errors.h"
#include "run/new_message_prompt.h"
#include "tests/logimport/log_fixture.h"
#include "tests/support/converter_rig.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using namespace testlog;

// Ask records a non-fatal failure and gives no answer, so any question raised during a conversion
// fails the test while the run itself goes on.
class NeverAskedPrompt : public NewMessagePrompt {
 public:
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override {
    ADD_FAILURE() << "the log import never asks";
    return std::nullopt;
  }
};

// Keeps every (done, total) pair in call order so that a test can check afterwards how the reports
// progressed.
class RecordingProgress : public ProgressListener {
 public:
  void Progress(std::uint64_t done, std::uint64_t total) override { calls.emplace_back(done, total); }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
};

// Resumes each search one byte past the previous hit, so overlapping matches count: "aaa" holds
// "aa" twice.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ConvertLogTest : public ::testing::Test, public testing::ConverterRig<NeverAskedPrompt> {
 protected:
  // The expected headers derive from these values: the user ID gives the mail "To:" address, and
  // the domain ends every address and Message-Id.
  ConvertLogTest() {
    settings.MyID = "GHB01234";
    context.mailDomain = "test.example";
    context.inputFile = dir.Path("0612.log");
    context.outputFile = dir.Path("0612.txt");
  }

  // Converts `log` and returns the whole import file.
  std::string Convert(const std::string& log) {
    // The log is rewritten on every call, but the import file is only ever appended to, so
    // repeated calls in one test pile their output up.
    dir.Write("0612.log", log);
    ConvertLog(context);
    return dir.Read("0612.txt");
  }

  // Returns the message of the first Error thrown. With no throw it records a failure and returns
  // empty. Exceptions of other types are not caught and fail the test.
  template <typename Error>
  std::string FailureOf(const std::string& log) {
    try {
      Convert(log);
    } catch (const Error& e) {
      return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  // The status line expected when a room is opened: the converting text followed directly by the
  // room's name.
  std::string Converting(std::string_view room) { return Cat({sjis::kStatusConverting, room}); }

  // Holds both the log and the import file, whose paths the constructor sets.
  TempDir dir;
};

// Shows three ways a body ends: a prompt-mark line, the whole mail menu line and the end of the
// log. Lines after the first two are dropped until the next header. A last line without CR LF is
// still written with one.
TEST_F(ConvertLogTest, RoomAndMailBodiesEndedByPromptMenuAndEndOfLog) {
  const std::string log = Lines({
      "CONNECT 9600",
      Cat({sjis::kPromptMark, "MES 3"}),
      RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"),
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      ForumLine2("98/05/11", "21:34"),
      "body A1",
      "  body A2",
      "",
      ForumLine1(346, 5, "GHD09012", "usagi", "Re: scopes"),
      ForumLine2("98/05/11", "23:02", "00345"),
      "body B1",
      Cat({sjis::kPromptMark, "E"}),
      "dropped after the prompt",
      MailLine1(1, "usagi", "GHD09012", "98/05/11", "19:20"),
      MailLine2("meeting"),
      "mail body",
      sjis::kMailMenu,
      "dropped after the menu",
      MailLine1(2, "hoshi", "GHC05678", "98/05/12", "08:00"),
      MailLine2("second"),
  }) + "last line without its line end";

  // Forum messages take their Received date from the room header (98/05/12 gives Tue, 12 May 1998
  // 00:00:00), mail takes its own date, and the reply word 00345 becomes an In-Reply-To header.
  const std::string expected = Lines({
      "From <GHC05678@test.example> Mon, 11 May 1998 21:34:00 +0900",
      "Recieved: by localhost; Tue, 12 May 1998 00:00:00 +0900",
      "Date: Mon, 11 May 1998 21:34:00 +0900",
      "From: hoshi <GHC05678@test.example>",
      "Subject: scopes",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "Message-Id: <Nifty.FGALAQ.3.345@test.example>",
      "X-Newsgroups: Nifty.FGALAQ.3",
      "X-NewsReader: Logwright Version 1.2b",
      "X-NIFTY-Nntp-Forum: FGALAQ",
      "X-NIFTY-Nntp-Mesname: Beginners",
      "X-NIFTY-Nntp-Number: 3 345",
      "body A1",
      "  body A2",
      "",
      "From <GHD09012@test.example> Mon, 11 May 1998 23:02:00 +0900",
      "Recieved: by localhost; Tue, 12 May 1998 00:00:00 +0900",
      "Date: Mon, 11 May 1998 23:02:00 +0900",
      "From: usagi <GHD09012@test.example>",
      "Subject: Re: scopes",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "Message-Id: <Nifty.FGALAQ.3.346@test.example>",
      "In-Reply-To: <Nifty.FGALAQ.3.345@test.example>",
      "X-Newsgroups: Nifty.FGALAQ.3",
      "X-NewsReader: Logwright Version 1.2b",
      "X-NIFTY-Nntp-Forum: FGALAQ",
      "X-NIFTY-Nntp-Mesname: Beginners",
      "X-NIFTY-Nntp-Number: 3 346",
      "body B1",
      "From <GHD09012@test.example> Mon, 11 May 1998 19:20:00 +0900",
      "Recieved: by localhost; Mon, 11 May 1998 19:20:00 +0900",
      "Date: Mon, 11 May 1998 19:20:00 +0900",
      "From: usagi <GHD09012@test.example>",
      "Subject: meeting",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "X-Mailer: Logwright Version 1.2b",
      "To: GHB01234@test.example",
      "mail body",
      "From <GHC05678@test.example> Tue, 12 May 1998 08:00:00 +0900",
      "Recieved: by localhost; Tue, 12 May 1998 08:00:00 +0900",
      "Date: Tue, 12 May 1998 08:00:00 +0900",
      "From: hoshi <GHC05678@test.example>",
      "Subject: second",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "X-Mailer: Logwright Version 1.2b",
      "To: GHB01234@test.example",
      "last line without its line end",
  });
  EXPECT_EQ(Convert(log), expected);
  // Only opening a room writes a status line; the mail adds none.
  EXPECT_EQ(status.lines(), std::vector<std::string>{Converting("Beginners")});
}

// A room header met inside a body is not copied. The body goes on, and the next forum header takes
// the new room's newsgroup and date.
TEST_F(ConvertLogTest, RoomHeaderInsideABodyOpensTheRoomButKeepsCopying) {
  const std::string out = Convert(Lines({
      RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"),
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      ForumLine2("98/05/11", "21:34"),
      "before",
      RoomHeader("FGALAQ", 5, "Reports", "98/05/13"),
      "still the first message",
      ForumLine1(120, 5, "GHB01234", "north", "meteors"),
      ForumLine2("98/05/13", "01:40"),
      "second body",
  }));
  // The first body runs straight from "before" into "still the first message", and the next
  // block's "From <" follows directly, so nothing stood in for the room line.
  EXPECT_NE(out.find(Lines({"X-NIFTY-Nntp-Number: 3 345", "before", "still the first message"}) + "From <"),
            std::string::npos);
  EXPECT_NE(out.find("Message-Id: <Nifty.FGALAQ.5.120@test.example>"), std::string::npos);
  EXPECT_NE(out.find("Recieved: by localhost; Wed, 13 May 1998 00:00:00 +0900"), std::string::npos);
  EXPECT_EQ(out.find("- FGALAQ"), std::string::npos);  // the room line itself is never copied
  EXPECT_EQ(status.lines(), (std::vector<std::string>{Converting("Beginners"), Converting("Reports")}));
}

// A mail list line whose next line lacks the subject mark is rejected and its body lines are
// dropped. The following forum header still gets the mail-style block (X-Mailer, To) and no
// Message-Id.
TEST_F(ConvertLogTest, RejectedMailHeaderDropsItsBodyAndLeavesAMailSection) {
  const std::string out = Convert(Lines({
      RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"),
      MailLine1(1, "usagi", "GHD09012", "98/05/11", "19:20"),
      "    no subject mark here",
      "dropped body",
      // A forum header with no room header since the mail list is mail.
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      ForumLine2("98/05/11", "21:34"),
      "kept body",
  }));
  // Only the kept forum message produced a Subject line, so the rejected mail wrote no header
  // block.
  EXPECT_EQ(Count(out, "\r\nSubject: "), 1u);
  EXPECT_EQ(out.find("dropped body"), std::string::npos);
  EXPECT_EQ(out.find("no subject mark"), std::string::npos);
  EXPECT_NE(out.find(Lines({"X-Mailer: Logwright Version 1.2b", "To: GHB01234@test.example", "kept body"})),
            std::string::npos);
  EXPECT_EQ(out.find("Message-Id:"), std::string::npos);
  // Mail sets the Received text only when a mail is accepted: the room's stays.
  EXPECT_NE(out.find("Recieved: by localhost; Tue, 12 May 1998 00:00:00 +0900"), std::string::npos);
}

TEST_F(ConvertLogTest, SecondHeaderLineIsNeverALineOfItsOwn) {
  // The line after a forum header is consumed even when it looks like a
  // prompt or another header.
  const std::string out = Convert(Lines({
      RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"),
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      "    98/05/11 21:34",
      "body",
      "x/y header that is rejected: the first word is no number pair",
      "still body",
  }));
  // The body runs on across the x/y line, which is copied as plain text.
  EXPECT_NE(out.find(Lines({"body", "x/y header that is rejected: the first word is no number pair", "still body"})),
            std::string::npos);
}

// A prompt-mark GO PATIO line, the Patio prompt and the full-width-colon answer name the owner.
// RichSubject prefixes each subject with the forum, room number and message number.
TEST_F(ConvertLogTest, PatioOwnerNamesTheForumAndMessagesBeforeARoom) {
  settings.RichSubject = true;
  const std::string out = Convert(Lines({
      Cat({sjis::kPromptMark, "GO PATIO"}),
      sjis::kPatioPrompt,
      Cat({sjis::kFullWidthColon, "GHD09012"}),
      ForumLine1(11, 4, "GHD09012", "usagi", "before the room"),
      ForumLine2("98/05/10", "21:00"),
      "body 11",
      RoomHeader("", 1, kJapaneseRoom, "98/05/10"),
      ForumLine1(12, 4, "GHD09012", "usagi", "opened"),
      ForumLine2("98/05/10", "22:10"),
      "body 12",
      "PATIO(N)>E",
  }));
  // A Patio prompt opens a forum section although no room was named yet.
  EXPECT_NE(out.find(Cat({"X-NIFTY-Nntp-Mesname: ", sjis::kUnknownRoomName, "\r\n"})), std::string::npos);
  // A message read before any room header has an empty newsgroup in its Message-Id.
  EXPECT_NE(out.find("Message-Id: <.11@test.example>"), std::string::npos);
  EXPECT_NE(out.find("Subject: [Patio.GHD09012:1:12] opened"), std::string::npos);
  EXPECT_NE(out.find("Message-Id: <Nifty.Patio.GHD09012.1.12@test.example>"), std::string::npos);
  EXPECT_NE(out.find("X-NIFTY-Nntp-Forum: Patio.GHD09012\r\n"), std::string::npos);
  // The owner answer line is consumed and never reaches a body.
  EXPECT_EQ(out.find("GHD09012\r\nbody"), std::string::npos);  // the owner line is not copied
  // "PATIO(N)>E" counts as a command prompt, so it ends the last body and is not copied.
  EXPECT_TRUE(out.ends_with("body 12\r\n"));
  // The Patio prompt itself writes no status line; only the room does.
  EXPECT_EQ(status.lines(), std::vector<std::string>{Converting(kJapaneseRoom)});
}

// With no room or mail list seen, a message gets the shortest block: empty Received text and no
// Message-Id, X- or mail lines.
TEST_F(ConvertLogTest, MessagesBeforeAnySectionGetThePlainBlock) {
  const std::string out = Convert(Lines({
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      ForumLine2("98/05/11", "21:34"),
      "body",
  }));
  EXPECT_EQ(out, Lines({
                     "From <GHC05678@test.example> Mon, 11 May 1998 21:34:00 +0900",
                     "Recieved: ",
                     "Date: Mon, 11 May 1998 21:34:00 +0900",
                     "From: hoshi <GHC05678@test.example>",
                     "Subject: scopes",
                     "MIME-Version: 1.0",
                     "Content-Type: text/plain; charset=shift_jis",
                     "body",
                 }));
  EXPECT_TRUE(status.lines().empty());
}

// For INET GATE mail, the line right after the subject line is dropped whatever it holds. The
// lines after it are copied into the header block, up to and including the blank line that opens
// the body. No To line is written.
TEST_F(ConvertLogTest, GatewayMailContinuesAfterTheCopiedHeader) {
  const std::string out = Convert(Lines({
      MailLine1(2, "INET GATE", "GHA00000", "98/05/12", "09:15"),
      MailLine2("open house"),
      "----- Internet Header -----",
      "Message-Id: <x@example.jp>",
      "",
      "gateway body",
      sjis::kMailMenu,
      "dropped",
  }));
  EXPECT_TRUE(out.ends_with(Lines({"X-Mailer: Logwright Version 1.2b", "Message-Id: <x@example.jp>", "",
                                   "gateway body"})));
  EXPECT_EQ(out.find("Internet Header"), std::string::npos);

  // A log that ends inside the Internet header ends the copy there.
  const std::string cut = Convert(Lines({
      MailLine1(3, "INET GATE", "GHA00000", "98/05/12", "09:16"),
      MailLine2("cut short"),
      "skipped",
      "X-A: 1",
      "X-B: 2",
  }));
  // When the log ends inside the copied header, an empty line still closes it.
  EXPECT_TRUE(cut.ends_with(Lines({"X-Mailer: Logwright Version 1.2b", "X-A: 1", "X-B: 2", ""}))) << cut;
}

// With DispGraph, each room adds a row of stars, one per accepted message, as a status line after
// its own converting line. Existing status lines are kept in front.
TEST_F(ConvertLogTest, DispGraphShowsARowOfStarsPerRoom) {
  settings.DispGraph = true;
  status.AddStatusLine("earlier line");
  std::vector<std::string> lines = {RoomHeader("FGALAQ", 3, "Beginners", "98/05/12")};
  auto addMessage = [&](int number) {
    lines.push_back(ForumLine1(number, 5, "GHC05678", "hoshi", "subject"));
    lines.push_back(ForumLine2("98/05/11", "21:34"));
    lines.push_back("body");
  };
  for (int i = 1; i <= 5; ++i) addMessage(i);
  lines.push_back(RoomHeader("FGALAQ", 5, "Reports", "98/05/12"));
  addMessage(7);
  addMessage(8);
  lines.push_back(MailLine1(1, "usagi", "GHD09012", "98/05/11", "19:20"));
  lines.push_back(MailLine2("meeting"));
  // Rejected headers count no star.
  lines.push_back(MailLine1(2, "usagi", "GHD09012", "98/05/11", "19:20"));
  lines.push_back("no mark");
  std::string log;
  for (const auto& line : lines) log += line + "\r\n";
  Convert(log);
  // Beginners has messages 1 to 5, giving five stars. Reports has 7, 8 and the accepted mail 1,
  // giving three; the rejected mail 2 adds none.
  EXPECT_EQ(status.lines(), (std::vector<std::string>{"earlier line", Converting("Beginners"), "*****",
                                                      Converting("Reports"), "***"}));

  settings.DispGraph = false;
  // The status list is reset before the second run. That run appends to the import file again, but
  // only the status lines are checked.
  status = MemoryStatusList();
  Convert(log);
  EXPECT_EQ(status.lines(), (std::vector<std::string>{Converting("Beginners"), Converting("Reports")}));
}

// Conversion only appends: earlier text stays in front and each run adds its blocks after it.
TEST_F(ConvertLogTest, ImportFileIsAppendedToAndNeverTruncated) {
  const std::string log = Lines({ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"), ForumLine2("98/05/11", "21:34"),
                                 "body"});
  dir.Write("0612.txt", "earlier import\r\n");
  const std::string once = Convert(log);
  ASSERT_TRUE(once.starts_with("earlier import\r\nFrom <GHC05678@"));
  const std::string block = once.substr(std::string("earlier import\r\n").size());
  // The same log converted twice appends the same block twice.
  EXPECT_EQ(Convert(log), "earlier import\r\n" + block + block);

  // Nothing recognised: an existing file stays as it was, a missing one is
  // created empty.
  const std::string noise = Lines({"ATZ", "OK", Cat({sjis::kPromptMark, "OFF"})});
  // A log with no recognised line leaves an existing file as it was.
  EXPECT_EQ(Convert(noise), "earlier import\r\n" + block + block);
  context.outputFile = dir.Path("new.txt");
  Convert(noise);
  EXPECT_TRUE(FileExists(dir.Path("new.txt")));
  // The same log with a new output path still creates the file, with nothing in it.
  EXPECT_EQ(dir.Read("new.txt"), "");
}

TEST_F(ConvertLogTest, OutsideBytesAreCopiedOrEndTheInputAsTextFilesDo) {
  static const char kBinary[] = "bin\0\x01\xff\x80 \x1a mid";
  // The literal holds a NUL, so its length comes from sizeof less the terminator rather than from
  // a C string length.
  const std::string binary(kBinary, sizeof kBinary - 1);
  const std::string longLine(3 * 1024 * 1024 + 5, '\x88');
  const std::string out = Convert(Lines({
                                      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
                                      ForumLine2("98/05/11", "21:34"),
                                      binary,
                                      longLine,
                                  }) +
                                  "lone\rCR\nLF only\r\n\x1a" "after the end\r\n" +
                                  Lines({ForumLine1(346, 5, "GHC05678", "hoshi", "never"), ForumLine2("98/05/11", "21:34")}));
  // On failure, only the size is printed, not the multi-megabyte output.
  EXPECT_TRUE(out.ends_with(Lines({"Content-Type: text/plain; charset=shift_jis", binary, longLine, "loneCR", "LF only"}))) << out.size();
  EXPECT_EQ(out.find("never"), std::string::npos);
}

// A missing log throws FileError with the not-found message before any output file is created or
// any status line is written.
TEST_F(ConvertLogTest, MissingLogWritesNothing) {
  context.inputFile = dir.Path("missing.log");
  try {
    ConvertLog(context);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), sjis::kErrFileNotFound);
  }
  EXPECT_FALSE(FileExists(context.outputFile));
  EXPECT_TRUE(status.lines().empty());
}

// A run that fails leaves the import file as it found it, so that the retry
// imports every message once.
TEST_F(ConvertLogTest, UnreadableDatesEndTheRunLeavingTheFileAsItWas) {
  // Each case adds one unreadable date after a good first message. The error names the date with a
  // four-digit year (98/02/30 is reported as 1998/02/30). A forum header at the very end of the
  // log reads an empty second line and fails as a non-integer.
  const std::string firstMessage = Lines({
      RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"),
      ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"),
      ForumLine2("98/05/11", "21:34"),
      "body before the failure",
  });
  struct Case {
    std::string rest;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Lines({RoomHeader("FGALAQ", 5, "Reports", "98/02/30")}), FormatMessage(sjis::kErrNotDate, "1998/02/30")},
      {Lines({ForumLine1(346, 5, "GHC05678", "hoshi", "subject"), ForumLine2("98/05/11", "21:61")}),
       FormatMessage(sjis::kErrNotDateTime, "1998/05/11 21:61")},
      {Lines({MailLine1(1, "usagi", "GHD09012", "98/05/11", "9pm"), MailLine2("s")}),
       FormatMessage(sjis::kErrNotDateTime, "1998/05/11 9pm")},
      // A header cut off by the end of the log: its second line reads empty.
      {ForumLine1(346, 5, "GHC05678", "hoshi", "subject"), FormatMessage(sjis::kErrNotInteger, "")},
  };
  for (const auto& c : cases) {
    // Status and import file are reset so that each case starts from the same state.
    status = MemoryStatusList();
    dir.Write("0612.txt", "earlier import\r\n");
    EXPECT_EQ(FailureOf<NotNumberOrDateError>(firstMessage + c.rest), c.message);
    EXPECT_EQ(dir.Read("0612.txt"), "earlier import\r\n") << c.message;
    EXPECT_EQ(status.lines(), std::vector<std::string>{Converting("Beginners")}) << c.message;
  }
}

TEST_F(ConvertLogTest, ImportFileThatCannotBeWritten) {
  // A folder cannot be opened as the import file, so the run ends in FileError with some message.
  context.outputFile = dir.path();  // a folder
  EXPECT_FALSE(FailureOf<FileError>("x\r\n").empty());
}

// Builds a log of over 9 MiB from 1000-byte lines. Progress must come at least three times, never
// go back, and end with done and total both equal to the file's size in bytes.
TEST_F(ConvertLogTest, ReportsProgressUpToTheWholeFile) {
  RecordingProgress progress;
  context.progress = &progress;
  std::string log = Lines({ForumLine1(345, 5, "GHC05678", "hoshi", "scopes"), ForumLine2("98/05/11", "21:34")});
  const std::string bodyLine(1000, 'b');
  while (log.size() < 9u * 1024 * 1024) log += bodyLine + "\r\n";
  Convert(log);
  ASSERT_GE(progress.calls.size(), 3u);
  for (std::size_t i = 1; i < progress.calls.size(); ++i)
    EXPECT_LE(progress.calls[i - 1].first, progress.calls[i].first);
  const std::pair<std::uint64_t, std::uint64_t> whole(log.size(), log.size());
  EXPECT_EQ(progress.calls.back(), whole);
}

}  // namespace
}  // namespace lw
