/*
 * Unit tests for the log grammar. Recognisers (IsX) decide a line's shape, and parsers fill
 * LogRoom or LogMessage or throw NotNumberOrDateError on unreadable numbers and dates.
 * Table-driven helpers run the line cases and capture error messages. A random search then checks
 * that IsPlainLine never accepts a line that any recogniser accepts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "logimport/log_grammar.h"
#include "run/errors.h"
#include "tests/logimport/log_fixture.h"

namespace lw {
namespace {

using namespace testlog;
using namespace std::string_literals;


// Runs body and returns the NotNumberOrDateError message. With no throw it records a failure and
// returns empty; other exceptions propagate.
template <typename F>
std::string ConversionMessage(F body) {
  try {
    body();
  } catch (const NotNumberOrDateError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no NotNumberOrDateError";
  return {};
}

// One recogniser case: the line and whether it should be accepted.
struct LineCase {
  std::string line;
  bool expected;
};

void ExpectRecogniser(bool (*recogniser)(std::string_view), const std::vector<LineCase>& cases) {
  // The brackets make leading and trailing blanks visible in failure output.
  for (const auto& c : cases) EXPECT_EQ(recogniser(c.line), c.expected) << "[" << c.line << "]";
}

// ------------------------------------------------------------------ Patio

TEST(PatioPrompt, OnlyTheWholeLine) {
  const std::string prompt(sjis::kPatioPrompt);
  // Only an exact match counts: an added blank on either side, a truncated prompt or an empty line
  // is rejected.
  ExpectRecogniser(IsPatioPrompt, {{prompt, true}, {prompt + " ", false}, {" " + prompt, false}, {"", false},
                                   {prompt.substr(0, prompt.size() - 1), false}});
}

// ParsePatioOwner takes the line, the previous owner and the user's own ID. It returns the first
// word after the full-width colon, the own ID for a blank answer, and the previous owner when the
// line has no such colon.
TEST(PatioOwner, TakesTheWholeIdTypedAfterTheColon) {
  const std::string colon(sjis::kFullWidthColon);
  struct Case {
    std::string line;
    std::string owner;
  };
  const std::vector<Case> cases = {
      {colon, "me000001"},                      // Enter alone: the user's own Patio
      {colon + "abc12345", "abc12345"},         // all eight bytes of the ID
      {colon + "abc12345 x", "abc12345"},       // only the first word
      {colon + " GHD09012", "GHD09012"},        // blanks before it are not part of it
      {colon + "   ", "me000001"},              // blanks alone are Enter alone
      {colon + "a", "a"},                       // a one-byte answer is kept too
      {"abc12345", "old00001"},                 // no colon: unchanged
      {"", "old00001"},                         // the end of the log: unchanged
      {":abc12345", "old00001"},                // an ASCII colon is not the prompt's answer
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePatioOwner(c.line, "old00001", "me000001"), c.owner) << c.line;
}

// ------------------------------------------------------------------ rooms

TEST(RoomHeader, Recognition) {
  // As the cases show, a line is taken when it starts with "- ", ends with " -" and holds "MES(",
  // however little else it has.
  ExpectRecogniser(IsRoomHeader, {{RoomHeader("FGALAQ", 3, "Beginners", "98/05/12"), true},
                                  {RoomHeader("", 1, "Chat", "98/05/12"), true},
                                  {"- MES( -", true},
                                  {"- FGALAQ MES03 Beginners 98/05/12 -", false},
                                  {"-FGALAQ MES(03) Beginners 98/05/12 -", false},
                                  {"- FGALAQ MES(03) Beginners 98/05/12 - ", false},
                                  {"- FGALAQ MES(03) Beginners 98/05/12-", false},
                                  {"- -", false},
                                  {"", false}});
}

TEST(RoomHeader, ForumRoom) {
  // The newsgroup is built as Nifty.<forum>.<number>. The whole line is kept as HeaderLine, and
  // the yy/mm/dd date becomes midnight at +0900 with 98 read as 1998.
  const std::string line = RoomHeader("FGALAQ", 3, kJapaneseRoom, "98/05/12");
  const LogRoom room = ParseRoomHeader(line, "GHD09012");
  EXPECT_EQ(room.Forum, "FGALAQ");
  EXPECT_EQ(room.Number, 3);
  EXPECT_EQ(room.Name, kJapaneseRoom);
  EXPECT_EQ(room.Newsgroup, "Nifty.FGALAQ.3");
  EXPECT_EQ(room.HeaderLine, line);
  EXPECT_EQ(FormatMailDate(room.Date), "Tue, 12 May 1998 00:00:00 +0900");
}

TEST(RoomHeader, PatioRoomsAndOddLayouts) {
  struct Case {
    std::string line;
    std::string owner;
    std::string forum;
    int number;
    std::string name;
  };
  // With an empty forum, the forum becomes "Patio." plus the owner, even when the owner is empty.
  const std::vector<Case> cases = {
      {RoomHeader("", 12, "Chat", "98/05/10"), "GHD09012", "Patio.GHD09012", 12, "Chat"},
      // Before any owner line the Patio has no owner yet.
      {RoomHeader("", 1, "Chat", "98/05/10"), "", "Patio.", 1, "Chat"},
      // Two blanks before "MES(": the word that starts with it is the forum.
      {"-  MES(07) Notes                          98/05/10 -", "x", "MES(07)", 7, "Notes"},
      {"- FGALAQ    MES(ab) Notes                 98/05/10 -", "x", "FGALAQ", 0, "Notes"},
      // A name that leaves no room for itself is empty.
      {"- FGALAQ MES(04) 98/05/10 -", "x", "FGALAQ", 4, ""},
  };
  for (const auto& c : cases) {
    const LogRoom room = ParseRoomHeader(c.line, c.owner);
    EXPECT_EQ(room.Forum, c.forum) << c.line;
    EXPECT_EQ(room.Number, c.number) << c.line;
    EXPECT_EQ(room.Name, c.name) << c.line;
    // The newsgroup rule holds for every layout, whatever the forum and number came out as.
    EXPECT_EQ(room.Newsgroup, "Nifty." + c.forum + "." + std::to_string(c.number)) << c.line;
    EXPECT_EQ(FormatMailDate(room.Date), "Sun, 10 May 1998 00:00:00 +0900") << c.line;
  }
}

TEST(RoomHeader, UnreadableDatesEndTheRun) {
  // An impossible day is reported as a bad date; a non-numeric year is reported as a bad integer
  // naming the two-byte piece.
  EXPECT_EQ(ConversionMessage([&] { ParseRoomHeader(RoomHeader("F", 1, "R", "98/02/30"), ""); }),
            FormatMessage(sjis::kErrNotDate, "1998/02/30"));
  EXPECT_EQ(ConversionMessage([&] { ParseRoomHeader(RoomHeader("F", 1, "R", "yy/mm/dd"), ""); }),
            FormatMessage(sjis::kErrNotInteger, "yy"));
  // Shorter than the date field: the date is read from the line's start.
  EXPECT_EQ(ConversionMessage([&] { ParseRoomHeader("- MES( -", ""); }),
            FormatMessage(sjis::kErrNotInteger, "- "));
}

// ------------------------------------------------------------------ forum messages

TEST(ForumHeader, Recognition) {
  // Subject text lies at byte 39 onwards, as the fixture lays it out.
  const std::string tail = " GHC05678 handle                        subject";
  // Both numbers need three to six digits of the same width. Mismatched widths, a leading blank, a
  // non-digit, an extra slash or a line cut off before the subject column are all rejected.
  ExpectRecogniser(IsForumHeader, {
                                      {"0123/0456" + tail, true},
                                      {"001/002" + tail, true},
                                      {"000123/000456" + tail, true},
                                      {ForumLine1(345, 5, "GHC05678", kJapaneseHandle, "xx"), true},
                                      {"123/4567" + tail, false},
                                      {"12/34" + tail, false},
                                      {"0123/04x6" + tail, false},
                                      {"0001234/0001234" + tail, false},
                                      {"0123-0456" + tail, false},
                                      {" 0123/0456" + tail, false},
                                      {"0123/0456/" + tail, false},
                                      {("0123/0456" + tail).substr(0, 39), false},
                                      {"", false},
                                  });
}

TEST(ForumHeader, FieldsOfAReply) {
  // Preset to -1 so that the test shows the parser overwrites the message number.
  LogMessage m;
  m.MessageNumber = -1;
  ASSERT_TRUE(ParseForumHeader(ForumLine1(346, 5, "GHD09012", kJapaneseHandle, "  Re: scopes  "),
                               ForumLine2("98/05/11", "23:02", "00345\x82\xd6"), m));
  EXPECT_EQ(m.MessageNumber, 346);
  EXPECT_EQ(m.ReplyToNumber, 345);
  EXPECT_EQ(m.UserId, "GHD09012");
  EXPECT_EQ(m.AuthorName, kJapaneseHandle);
  EXPECT_EQ(m.Subject, "Re: scopes");
  EXPECT_EQ(FormatMailDate(m.Date), "Mon, 11 May 1998 23:02:00 +0900");
}

TEST(ForumHeader, ReplyNumberAndSubjectEdges) {
  struct Case {
    std::string line2;
    int replyTo;
  };
  // The forum line uses four-digit numbers, so the reply word is read over at most four bytes:
  // 0120abc gives 120. A word that does not start with digits gives 0.
  const std::vector<Case> cases = {
      {ForumLine2("98/05/11", "23:02"), 0},                 // no third word
      {ForumLine2("98/05/11", "23:02", "0120abc"), 120},    // k = 4 bytes of it
      {ForumLine2("98/05/11", "23:02", "01"), 1},           // a shorter word is read whole
      {ForumLine2("98/05/11", "23:02", "ab120"), 0},        // not a number
      {"xxxx98/05/11 23:02 0077", 77},                      // the first four bytes are never read
  };
  for (const auto& c : cases) {
    LogMessage m;
    ASSERT_TRUE(ParseForumHeader(ForumLine1(120, 4, "GHB01234", "north", "s"), c.line2, m)) << c.line2;
    EXPECT_EQ(m.MessageNumber, 120);
    EXPECT_EQ(m.ReplyToNumber, c.replyTo) << c.line2;
  }
  LogMessage m;
  const std::string longSubject(100, 'S');
  ASSERT_TRUE(ParseForumHeader(ForumLine1(1, 3, "ID", "h", longSubject), ForumLine2("98/05/11", "23:02"), m));
  // A 100-byte subject is cut to its first 80 bytes.
  EXPECT_EQ(m.Subject, std::string(80, 'S'));
}

TEST(ForumHeader, RejectionAndDateErrors) {
  LogMessage m;
  // A first line that is not a forum header returns false rather than throwing.
  EXPECT_FALSE(ParseForumHeader("x/y text", "    98/05/11 23:02", m));
  const std::string line1 = ForumLine1(1, 4, "GHB01234", "h", "s");
  // An out-of-range minute is reported with the full date and time, the year widened to four
  // digits.
  EXPECT_EQ(ConversionMessage([&] { ParseForumHeader(line1, "    98/05/11 23:72", m); }),
            FormatMessage(sjis::kErrNotDateTime, "1998/05/11 23:72"));
  // A header cut off by the end of the log: its second line reads empty.
  EXPECT_EQ(ConversionMessage([&] { ParseForumHeader(line1, "", m); }),
            FormatMessage(sjis::kErrNotInteger, ""));
}

// ------------------------------------------------------------------ mail

TEST(MailHeader, Recognition) {
  const std::string good = MailLine1(1, "handle", "GHD09012", "98/05/11", "19:20");
  // A list index of 0 or a non-numeric index is rejected, and the date must be exactly yy/mm/dd.
  // The time may be missing, and a line cut at 46 bytes and padded with blanks is still accepted,
  // but one cut at 38 bytes is not.
  ExpectRecogniser(IsMailHeader, {
                                     {good, true},
                                     {MailLine1(12, "INET GATE", "GHA00000", "98/05/11", "19:20"), true},
                                     {MailLine1(1, "handle", "GHD09012", "98/05/11", ""), true},
                                     {MailLine1(1, "h", "ID", "98/05/11", "").substr(0, 46) + "   ", true},
                                     {MailLine1(0, "handle", "GHD09012", "98/05/11", "19:20"), false},
                                     {"  x handle" + good.substr(10), false},
                                     {MailLine1(1, "handle", "GHD09012", "98-05-11", "19:20"), false},
                                     {MailLine1(1, "handle", "GHD09012", "98/05/1x", "19:20"), false},
                                     {MailLine1(1, "handle", "GHD09012", "98/05/111", "19:20"), false},
                                     {good.substr(0, 38), false},
                                     {"", false},
                                 });
}

TEST(MailHeader, Fields) {
  // Preset so that the test shows which fields mail writes and which it leaves alone.
  LogMessage m;
  m.MessageNumber = 77;
  m.ReplyToNumber = 5;
  ASSERT_TRUE(ParseMailHeader(MailLine1(1, kJapaneseHandle, "GHD09012", "98/05/11", "19:20"),
                              MailLine2("  meeting " + std::string(90, 'x')), m));
  EXPECT_EQ(m.AuthorName, kJapaneseHandle);
  EXPECT_EQ(m.UserId, "GHD09012");
  EXPECT_EQ(FormatMailDate(m.Date), "Mon, 11 May 1998 19:20:00 +0900");
  // The 80 bytes after the mark are two blanks, "meeting ", then 70 x's; trimming the leading
  // blanks gives the expected subject.
  EXPECT_EQ(m.Subject, "meeting " + std::string(70, 'x'));  // 80 bytes from the mark, trimmed
  EXPECT_EQ(m.ReplyToNumber, 0);
  EXPECT_EQ(m.MessageNumber, 77);  // mail leaves the forum's number alone
}

TEST(MailHeader, RejectionAndDateErrors) {
  LogMessage m;
  const std::string line1 = MailLine1(1, "handle", "GHD09012", "98/05/11", "19:20");
  // A second line without the subject mark rejects the header, and so does a negative index.
  EXPECT_FALSE(ParseMailHeader(line1, "    subject without its mark", m));
  EXPECT_FALSE(ParseMailHeader("-3 " + line1.substr(3), MailLine2("s"), m));
  EXPECT_EQ(ConversionMessage([&] {
              // An unreadable time throws even though the line is otherwise a valid mail header.
              ParseMailHeader(MailLine1(1, "h", "GHD09012", "98/05/11", "7pm"), MailLine2("s"), m);
            }),
            FormatMessage(sjis::kErrNotDateTime, "1998/05/11 7pm"));
}

// ------------------------------------------------------------------ prompts

TEST(CommandPrompt, Recognition) {
  const std::string prompt(sjis::kPromptMark);
  const std::string info(sjis::kInformation);
  // As the cases show, the prompt mark must start the line and be followed only by ASCII command
  // text such as "RD 345:". "PATIO(N)>" may take one letter, and the information mark counts
  // anywhere in a line. Matching is case-sensitive.
  ExpectRecogniser(IsCommandPrompt, {
                                        {prompt, true},
                                        {prompt + "MES 12", true},
                                        {prompt + "GO FGALAQ", true},
                                        {prompt + "RD 345:", true},
                                        {"PATIO(N)>", true},
                                        {"PATIO(N)>E", true},
                                        {"text " + info + " text", true},
                                        {info, true},
                                        {prompt + "\x82\xa0", false},   // Japanese after the mark
                                        {prompt + "RD 345-", false},    // punctuation
                                        {" " + prompt, false},
                                        {"PATIO(N)> ?", false},
                                        {"patio(n)>", false},
                                        {"", false},
                                        // "■" (81 A1) found only across a character boundary.
                                        {"\x88\x81" + info.substr(1), false},
                                    });
}

TEST(MailMenu, OnlyTheWholeLine) {
  const std::string menu(sjis::kMailMenu);
  // The menu must be exactly this long, and only the whole line matches.
  ASSERT_EQ(menu.size(), 75u);
  ExpectRecogniser(IsMailMenu, {{menu, true}, {menu + " ", false}, {menu.substr(1), false}, {"", false}});
}

// ------------------------------------------------------------------ plain lines

bool AnyShape(std::string_view line) {
  // True when any recogniser claims the line; used to check that plain lines never overlap a
  // shape.
  return IsPatioPrompt(line) || IsRoomHeader(line) || IsForumHeader(line) || IsMailHeader(line) ||
         IsCommandPrompt(line) || IsMailMenu(line);
}

TEST(PlainLine, NeverALineOfAnyShape) {
  const std::string prompt(sjis::kPromptMark);
  // Every shape, and the first bytes each may begin with.
  for (const std::string& line : {std::string(sjis::kPatioPrompt), std::string(sjis::kMailMenu),
                                 "- FGALAQ    MES(03)  room name                    98/05/12 -"s,
                                 "0123/0456 GHB01234  handle name         subject of the message"s,
                                 "  3 handle name       GHB01234         98/05/12 21:34"s,
                                 "+3 handle name        GHB01234         98/05/12 21:34"s,
                                 "-3 handle name        GHB01234         98/05/12 21:34"s,
                                 prompt + "MES 12", "PATIO(N)>E"s}) {
    // Each sample must belong to some shape; "+3" and "-3" list lines included.
    ASSERT_TRUE(AnyShape(line)) << line;
    EXPECT_FALSE(IsPlainLine(line)) << line;
  }
  // Body text is decided by its first bytes.
  for (const std::string& line : {""s, "text"s, "> quoted"s, "\x82\xa0\x82\xa2"s, "\x81\x40indented"s,
                                 " short indented line"s, "\x8e\x9f"s}) {
    // Blank lines, quoting, Japanese text and short indented lines all count as body.
    EXPECT_TRUE(IsPlainLine(line)) << line;
  }

  // At random, from the bytes that steer the recognisers: a line taken for
  // plain is never one of the shapes.
  const std::vector<std::string> pieces = {" ", "  ", "0", "12", "0123/0456", "98/05/12", "-", "+", "MES(", "I",
                                           "P", "PATIO(N)>", prompt, "\x81", "\x84", "\x8e\xf3", "x", "handle",
                                           "\x82\xa0", std::string(sjis::kPatioPrompt), std::string(sjis::kMailMenu),
                                           std::string(20, ' '), "ID (", ":"};
  // A fixed seed makes the 200000 lines the same on every run, so a failure can be reproduced.
  std::mt19937 rng(20240613);
  int plain = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    // Zero to eleven pieces are joined, then about a quarter of lines are cut short to reach
    // partial shapes.
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) line += pieces[rng() % pieces.size()];
    if (rng() % 4 == 0 && line.size() > 2) line.resize(rng() % line.size());
    if (!IsPlainLine(line)) continue;
    ++plain;
    ASSERT_FALSE(AnyShape(line)) << "[" << line << "]";
  }
  // Enough lines must come out plain that the check above was not vacuous.
  EXPECT_GT(plain, 10000);
}

}  // namespace
}  // namespace lw
