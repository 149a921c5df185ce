// The one definition of a message identifier: as the import writes it, as
// standard mail needs it, and as posting reads it back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run/message_id.h"

namespace lw {
namespace {

TEST(MessageIdRepair, OneRuleForEveryIdentifier) {
  struct Case {
    const char* given;
    const char* repaired;
  } cases[] = {
      {"<Nifty.FGALAQ.3.345@niftyserve.or.jp>", "<Nifty.FGALAQ.3.345@niftyserve.or.jp>"},
      {"<199805120014.JAA01234@astro.example.ac.jp>", "<199805120014.JAA01234@astro.example.ac.jp>"},
      {"<Nifty.Patio..2.294@niftyserve.or.jp>", "<Nifty.Patio._.2.294@niftyserve.or.jp>"},
      {"<.lead.and.trail.@x.y>", "<_.lead.and.trail._@x.y>"},
      {"<a b(c)@x>", "<a%20b%28c%29@x>"},
      {"<Nifty.\x82\xa0.1.2@x>", "<Nifty.%82%A0.1.2@x>"},
      {"no-brackets-nor-domain", "<no-brackets-nor-domain@fallback.example>"},
      {"<@x>", "<_@x>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairMessageId(c.given, "fallback.example"), c.repaired) << c.given;
    // Applying the rule again changes nothing: a reference repaired twice
    // still names the message.
    EXPECT_EQ(RepairMessageId(c.repaired, "other.example"), c.repaired);
  }
}

TEST(MessageId, WrittenForDatulaAndForStandardMail) {
  struct Case {
    const char* group;
    int number;
    const char* datula;
    const char* standard;
  } cases[] = {
      {"Nifty.FGALAQ.3", 345, "<Nifty.FGALAQ.3.345@niftyserve.or.jp>", "<Nifty.FGALAQ.3.345@niftyserve.or.jp>"},
      {"Nifty.Patio..2", 294, "<Nifty.Patio..2.294@niftyserve.or.jp>", "<Nifty.Patio._.2.294@niftyserve.or.jp>"},
      {"Nifty.\x82\xa0.1", 2, "<Nifty.\x82\xa0.1.2@niftyserve.or.jp>", "<Nifty.%82%A0.1.2@niftyserve.or.jp>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    std::string datula;
    AppendMessageId(c.group, c.number, "niftyserve.or.jp", datula);
    EXPECT_EQ(datula, c.datula);
    std::string standard;
    AppendValidMessageId(c.group, c.number, "niftyserve.or.jp", standard);
    EXPECT_EQ(standard, c.standard);
    // A reply to the Datula form, once it has passed through standard mail,
    // names the same message.
    EXPECT_EQ(RepairMessageId(datula, "x"), standard);
  }
}

TEST(MessageId, ReadBackForAReply) {
  // What the import writes for a room's message, posting reads back.
  struct Case {
    const char* forum;  // as the room header names it
    int room;
    const char* readForum;  // as the reply names it
  } cases[] = {{"fabc", 3, "fabc"}, {"Patio.abc12345", 1, "abc12345"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forum);
    std::string id;
    AppendMessageId(RoomGroup(c.forum, c.room), 12, "niftyserve.or.jp", id);
    const std::optional<RoomMessageRef> ref = ParseRoomMessageId(id);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->forum, c.readForum);
    EXPECT_EQ(ref->room, std::to_string(c.room));
    EXPECT_EQ(ref->number, "12");
  }
  EXPECT_EQ(RoomGroup("FGALAQ", 3), "Nifty.FGALAQ.3");
  EXPECT_FALSE(ParseRoomMessageId("<199805120014.JAA01234@astro.example.ac.jp>"));
}

}  // namespace
}  // namespace lw
