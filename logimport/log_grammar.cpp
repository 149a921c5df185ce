#include "logimport/log_grammar.h"

#include <cstring>
#include <optional>

#include "encoding/sjis_literals.h"
#include "encoding/ascii_text.h"
#include "encoding/sjis_text.h"
#include "logimport/mail_date.h"
#include "encoding/next_word.h"
#include "run/message_id.h"

namespace lw {

namespace {

constexpr std::string_view kRoomMark = "MES(";
constexpr std::string_view kPatioPromptMark = "PATIO(N)>";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may follow a prompt mark: the command the user typed, in ASCII.
bool IsTypedCommand(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != ':' && !IsDigit(c) && !IsAsciiLetter(c)) return false;
  return true;
}

// Whether "■ information ■" occurs on a character boundary. Most lines of a
// log are body text that passes here, so the scan looks for the mark's rare
// second byte (0xA1) with memchr before it compares anything.
bool ContainsInformationMark(std::string_view line) {
  const std::string_view mark = sjis::kInformation;
  if (line.size() < mark.size()) return false;
  const char* const begin = line.data();
  const char* const last = begin + (line.size() - mark.size());  // last possible start
  const char* from = begin + 1;
  while (from <= last + 1) {
    const void* hit = std::memchr(from, mark[1], static_cast<std::size_t>(last + 1 - from + 1));
    if (hit == nullptr) return false;
    const char* start = static_cast<const char*>(hit) - 1;
    if (std::memcmp(start, mark.data(), mark.size()) == 0) return CharFind(line, mark) != std::string_view::npos;
    from = static_cast<const char*>(hit) + 1;
  }
  return false;
}

}  // namespace

LogRoom::LogRoom() : Name(sjis::kUnknownRoomName) {}

bool IsPatioPrompt(std::string_view line) { return line == sjis::kPatioPrompt; }

std::string ParsePatioOwner(std::string_view line, std::string_view currentOwner, std::string_view myId) {
  if (!line.starts_with(sjis::kFullWidthColon)) return std::string(currentOwner);
  // The whole ID the user typed: the service's IDs are eight bytes long, and
  // the owner names the Patio in every newsgroup and message identifier.
  std::string_view typed = line.substr(sjis::kFullWidthColon.size());
  std::size_t begin = typed.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string(myId);
  std::size_t end = typed.find(' ', begin);
  if (end == std::string_view::npos) end = typed.size();
  return std::string(typed.substr(begin, end - begin));
}

bool IsRoomHeader(std::string_view line) {
  const std::size_t n = line.size();
  return n >= 2 && line[0] == '-' && line[1] == ' ' && line[n - 2] == ' ' && line[n - 1] == '-' &&
         line.find(kRoomMark) != std::string_view::npos;
}

LogRoom ParseRoomHeader(std::string_view line, std::string_view patioOwner) {
  LogRoom room;
  room.HeaderLine.assign(line);
  const std::size_t at = line.find(kRoomMark);
  if (at == std::string_view::npos) return room;
  const long long n = static_cast<long long>(line.size());
  const long long p = static_cast<long long>(at) + 1;

  room.Number = ParseDecimal(CopyBytes(line, p + 4, 2)).value_or(0);
  room.Name.assign(TrimSpaceAndControls(CopyBytes(line, p + 8, n - p - 18)));
  if (p > 3) {
    long long position = 3;
    room.Forum.assign(NextWord(' ', line, position));
  } else {
    // "- " straight followed by the room: a Patio, known by its owner.
    room.Forum.assign("Patio.");
    room.Forum.append(patioOwner);
  }
  room.Newsgroup = RoomGroup(room.Forum, room.Number);
  room.Date = RoomDate(CopyBytes(line, n - 9, 8));
  return room;
}

bool IsForumHeader(std::string_view line) {
  // Cheapest tests first: most lines of a log are body text.
  if (line.size() < 40 || !IsDigit(line[0])) return false;
  long long position = 1;
  std::string_view word = NextWord(' ', line, position);
  const std::size_t slash = word.find('/');
  if (slash == std::string_view::npos) return false;
  const std::size_t s = slash + 1;
  if (s < 4 || s > 7 || word.size() != 2 * s - 1) return false;
  return AllDigits(line.substr(0, s - 1)) && AllDigits(line.substr(s, s - 1));
}

