// What the header synthesis writes into: the parts of one message as the log
// gives them (Shift_JIS text, dates and IDs as values, the header's fields
// by kind), each import format laying them out in its own way. The synthesis
// decides which parts a message has and in which order; the sink decides the
// bytes: it formats dates and addresses, and knows the mail domain that
// completes every address and identifier.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logimport/mail_date.h"

namespace lw {

// Where every message of the log was taken in, in front of the date of its
// trace field.
inline constexpr std::string_view kTraceHost = "by localhost; ";

// How the header block of a message ends.
enum class HeaderEnd {
  // The body follows at once (the Datula import file has no line between
  // them; a standard message gets its empty line all the same).
  BodyFollows,
  // An empty line ends the header.
  EmptyLine,
};

class HeaderSink {
 public:
  virtual ~HeaderSink() = default;

  // Opens a message: the sender's user ID and the message's date.
  virtual void BeginMessage(std::string_view userId, const MailDateTime& date) = 0;
  // Where and when the message was taken in: kTraceHost and the date; a
  // trace without text when the log has not said when.
  virtual void Trace(const std::optional<MailDateTime>& receivedAt) = 0;
  // The message's date as its Date field.
  virtual void Date(const MailDateTime& date) = 0;
  // A field of free text, handed over in pieces between BeginField and
  // EndField.
  virtual void BeginField(std::string_view name) = 0;
  virtual void Text(std::string_view piece) = 0;
  virtual void EndField() = 0;
  // The author: handle name and user ID.
  virtual void Originator(std::string_view authorName, std::string_view userId) = 0;
  // The user as the recipient of mail: user ID, possibly empty.
  virtual void Recipient(std::string_view myId) = 0;
  // The identifier of message `number` in the room whose group is `group`,
  // under `name` (Message-Id, In-Reply-To, References).
  virtual void MessageId(std::string_view name, std::string_view group, int number) = 0;
  // The MIME lines that declare the body's text.
  virtual void BodyType() = 0;
  // The Internet header of gateway mail as the log shows it, line by line,
  // its empty line included.
  virtual void GatewayHeader(const std::vector<std::string>& lines) = 0;
  virtual void EndHeader(HeaderEnd end) = 0;
  // One line of the message's body, without its line end.
  virtual void BodyLine(std::string_view line) = 0;

  // A number in decimal, as a piece of a field.
  void Number(int number) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    Text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  // A whole field of one piece.
  void Field(std::string_view name, std::string_view value) {
    BeginField(name);
    Text(value);
    EndField();
  }
};

}  // namespace lw
