// The few line shapes of a downloaded session log that carry meaning, and the
// records that hold what is read from them. Everything here is a pure
// function of its arguments: the driver owns the files.
//
// Positions are 1-based byte positions, as the service lays its columns out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logimport/mail_date.h"

namespace lw {

// What kind of section the log is in; Forum covers Patio rooms too.
enum class LogSection { None = 0, Mail = 1, Forum = 2 };

// The message being converted, as its header lines give it. Each writer
// formats what it needs of it: the address from the user ID and its own
// mail domain, the date in the form its format wants.
struct LogMessage {
  int MessageNumber = 0;
  int ReplyToNumber = 0;
  std::string UserId;  // the sender's ID on the service, as the log shows it
  std::string AuthorName;
  MailDateTime Date;
  std::string Subject;
  std::string HeaderLine1;  // the two header lines exactly as read
  std::string HeaderLine2;
  // Mail that came in from the Internet: the header the gateway copied,
  // line by line without line ends, up to and including its empty line.
  // Empty for every other message.
  std::vector<std::string> GatewayHeader;
};

// A room of a forum or of a Patio, as its header line names it.
struct LogRoom {
  std::string Forum;  // the forum's name, or "Patio." and the owner's ID
  int Number = 0;
  std::string Name;  // "（会議室名不明）" until a header names the room
  std::string Newsgroup;  // "Nifty.FORUM.NUMBER": the room's messages' group
  std::string HeaderLine;  // the room header exactly as read
  MailDateTime Date;  // the header's date, at midnight

  LogRoom();
};

// The state of one log conversion.
struct LogRunState {
  LogSection SectionKind = LogSection::None;
  bool InBody = false;
  std::string PatioOwner;
  LogRoom Room;
  // When the message being converted was taken in: the room's date for a
  // room's messages, a mail's own date for mail; nothing before the log
  // showed either.
  std::optional<MailDateTime> ReceivedAt;
};

// The whole line is the prompt that asks whose Patio to enter.
bool IsPatioPrompt(std::string_view line);

// The owner typed after the Patio prompt: the line is "：" and the user ID.
// The colon alone means the user's own Patio (`myId`); a line without the
// colon leaves `currentOwner` as it is.
std::string ParsePatioOwner(std::string_view line, std::string_view currentOwner, std::string_view myId);

// "- forum  MES(nn):room name ... yy/mm/dd -"
bool IsRoomHeader(std::string_view line);

// The room a room header names; a Patio's room belongs to `patioOwner`.
// Throws NotNumberOrDateError when the date at the end of the line cannot be
// read.
LogRoom ParseRoomHeader(std::string_view line, std::string_view patioOwner);

// "0123/0456 abc12345 handle...   subject": two equal runs of 3 to 6
// digits joined by "/", at least 40 bytes.
bool IsForumHeader(std::string_view line);

// Fills `message` from a forum header and the line after it; false when the
// lines are not a message header. Throws NotNumberOrDateError when the date or
// time cannot be read.
bool ParseForumHeader(std::string_view line1, std::string_view line2, LogMessage& message);

// A line of the mail list: a number above 0, handle, user ID, and a yy/mm/dd
// date whose word starts at byte 39.
bool IsMailHeader(std::string_view line);

// Fills `message` from a mail header and the line after it (which carries
// "題名：" and the subject); false when they are not a mail header. Leaves
// MessageNumber alone. Throws NotNumberOrDateError when the date or time cannot be
// read.
bool ParseMailHeader(std::string_view line1, std::string_view line2, LogMessage& message);

// A prompt of the service, which ends the message being read.
bool IsCommandPrompt(std::string_view line);

// The whole line is the menu shown after a mail was read.
bool IsMailMenu(std::string_view line);

// Every line that carries the information notice holds this byte (the
// second byte of "■").
inline constexpr char kInformationMarkByte = '\xA1';

// True when the line's first bytes rule out every shape above, so that the
// line is body text inside a body and noise outside one. Only for a line that
// holds no byte kInformationMarkByte: whether such a line is a command
// prompt depends on all of its bytes. Most lines of a log are body text, and
// this decides them with a compare or two.
bool IsPlainLine(std::string_view line);

}  // namespace lw
