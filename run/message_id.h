// The identifier of a message, one definition for every place that writes or
// reads one: the import writes the service's room messages as
// "<GROUP.NUMBER@DOMAIN>" (GROUP is "Nifty.FORUM.ROOM", or in a Patio
// "Nifty.Patio.OWNER.ROOM"), posting reads them back to address a reply, and
// the standard formats keep every identifier valid for RFC 5322.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

// The group of a room's messages, "Nifty.FORUM.ROOM": its newsgroup, and the
// left part of its messages' identifiers. `forum` is a forum's name, or
// "Patio." and the owner's ID.
std::string RoomGroup(std::string_view forum, int room);

// "<group.number@domain>" as the Datula file has it: the parts as they are.
void AppendMessageId(std::string_view group, int number, std::string_view domain, std::string& out);

// The same identifier valid for standard mail (RepairMessageId's rule).
void AppendValidMessageId(std::string_view group, int number, std::string_view domain, std::string& out);

// A message identifier "<left@right>" that RFC 5322 accepts, from one that
// may not be (a gateway's header): every byte that is no atom text becomes
// "%" and two hex digits, an empty atom (the ".." of a Patio without owner)
// becomes "_", a missing right side becomes `fallbackDomain`. A valid
// dot-atom identifier comes back unchanged, so the same rule applied
// wherever an identifier appears keeps references intact.
std::string RepairMessageId(std::string_view id, std::string_view fallbackDomain);

// What a reply needs of an identifier that the import wrote: the forum (or
// the Patio's owner), the room and the message number, as the service
// writes them; number empty when the identifier names none. Nothing for any
// other identifier. The parts are views of `id`.
struct RoomMessageRef {
  std::string_view forum;
  std::string_view room;
  std::string_view number;
};
std::optional<RoomMessageRef> ParseRoomMessageId(std::string_view id);

// The identifier of a message that brings none of its own (a mail the log
// shows without a service identifier): derived from the message itself, so
// that every run importing it gives it the same one, and a mail store can
// tell a message it already holds. Not the clock, not the process.
// "<" 32 hexadecimal digits ".logwright@" domain ">", the digits a hash of
// `message` (the message's header without an identifier, and its body).
std::string ContentMessageId(std::string_view message, std::string_view mailDomain);

// The identifier a message's header gives, read back: how a store learns
// which messages it holds, and the writer which message it is writing.
// Fed a message's header lines one by one (each without its line end, up to
// the empty line that ends the header; continuation lines are unfolded),
// gives the Message-Id field's identifier from its "<" to its ">", or
// nothing when the header has none.
class HeaderMessageId {
 public:
  // False once the header has ended (the empty line, or any line after it).
  bool Line(std::string_view line);
  std::optional<std::string> Id() const;

 private:
  bool inId_ = false;
  bool ended_ = false;
  std::string value_;
};

// The same over a whole header text, lines ended by LF or CR LF.
std::optional<std::string> MessageIdOfHeader(std::string_view header);

// The atom rules that identifiers and addresses share.
bool IsAtext(unsigned char c);
bool IsDotAtom(std::string_view text);
// `text` as dot-separated atoms made valid, by RepairMessageId's rule.
void AppendRepairedAtoms(std::string_view text, std::string& out);

}  // namespace lw
