// The standard formats message by message: what one message given through
// the header sink comes out as, in an mbox file and in a Maildir folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "logimport/mail_header_text.h"
#include "logimport/standard_writer.h"
#include "run/status_list.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// 望遠鏡 in Shift_JIS and in UTF-8.
constexpr std::string_view kTelescopeSjis = "\x96\x5d\x89\x93\x8b\xbe";
constexpr std::string_view kTelescopeUtf8 = "\xe6\x9c\x9b\xe9\x81\xa0\xe9\x8f\xa1";

// What Write feeds the header sink. The date is fixed inside Write, so every message is dated 2
// May 1998 21:34.
struct Message {
  std::string userId = "GHB01234";
  std::string subject = "scopes";
  std::vector<std::string> body;
  int number = 345;  // of the room's message: its identifier
};

Message WithUserId(std::string userId) {
  Message m;
  m.userId = std::move(userId);
  return m;
}

Message WithSubject(std::string subject, std::vector<std::string> body = {}) {
  Message m;
  m.subject = std::move(subject);
  m.body = std::move(body);
  return m;
}

Message WithBody(std::vector<std::string> body) {
  Message m;
  m.body = std::move(body);
  return m;
}

// Follows the sink's order of calls: BeginMessage with sender and date, the header fields,
// EndHeader, the body lines, then EndMessage.
void Write(StandardImportWriter& out, const Message& m) {
  out.BeginMessage(m.userId, MailDateTime{1998, 5, 2, 21, 34, 0});
  out.Field("Subject", m.subject);
  out.MessageId("Message-Id", "Nifty.FGALAQ.3", m.number);
  out.EndHeader(HeaderEnd::BodyFollows);
  for (const std::string& line : m.body) out.BodyLine(line);
  out.EndMessage();
}

// A last line without a newline is kept too, so an unterminated file still yields all of its
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Writes into a fresh mbox and closes the writer before reading, so the file holds exactly this
// one message.
std::string Mbox(const Message& m) {
  TempDir dir;
  MemoryStatusList status;
  StandardImportWriter out(OpenMboxStore(dir.Path("out.mbox"), status), "test.example", status);
  Write(out, m);
  out.Close();
  return dir.Read("out.mbox");
}

