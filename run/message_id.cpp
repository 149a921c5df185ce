/*
 * Builds, repairs and reads back message identifiers. The import writes room identifiers with
 * AppendMessageId, or with AppendValidMessageId for standard mail; both join group and number with
 * a dot. The repair helpers share AppendRepairedAtoms, which rewrites each dot-separated atom byte
 * by byte. Reading goes the other way: ParseRoomMessageId splits a service identifier into its
 * parts. HeaderMessageId collects a header's first Message-Id field, fed line by line either by a
 * store or by MessageIdOfHeader over a whole header text.
 */
#include "run/message_id.h"

#include <charconv>
#include <cstdio>

#include "encoding/ascii_text.h"
#include "encoding/content_hash.h"
#include "encoding/next_word.h"

namespace lw {

namespace {

// Without a '<' somewhere before a '>', the whole text is taken as the inside.
std::string_view AngleContent(std::string_view id) {
  const std::size_t open = id.find('<');
  const std::size_t close = id.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return id;
  return id.substr(open + 1, close - open - 1);
}

void AppendNumber(int number, std::string& out) {
  // 16 chars hold any 32-bit int, whose longest form, sign included, is 11.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

}  // namespace

bool IsAtext(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '.') {
      // After the check above a dot is never at index 0, so text[i - 1] exists.
      if (text[i - 1] == '.') return false;
    } else if (!IsAtext(c)) {
      return false;
    }
  }
  return true;
}

void AppendRepairedAtoms(std::string_view text, std::string& out) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    // With no dot left, substr with npos takes the rest: "Nifty..3" gives the atoms "Nifty", ""
    // and "3", written as "Nifty._.3".
    const std::string_view atom = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (atom.empty()) out += '_';
    for (char c : atom) {
      const auto byte = static_cast<unsigned char>(c);
      if (IsAtext(byte)) {
        out += c;
      } else {
        char hex[4];
        // Three chars and the terminator fit: a byte 0x20 becomes "%20".
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        out += hex;
      }
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
}

std::string RoomGroup(std::string_view forum, int room) {
  std::string group("Nifty.");
  group.append(forum).append(".");
  AppendNumber(room, group);
  return group;
}

void AppendMessageId(std::string_view group, int number, std::string_view domain, std::string& out) {
  out += '<';
  out.append(group);
  out += '.';
  AppendNumber(number, out);
  out += '@';
  out.append(domain);
  out += '>';
}

void AppendValidMessageId(std::string_view group, int number, std::string_view domain, std::string& out) {
  std::string left(group);
  left += '.';
  AppendNumber(number, left);
  out += '<';
  AppendRepairedAtoms(left, out);
  out += '@';
  AppendRepairedAtoms(domain, out);
  out += '>';
}

std::string RepairMessageId(std::string_view id, std::string_view fallbackDomain) {
  const std::string_view inside = AngleContent(id);
  const std::size_t at = inside.rfind('@');
  std::string repaired = "<";
  AppendRepairedAtoms(inside.substr(0, at), repaired);
  repaired += '@';
  // With no '@', the whole inside is the left side and fallbackDomain the right, so "<ab>" with
  // domain d becomes "<ab@d>".
  AppendRepairedAtoms(at == std::string_view::npos ? fallbackDomain : inside.substr(at + 1), repaired);
  repaired += '>';
  return repaired;
}

std::optional<RoomMessageRef> ParseRoomMessageId(std::string_view id) {
  long long position = 1;
  if (!EqualsIgnoreAsciiCase(NextWord('.', id, position), "<Nifty")) return std::nullopt;
  RoomMessageRef ref;
  ref.forum = NextWord('.', id, position);
  // In a Patio the word after "Patio" is the owner's ID, which stands as the forum.
  if (EqualsIgnoreAsciiCase(ref.forum, "Patio")) ref.forum = NextWord('.', id, position);
  ref.room = NextWord('.', id, position);
  ref.number = NextWord('@', id, position);
  return ref;
}

std::string ContentMessageId(std::string_view message, std::string_view mailDomain) {
  // Two independent 64-bit hashes: 128 bits leave no room for two messages
  // of one archive to meet by chance.
  char digits[33];
  std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>(ContentHash(message)),
                static_cast<unsigned long long>(ContentHash(message, 0x84222325cbf29ce4ull)));
  std::string id = "<";
  id.append(digits).append(".logwright@").append(mailDomain).append(">");
  return id;
}

bool HeaderMessageId::Line(std::string_view line) {
  // Once ended, every further line is refused, so a body line such as "Message-Id: x" is never
  // read.
  if (ended_) return false;
  if (line.empty()) {
    ended_ = true;
    return false;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    // Continuation lines are added with their leading blanks, and Id later keeps only the span
    // between the brackets.
    if (inId_) value_.append(line);
    return true;
  }
  inId_ = false;
  const std::size_t colon = line.find(':');
  // The first Message-Id field counts, as a reader threads by it.
  if (value_.empty() && colon != std::string_view::npos &&
      EqualsIgnoreAsciiCase(line.substr(0, colon), "Message-Id")) {
    inId_ = true;
    value_.assign(line.substr(colon + 1));
  }
  return true;
}

std::optional<std::string> HeaderMessageId::Id() const {
  const std::size_t open = value_.find('<');
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = value_.find('>', open);
  if (close == std::string::npos) return std::nullopt;
  // Text outside the brackets, such as a trailing comment, is dropped.
  return value_.substr(open, close - open + 1);
}

std::optional<std::string> MessageIdOfHeader(std::string_view header) {
  HeaderMessageId reader;
  while (!header.empty()) {
    const std::size_t lf = header.find('\n');
    std::string_view line = header.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Stops at the empty line that ends the header, or after the last line when no LF follows it.
    if (!reader.Line(line) || lf == std::string_view::npos) break;
    header.remove_prefix(lf + 1);
  }
  return reader.Id();
}

}  // namespace lw