bool ParseForumHeader(std::string_view line1, std::string_view line2, LogMessage& message) {
  long long position = 1;
  std::string_view word = NextWord(' ', line1, position);
  const long long k = static_cast<long long>(word.size() / 2);
  std::optional<int> number = ParseDecimal(CopyBytes(word, 1, k));
  if (!number) return false;
  message.MessageNumber = *number;

  message.UserId.assign(NextWord(' ', line1, position));
  message.AuthorName.assign(TrimSpaceAndControls(CopyBytes(line1, position, 39 - position)));
  message.Subject.assign(TrimSpaceAndControls(CopyBytes(line1, 39, 80)));

  long long position2 = 5;
  std::string_view date = NextWord(' ', line2, position2);
  std::string_view time = NextWord(' ', line2, position2);
  message.Date = MessageDate(date, time);
  std::string_view reply = NextWord(' ', line2, position2);
  message.ReplyToNumber = reply.empty() ? 0 : ParseDecimal(CopyBytes(reply, 1, k)).value_or(0);
  return true;
}

bool IsMailHeader(std::string_view line) {
  const std::size_t n = line.size();
  if (n < 39) return false;
  // The word from byte 39 must be exactly yy/mm/dd. Checked in place rather
  // than with NextWord, which would run to the end of every long body line.
  std::size_t at = 38;
  while (at < n - 1 && line[at] == ' ') ++at;
  if (at >= n - 1 || n - at < 8) return false;
  if (n - at > 8 && line[at + 8] != ' ') return false;
  const std::string_view date = line.substr(at, 8);
  if (date[2] != '/' || date[5] != '/') return false;
  static constexpr std::size_t kDigitAt[] = {0, 1, 3, 4, 6, 7};
  for (std::size_t i : kDigitAt)
    if (!IsDigit(date[i])) return false;
  long long position = 1;
  return ParseDecimal(NextWord(' ', line, position)).value_or(0) != 0;
}

bool ParseMailHeader(std::string_view line1, std::string_view line2, LogMessage& message) {
  long long position = 1;
  if (ParseDecimal(NextWord(' ', line1, position)).value_or(0) <= 0) return false;
  message.AuthorName.assign(TrimSpaceAndControls(CopyBytes(line1, position, 22 - position)));

  position = 22;
  message.UserId.assign(NextWord(' ', line1, position));
  std::string_view date = NextWord(' ', line1, position);
  std::string_view time = NextWord(' ', line1, position);
  message.Date = MessageDate(date, time);

  const std::size_t mark = line2.find(sjis::kSubjectMark);
  if (mark == std::string_view::npos) return false;
  message.Subject.assign(TrimSpaceAndControls(CopyBytes(line2, static_cast<long long>(mark + sjis::kSubjectMark.size()) + 1, 80)));
  message.ReplyToNumber = 0;
  return true;
}

bool IsCommandPrompt(std::string_view line) {
  if (ContainsInformationMark(line)) return true;
  if (line.starts_with(sjis::kPromptMark)) return IsTypedCommand(line.substr(sjis::kPromptMark.size()));
  if (line.starts_with(kPatioPromptMark)) return IsTypedCommand(line.substr(kPatioPromptMark.size()));
  return false;
}

bool IsMailMenu(std::string_view line) { return line == sjis::kMailMenu; }

bool IsPlainLine(std::string_view line) {
  if (line.empty()) return true;
  switch (static_cast<unsigned char>(line[0])) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '+':  // a mail list number read with its sign
    case '-':  // a room header, or a signed mail list number
    case 'I':  // the Patio prompt
    case 'P':  // the Patio's command prompt
      return false;
    case ' ':
      // The mail list number may stand after spaces; a mail header is at
      // least 39 bytes long.
      return line.size() < 39;
    case 0x81:
      // "＞" opens the service's command prompt.
      return line.size() < 2 || line[1] != sjis::kPromptMark[1];
    case 0x8E:
      // The mail menu's first character.
      return line != sjis::kMailMenu;
    default:
      return true;
  }
}

}  // namespace lw
