/*
 * Tests WriteMessageHeader, which builds the header block of one parsed log message through
 * DatulaImportWriter. Its inputs are the message, the run's current section and room state, and
 * the user's Settings. WriteBlock writes one block into a temporary file and reads it back.
 * Fixtures build a forum reply in a known room, a mail section and a user with only an ID set, and
 * each test varies one of them. The settings choose which news and service lines appear, how the
 * subject is shaped, and whether the raw log header lines follow the header.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "logimport/datula_writer.h"
#include "logimport/message_header.h"
#include "platform/output_file.h"
#include "tests/logimport/log_fixture.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using namespace testlog;

struct Written {
  std::string text;  // what the header writer appended
};

// Writes one header block into a fresh import file.
Written WriteBlock(const LogMessage& message, const LogRunState& state, const Settings& settings) {
  // The writer lives in its own scope so it is closed and destroyed before the file is read back.
  // The returned text is only what this one call wrote.
  TempDir dir;
  MemoryStatusList status;
  {
    DatulaImportWriter out(dir.Path("out.txt"), "test.example", status);
    WriteMessageHeader(message, state, settings, out);
    out.Close();
  }
  return Written{dir.Read("out.txt")};
}

// The state a room header leaves behind: forum, room number 3, room name, newsgroup, raw header
// line and the room's date.
LogRunState ForumRoom() {
  LogRunState state;
  state.SectionKind = LogSection::Forum;
  state.Room.Forum = "FGALAQ";
  state.Room.Number = 3;
  state.Room.Name = std::string(kJapaneseRoom);
  state.Room.Newsgroup = "Nifty.FGALAQ.3";
  state.Room.HeaderLine = RoomHeader("FGALAQ", 3, kJapaneseRoom, "98/05/12");
  state.Room.Date = {1998, 5, 12, 0, 0, 0};
  // Copying the room date makes the Received line show midnight of 12 May rather than the
  // message's own time.
  state.ReceivedAt = state.Room.Date;
  return state;
}

LogMessage ForumReply() {
  LogMessage m;
  m.MessageNumber = 346;
  m.ReplyToNumber = 345;
  m.UserId = "GHD09012";
  m.AuthorName = std::string(kJapaneseHandle);
  m.Date = {1998, 5, 11, 23, 2, 0};
  m.Subject = "Re: scopes";
  m.HeaderLine1 = "H1";
  m.HeaderLine2 = "H2";
  return m;
}

// Keeps every room field from ForumRoom but marks the section as mail, so any room-derived line
// leaking into mail output would show. The received time equals the message time.
LogRunState MailSection() {
  LogRunState state = ForumRoom();
  state.SectionKind = LogSection::Mail;
  state.ReceivedAt = MailDateTime{1998, 5, 11, 19, 20, 0};
  return state;
}

// Unlike the forum reply, the mail has no reply number and its own handle, date and subject. The
// user ID stays the same.
LogMessage Mail(std::string_view handle) {
  LogMessage m = ForumReply();
  m.ReplyToNumber = 0;
  m.AuthorName = std::string(handle);
  m.Date = {1998, 5, 11, 19, 20, 0};
  m.Subject = "meeting";
  return m;
}

Settings FreshUser() {
  Settings s;
  s.MyID = "GHB01234";
  return s;
}

// With default settings, Message-Id and In-Reply-To are built from the newsgroup, the message
// numbers and the import domain. There is an X-Newsgroups line and three service lines, but no
// References line and no raw log header.
TEST(HeaderBlock, ForumReplyForAFreshUser) {
  const std::string expected = Lines({
      "From <GHD09012@test.example> Mon, 11 May 1998 23:02:00 +0900",
      "Recieved: by localhost; Tue, 12 May 1998 00:00:00 +0900",
      "Date: Mon, 11 May 1998 23:02:00 +0900",
      Cat({"From: ", kJapaneseHandle, " <GHD09012@test.example>"}),
      "Subject: Re: scopes",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "Message-Id: <Nifty.FGALAQ.3.346@test.example>",
      "In-Reply-To: <Nifty.FGALAQ.3.345@test.example>",
      "X-Newsgroups: Nifty.FGALAQ.3",
      "X-NewsReader: Logwright Version 1.2b",
      "X-NIFTY-Nntp-Forum: FGALAQ",
      Cat({"X-NIFTY-Nntp-Mesname: ", kJapaneseRoom}),
      "X-NIFTY-Nntp-Number: 3 346",
  });
  Written w = WriteBlock(ForumReply(), ForumRoom(), FreshUser());
  EXPECT_EQ(w.text, expected);
}

// Mail gets X-Mailer and a To line holding the user's own ID at the import domain, with no
// newsgroup or identifier lines.
TEST(HeaderBlock, MailForAFreshUser) {
  const std::string expected = Lines({
      "From <GHD09012@test.example> Mon, 11 May 1998 19:20:00 +0900",
      "Recieved: by localhost; Mon, 11 May 1998 19:20:00 +0900",
      "Date: Mon, 11 May 1998 19:20:00 +0900",
      "From: usagi <GHD09012@test.example>",
      "Subject: meeting",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "X-Mailer: Logwright Version 1.2b",
      "To: GHB01234@test.example",
  });
  Settings everything = FreshUser();
  // The second pass sets these switches only to show that mail output ignores them.
  everything.References = everything.RichSubject = true;  // neither touches mail
  for (const Settings& s : {FreshUser(), everything}) {
    Written w = WriteBlock(Mail("usagi"), MailSection(), s);
    EXPECT_EQ(w.text, expected);
  }
}

// With no section yet, the Received line keeps only its label. With the service header on, the
// block ends with an empty line, the message's two raw header lines and another empty line.
TEST(HeaderBlock, BeforeAnySectionWithTheServiceHeader) {
  LogRunState none;  // start values: no section, no Received text yet
  Settings s = FreshUser();
  s.NiftyHeader = true;
  const std::string expected = Lines({
      "From <GHD09012@test.example> Mon, 11 May 1998 23:02:00 +0900",
      "Recieved: ",
      "Date: Mon, 11 May 1998 23:02:00 +0900",
      Cat({"From: ", kJapaneseHandle, " <GHD09012@test.example>"}),
      "Subject: Re: scopes",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=shift_jis",
      "",
      "H1",
      "H2",
      "",
  });
  EXPECT_EQ(WriteBlock(ForumReply(), none, s).text, expected);

  // A room's message before any room header (after a Patio prompt): the
  // room is not known by name.
  LogRunState patio;
  patio.SectionKind = LogSection::Forum;
  // CRLF on both sides makes the match hold only if the whole field value is the unknown-room
  // text.
  EXPECT_NE(WriteBlock(ForumReply(), patio, s).text.find(Cat({"\r\nX-NIFTY-Nntp-Mesname: ", sjis::kUnknownRoomName, "\r\n"})),
            std::string::npos);
}

TEST(HeaderBlock, ServiceHeaderOfAForumMessageCarriesTheRoomLine) {
  Settings s = FreshUser();
  s.NiftyHeader = true;
  const std::string text = WriteBlock(ForumReply(), ForumRoom(), s).text;
  // For a forum message, the room's raw header line stands after the empty line and before the
  // message's own two lines.
  const std::string tail = Lines({"X-NIFTY-Nntp-Number: 3 346", "", ForumRoom().Room.HeaderLine, "H1", "H2", ""});
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Each case starts from the fresh user and the forum reply and applies one change. It then checks
// whole lines that must appear and line prefixes that must not. Newsgroups off wins over
// NewsLower. NewsX off drops only the "X-" prefix. NewsLower lowercases the newsgroup line but not
// the identifiers. RichSubject prefixes forum, room and message number even to an empty subject.
TEST(HeaderBlock, EachSwitchOfAForumReply) {
  struct Case {
    const char* name;
    std::function<void(Settings&, LogMessage&)> change;
    std::vector<std::string> present;  // whole lines
    std::vector<std::string> absent;   // line prefixes
  };
  const std::vector<Case> cases = {
      {"References on", [](Settings& s, LogMessage&) { s.References = true; },
       {"In-Reply-To: <Nifty.FGALAQ.3.345@test.example>", "References: <Nifty.FGALAQ.3.345@test.example>"}, {}},
      {"InReplyTo off", [](Settings& s, LogMessage&) { s.InReplyTo = false; }, {}, {"In-Reply-To:", "References:"}},
      {"no reply", [](Settings& s, LogMessage& m) { s.References = true; m.ReplyToNumber = 0; },
       {"Message-Id: <Nifty.FGALAQ.3.346@test.example>"}, {"In-Reply-To:", "References:"}},
      {"Newsgroups off", [](Settings& s, LogMessage&) { s.Newsgroups = false; s.NewsLower = true; }, {},
       {"X-Newsgroups:", "Newsgroups:"}},
      {"NewsX off", [](Settings& s, LogMessage&) { s.NewsX = false; }, {"Newsgroups: Nifty.FGALAQ.3"},
       {"X-Newsgroups:"}},
      {"NewsLower on", [](Settings& s, LogMessage&) { s.NewsLower = true; },
       {"X-Newsgroups: nifty.fgalaq.3", "Message-Id: <Nifty.FGALAQ.3.346@test.example>",
        "In-Reply-To: <Nifty.FGALAQ.3.345@test.example>"},
       {"X-Newsgroups: Nifty"}},
      {"Forum off", [](Settings& s, LogMessage&) { s.Forum = false; }, {"X-NIFTY-Nntp-Number: 3 346"},
       {"X-NIFTY-Nntp-Forum:"}},
      {"RoomName off", [](Settings& s, LogMessage&) { s.RoomName = false; }, {"X-NIFTY-Nntp-Forum: FGALAQ"},
       {"X-NIFTY-Nntp-Mesname:"}},
      {"RoomNumber off", [](Settings& s, LogMessage&) { s.RoomNumber = false; }, {}, {"X-NIFTY-Nntp-Number:"}},
      {"RichSubject on", [](Settings& s, LogMessage&) { s.RichSubject = true; },
       {"Subject: [FGALAQ:3:346] Re: scopes"}, {}},
      {"RichSubject with an empty subject", [](Settings& s, LogMessage& m) { s.RichSubject = true; m.Subject.clear(); },
       {"Subject: [FGALAQ:3:346] "}, {}},
      {"RichSubject and NoDupRe", [](Settings& s, LogMessage& m) {
         s.RichSubject = s.NoDupRe = true;
         m.Subject = "RE:Re^2: scopes";
       },
       {"Subject: [FGALAQ:3:346] Re: scopes"}, {}},
      {"NoDupRe off keeps the prefixes", [](Settings&, LogMessage& m) { m.Subject = "RE:Re^2: scopes"; },
       {"Subject: RE:Re^2: scopes"}, {}},
  };
  for (const auto& c : cases) {
    Settings s = FreshUser();
    LogMessage m = ForumReply();
    c.change(s, m);
    const std::string text = WriteBlock(m, ForumRoom(), s).text;
    for (const auto& line : c.present) EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << c.name << ": " << line;
    for (const auto& prefix : c.absent) {
      // A leading newline makes a prefix match only at the start of a line, not inside a value.
      EXPECT_EQ(text.find("\n" + prefix), std::string::npos) << c.name << ": " << prefix;
    }
    // Mail-only lines must never appear in a forum reply, whatever the switches.
    EXPECT_EQ(text.find("X-Mailer:"), std::string::npos) << c.name;
    EXPECT_EQ(text.find("\nTo:"), std::string::npos) << c.name;
  }
}

// Gateway mail leaves out the writer's own Date and From lines and writes no To line. Every entry
// of GatewayHeader, including its empty last one, follows X-Mailer and comes before the raw log
// header block.
TEST(HeaderBlock, GatewayMailCarriesTheInternetHeader) {
  LogMessage gateway = Mail("INET GATE");
  gateway.GatewayHeader = {"Date: Tue, 12 May 1998 09:14:52 +0900", "From: K <k@example.jp>", ""};
  Settings s = FreshUser();
  s.NiftyHeader = true;
  ASSERT_TRUE(IsGatewayMail(gateway, MailSection()));
  Written w = WriteBlock(gateway, MailSection(), s);
  EXPECT_EQ(w.text, Lines({
                        "From <GHD09012@test.example> Mon, 11 May 1998 19:20:00 +0900",
                        "Recieved: by localhost; Mon, 11 May 1998 19:20:00 +0900",
                        "Subject: meeting",
                        "MIME-Version: 1.0",
                        "Content-Type: text/plain; charset=shift_jis",
                        "X-Mailer: Logwright Version 1.2b",
                        "Date: Tue, 12 May 1998 09:14:52 +0900",
                        "From: K <k@example.jp>",
                        "",
                        "",
                        "H1",
                        "H2",
                        "",
                    }));
}

// Only the exact handle with no trailing blank, and only in the mail section, marks gateway mail.
// Any other message gets the usual To or Date line.
TEST(HeaderBlock, OnlyTheExactHandleInMailIsTheGateway) {
  EXPECT_TRUE(IsGatewayMail(Mail("INET GATE"), MailSection()));
  EXPECT_FALSE(IsGatewayMail(Mail("INET GATE "), MailSection()));
  EXPECT_NE(WriteBlock(Mail("INET GATE "), MailSection(), FreshUser()).text.find("To: GHB01234@test.example"),
            std::string::npos);
  // In a forum room the gateway's name is just a handle.
  EXPECT_FALSE(IsGatewayMail(Mail("INET GATE"), ForumRoom()));
  EXPECT_NE(WriteBlock(Mail("INET GATE"), ForumRoom(), FreshUser()).text.find("Date: "), std::string::npos);
}

// NoDupRe folds the stacked reply prefixes that open a subject into one.
TEST(HeaderBlock, NoDupReFoldsStackedReplyPrefixes) {
  // A run of "Re", "RE" or "re" prefixes, with or without a blank before the colon, becomes one
  // "Re: ". So do "Re^2:", one-digit "Re[2]:", and the words shown such as "Read:" or "Reply:".
  // Blanks and control bytes after the prefixes are dropped. "Re[10]:" does not count as a prefix,
  // so folding stops there. A subject with no colon after "Re" stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Re: Re: RE: scopes", "Re: scopes"},
      {"RE:", "Re: "},
      {"re :x", "Re: x"},
      {"Re^2: scopes", "Re: scopes"},
      {"Re[2]: scopes", "Re: scopes"},
      {"Re[10]: scopes", "Re[10]: scopes"},
      {"Re: Re[10]: scopes", "Re: Re[10]: scopes"},
      {"Read: this", "Re: this"},
      {"Reply: this", "Re: this"},
      {"scopes", "scopes"},
      {"Re\x81\x46 scopes", "Re\x81\x46 scopes"},  // a full-width colon is no prefix
      {"Re", "Re"},
      {"", ""},
      {"Re:\t\x01  x", "Re: x"},
  };
  Settings s = FreshUser();
  s.NoDupRe = true;
  for (const auto& [in, out] : cases) {
    LogMessage m = ForumReply();
    m.Subject = in;
    EXPECT_NE(WriteBlock(m, ForumRoom(), s).text.find("\r\nSubject: " + out + "\r\n"), std::string::npos) << in;
  }
}

}  // namespace
}  // namespace lw
