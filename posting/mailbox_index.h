// Datula's mailbox index: one line per stored message, fields separated by
// TAB. Field 1 holds the flags, 2 the message's position in 512-byte blocks,
// 5 the subject, 9 the ids the message replies to, 15 its size in bytes.
// The index belongs to Datula: apart from the flags of the entries we post,
// every byte of it is Datula's business and must come back unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw {

// Returns the field that starts at the 1-based byte `position` and moves the
// position past the TAB that ends it. When the field is the line's last one,
// or the position lies outside the line, the position becomes -1; from -1
// every call gives the empty field.
std::string_view NextTabField(std::string_view line, long long& position);

// The flags of field 1 when it is exactly four hexadecimal digits (either
// case); nothing otherwise.
std::optional<unsigned> ParseIndexFlags(std::string_view field);

// Waiting to be posted: bits 0x10 and 0x80 both set.
constexpr bool IsWaiting(unsigned flags) { return (flags & 0x90u) == 0x90u; }

// Posted: bit 0x10 cleared and bit 0x01 set, every other bit kept.
constexpr unsigned MarkedFlags(unsigned flags) { return (flags & ~0x10u) | 0x01u; }

// Four upper-case hexadecimal digits.
std::string FormatIndexFlags(unsigned flags);

// The flags of an index line whose entry is waiting; nothing for every other
// line. Both the conversion and the marking pass decide by this one test, so
// an entry is never marked done without having been offered for posting.
std::optional<unsigned> WaitingFlags(std::string_view line);

// What the conversion reads of a waiting entry. The texts are views into the
// index line.
struct WaitingEntry {
  unsigned flags = 0;
  long long block = 0;  // field 2; a field that is no number counts as 0
  std::string_view subject;     // field 5, possibly holding MIME encoded words
  std::string_view replyField;  // field 9
  long long size = 0;  // field 15; a field that is no number counts as 0
};

// The entry of a waiting line; nothing for a line that is not waiting (which
// costs only the reading of its first field).
std::optional<WaitingEntry> ReadWaitingEntry(std::string_view line);

// The reply target: the field from its last "<" on, or the whole field when
// it holds no "<".
std::string_view ReplyTarget(std::string_view replyField);

// Where the stored message lies in a mailbox of `mailboxSize` bytes: its
// offset and how many bytes can be read there, clamped to what the file
// holds. A negative block or size, or a position at or past the end, leaves
// nothing to read.
struct StoredRange {
  std::uint64_t offset = 0;
  std::uint64_t count = 0;
};
StoredRange LocateStoredMessage(long long block, long long size, std::uint64_t mailboxSize);

// The waiting entries that a conversion pass settled (posted, or cancelled
// by the user), each by its line number in the index and the line's bytes as
// they were read. Entries left waiting (no answer, a stored message not yet
// whole) and entries that became waiting during the run are not in it.
class DecidedEntries {
 public:
  // Lines are added in index order, counted from 0.
  void Add(std::size_t lineNumber, std::string_view line);
  // True when that line was settled and still holds the same bytes; a line
  // that changed since (Datula rewrote it) is left for a later run.
  bool Contains(std::size_t lineNumber, std::string_view line) const;
  std::size_t size() const { return lines_.size(); }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> lines_;  // line number, hash of its bytes
};

// Replaces the index with a copy in which every decided entry is marked and
// every other byte is as it was, each line ending in CR LF. The copy is
// written whole to a new temporary file named from `temporaryStem` beside
// the index (through a symbolic link, beside its target), forced to the disk
// and renamed over the index in one step, so the index is at every moment
// either the old one or the new one, whole. Throws FileError; the index is
// then unchanged.
// `beforeRename` is called with the new index's temporary path, complete
// and on the disk, right before the rename.
void MarkWaitingEntries(const std::string& indexPath, const std::string& temporaryStem,
                        const DecidedEntries& decided,
                        const std::function<void(const std::string& newIndex)>& beforeRename = {});

}  // namespace lw
