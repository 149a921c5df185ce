/*
 * Builds one message's header block by calling a HeaderSink in a fixed order, choosing fields by
 * the section kind and the Settings switches. KindOf turns the message and the run state into four
 * flags that every writer consults. Forum messages get room identifiers, newsgroups and room
 * fields; mail gets mailer and recipient fields; gateway mail skips its own date and author
 * because its copied header supplies them. BeginMessage must come first and EndHeader last, since
 * the sink emits fields in the order it is called.
 */
#include "logimport/message_header.h"

#include "encoding/ascii_text.h"

namespace lw {

// Traced for "Re: RE:Re: x": the three prefixes end at bytes 4, 7 and 11, and the text "x" has no
// colon, so the result is 11.
std::size_t StackedRePrefixLength(std::string_view subject) {
  std::size_t start = 0;
  for (;;) {
    const std::string_view rest = subject.substr(start);
    const std::size_t colon = rest.find(':');
    // The colon may sit at bytes 2 to 5, but only the first two bytes are checked. So "Re2:" or
    // "Re[2]:" also count as a prefix, while "Regard: x" (colon at 6) does not.
    if (colon == std::string_view::npos || colon < 2 || colon > 5) break;
    if (!EqualsIgnoreAsciiCase(rest.substr(0, 2), "Re")) break;
    std::size_t end = colon + 1;
    while (end < rest.size() && static_cast<unsigned char>(rest[end]) <= 0x20) ++end;
    // Any byte at or below 0x20 after the colon is skipped, control bytes included.
    start += end;
  }
  return start;
}

bool IsGatewayMail(const LogMessage& message, const LogRunState& state) {
  // Both tests are needed: the gateway handle in a forum section is an ordinary author.
  return state.SectionKind == LogSection::Mail && message.AuthorName == kGatewayHandle;
}

namespace {

// What kind of message the section makes of it.
struct MessageKind {
  bool forum;
  bool mail;
  bool gateway;
  bool reply;
};

MessageKind KindOf(const LogMessage& message, const LogRunState& state) {
  const bool forum = state.SectionKind == LogSection::Forum;
  // A reply exists only in a forum section and only with a nonzero ReplyToNumber, and gateway is
  // set only when mail is set.
  return {forum, state.SectionKind == LogSection::Mail, IsGatewayMail(message, state),
          forum && message.ReplyToNumber != 0};
}

// Gateway mail brings its own date and sender in the copied header.
void WriteDateAndAuthor(const LogMessage& message, const MessageKind& kind, HeaderSink& sink) {
  if (kind.gateway) return;
  sink.Date(message.Date);
  sink.Originator(message.AuthorName, message.UserId);
}

void WriteSubject(const LogMessage& message, const LogRunState& state, const MessageKind& kind,
                  const Settings& settings, HeaderSink& sink) {
  sink.BeginField("Subject");
  // Gives, for example, "[forum:3:120] " ahead of the subject.
  if (settings.RichSubject && kind.forum) {
    sink.Text("[");
    sink.Text(state.Room.Forum);
    sink.Text(":");
    sink.Number(state.Room.Number);
    sink.Text(":");
    sink.Number(message.MessageNumber);
    sink.Text("] ");
  }
  std::string_view subject = message.Subject;
  if (settings.NoDupRe) {
    const std::size_t prefix = StackedRePrefixLength(subject);
    // Any stack of prefixes, however long, collapses to a single "Re: ". A subject without one
    // passes through unchanged.
    if (prefix != 0) sink.Text("Re: ");
    subject.remove_prefix(prefix);
  }
  sink.Text(subject);
  sink.EndField();
}

// The identifiers thread a room: a reply names the message it answers in
// the same room.
void WriteRoomIdentifiers(const LogMessage& message, const LogRoom& room, const MessageKind& kind,
                          const Settings& settings, HeaderSink& sink) {
  sink.MessageId("Message-Id", room.Newsgroup, message.MessageNumber);
  // In-Reply-To and References both name the same message. Both are built from the room's
  // newsgroup and that number, so they match the answered message's Message-Id.
  if (kind.reply && settings.InReplyTo) sink.MessageId("In-Reply-To", room.Newsgroup, message.ReplyToNumber);
  if (kind.reply && settings.References) sink.MessageId("References", room.Newsgroup, message.ReplyToNumber);
}

void WriteNewsgroups(const LogRoom& room, const Settings& settings, HeaderSink& sink) {
  if (!settings.Newsgroups) return;
  sink.BeginField(settings.NewsX ? "X-Newsgroups" : "Newsgroups");
  sink.Text(settings.NewsLower ? AsciiLower(room.Newsgroup) : room.Newsgroup);
  sink.EndField();
}

// The service's own fields: forum, room name, room and message number.
void WriteRoomFields(const LogMessage& message, const LogRoom& room, const Settings& settings, HeaderSink& sink) {
  sink.Field("X-NewsReader", kLogwrightAgent);
  if (settings.Forum) sink.Field("X-NIFTY-Nntp-Forum", room.Forum);
  if (settings.RoomName) sink.Field("X-NIFTY-Nntp-Mesname", room.Name);
  if (settings.RoomNumber) {
    sink.BeginField("X-NIFTY-Nntp-Number");
    sink.Number(room.Number);
    sink.Text(" ");
    // The value is the room number, a blank, then the message number, such as "3 120".
    sink.Number(message.MessageNumber);
    sink.EndField();
  }
}

void WriteMailFields(const LogMessage& message, const MessageKind& kind, const Settings& settings,
                     HeaderSink& sink) {
  sink.Field("X-Mailer", kLogwrightAgent);
  if (kind.gateway) {
    sink.GatewayHeader(message.GatewayHeader);
  } else {
    sink.Recipient(settings.MyID);
  }
}

// With NiftyHeader the service's own header lines open the body, so the
// reader still sees the room and the columns as the service showed them.
void EndHeader(const LogMessage& message, const LogRunState& state, const MessageKind& kind,
               const Settings& settings, HeaderSink& sink) {
  if (!settings.NiftyHeader) {
    sink.EndHeader(HeaderEnd::BodyFollows);
    return;
  }
  sink.EndHeader(HeaderEnd::EmptyLine);
  // The room's line goes out only for forums; mail has no room line in front of its two header
  // lines.
  if (kind.forum) sink.BodyLine(state.Room.HeaderLine);
  sink.BodyLine(message.HeaderLine1);
  sink.BodyLine(message.HeaderLine2);
  // The empty body line separates the copied service header from the message's own body.
  sink.BodyLine("");
}

}  // namespace

void WriteMessageHeader(const LogMessage& message, const LogRunState& state, const Settings& settings,
                        HeaderSink& sink) {
  const MessageKind kind = KindOf(message, state);
  sink.BeginMessage(message.UserId, message.Date);
  // The trace is written before the Date field, so a gateway message that skips its date and
  // author still has it.
  sink.Trace(state.ReceivedAt);
  WriteDateAndAuthor(message, kind, sink);
  WriteSubject(message, state, kind, settings, sink);
  sink.BodyType();
  if (kind.forum) {
    WriteRoomIdentifiers(message, state.Room, kind, settings, sink);
    WriteNewsgroups(state.Room, settings, sink);
    WriteRoomFields(message, state.Room, settings, sink);
  }
  // A section that is neither forum nor mail gets neither block, only the common fields.
  if (kind.mail) WriteMailFields(message, kind, settings, sink);
  EndHeader(message, state, kind, settings, sink);
}

}  // namespace lw