// The expected lines are searched one after another, each from just past the previous match, so
// both presence and order are checked. Every line of the file must also stay within the fold
// column.
TEST(StandardWriter, MboxMessagesLineByLine) {
  struct Case {
    const char* name;
    Message message;
    std::vector<std::string> expected;  // lines that must stand in the file, in order
  };
  std::string longSubject;
  for (int i = 0; i < 12; ++i) longSubject += "telescope ";
  // A sender that cannot form a bare address puts MAILER-DAEMON on the separator line, while the
  // From field keeps the quoted local part. A body line gains one more ">" when, after any ">"
  // characters, it starts with "From " and a blank. "From" alone, a leading blank and "Fromage"
  // stay as they are. A Shift_JIS subject becomes an encoded word and a Shift_JIS body becomes
  // UTF-8.
  const std::vector<Case> cases = {
      {"separator from the sender and the date", {},
       {"From GHB01234@test.example Sat May  2 21:34:00 1998", "Subject: scopes",
        "Message-Id: <Nifty.FGALAQ.3.345@test.example>"}},
      {"a sender that needs quoting stands as MAILER-DAEMON", WithUserId("two words"),
       {"From MAILER-DAEMON Sat May  2 21:34:00 1998", "Date: Sat, 02 May 1998 21:34:00 +0900",
        "From: <\"two words\"@test.example>"}},
      {"body lines that could pass for a separator are quoted once more",
       WithBody({"From here", ">From there", ">>From", "From", " From x", "Fromage"}),
       {"", ">From here", ">>From there", ">>From", "From", " From x", "Fromage", ""}},
      {"a Japanese subject as encoded words, the body as UTF-8",
       WithSubject(std::string(kTelescopeSjis), {std::string(kTelescopeSjis)}),
       {"Subject: =?utf-8?b?5pyb6YGg6Y+h?=", "", std::string(kTelescopeUtf8), ""}},
      {"a long subject folded at its blanks", WithSubject(longSubject),
       {"Subject: telescope telescope telescope telescope telescope telescope telescope",
        " telescope telescope telescope telescope telescope "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Lines(Mbox(c.message));
    ASSERT_FALSE(lines.empty());
    auto at = lines.begin();
    for (const std::string& want : c.expected) {
      at = std::find(at, lines.end(), want);
      ASSERT_NE(at, lines.end()) << "missing or out of order: '" << want << "'";
      ++at;
    }
    for (const std::string& line : lines) EXPECT_LE(line.size(), kFoldColumn) << line;
  }
}

// The earlier file ends in a cut header line with no newline, in a body with one newline, or in an
// empty line. In each case the new message must follow an empty line, and the file must end with
// two newlines.
TEST(StandardWriter, MboxAppendsAfterWhatAnEarlierRunLeftUnfinished) {
  for (const std::string& earlier : {std::string("From a x\nSubject: cut"), std::string("From a x\nbody\n"),
                                     std::string("From a x\n\nbody\n\n")}) {
    SCOPED_TRACE(earlier);
    TempDir dir;
    dir.Write("out.mbox", earlier);
    MemoryStatusList status;
    StandardImportWriter out(OpenMboxStore(dir.Path("out.mbox"), status), "test.example", status);
    Write(out, {});
    out.Close();
    const std::string file = dir.Read("out.mbox");
    // The new message starts after an empty line, as a message of its own.
    EXPECT_NE(file.find("\n\nFrom GHB01234@test.example "), std::string::npos) << file;
    EXPECT_EQ(file.substr(file.size() - 2), "\n\n");
  }
}

// Two messages go into new/ under distinct names, each of digits, ".M", "P" and "Q" parts and a
// host part. tmp/ must be empty after Close.
TEST(StandardWriter, MaildirOneFilePerMessageUnderAUniqueName) {
  TempDir dir;
  MemoryStatusList status;
  StandardImportWriter out(OpenMaildirStore(dir.Path("box")), "test.example", status);
  Write(out, WithBody({"From here"}));
  Message second = WithSubject("second");
  second.number = 346;
  Write(out, second);
  out.Close();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path("box/new"))) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  const std::regex unique(R"(\d+\.M\d+P\d+Q\d+\.[A-Za-z0-9._-]+)");
  for (const std::string& name : names) EXPECT_TRUE(std::regex_match(name, unique)) << name;
  EXPECT_TRUE(fs::is_empty(dir.Path("box/tmp")));
  // Directory order is unspecified, so the names are sorted before their contents are joined. The
  // checks then only search the joined text.
  std::sort(names.begin(), names.end());
  std::string both;
  for (const std::string& name : names) both += dir.Read("box/new/" + name);
  // No separator and no quoting: a Maildir message is a file of its own.
  EXPECT_EQ(both.find("From GHB01234"), std::string::npos);
  // "From here" stays unquoted right after the empty line that ends the header.
  EXPECT_NE(both.find("\n\nFrom here\n"), std::string::npos) << both;
  EXPECT_EQ(both.find(">From"), std::string::npos);
}

// A mail without an identifier of its own gets one made from its content.
// Stores hold such identifiers already, and the next import of the same log
// must skip those messages: the identifier of a given message never changes.
TEST(StandardWriter, ContentIdentifierOfAMessageStaysTheSame) {
  TempDir dir;
  MemoryStatusList status;
  {
    // No MessageId call is made, so the Message-Id line must come from the writer itself. Close
    // follows without EndMessage, and the message is still in the file.
    StandardImportWriter out(OpenMboxStore(dir.Path("out.mbox"), status), "test.example", status);
    out.BeginMessage("GHB01234", MailDateTime{1998, 5, 2, 21, 34, 0});
    out.Field("Subject", "meeting");
    out.EndHeader(HeaderEnd::BodyFollows);
    out.BodyLine("See you on Saturday.");
    out.Close();
  }
  const std::vector<std::string> lines = Lines(dir.Read("out.mbox"));
  // The identifier is pinned literally. Any change to what goes into it, or to how it is computed,
  // would fail here.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Message-Id: <130842a9381aca06f5c130ba52b8b349.logwright@test.example>"), lines.end())
      << dir.Read("out.mbox");
}

}  // namespace
}  // namespace lw
