#include "posting/mailbox_index.h"

#include <algorithm>
#include <functional>

#include "encoding/ascii_text.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/replace_file.h"

namespace lw {

namespace {

constexpr std::uint64_t kBlockSize = 512;

long long NumberOrZero(std::string_view field) { return ParseDecimal(field).value_or(0); }

}  // namespace

std::string_view NextTabField(std::string_view line, long long& position) {
  if (position < 1 || static_cast<unsigned long long>(position) > line.size()) {
    position = -1;
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(position - 1);
  const std::size_t tab = line.find('\t', start);
  if (tab == std::string_view::npos) {
    position = -1;
    return line.substr(start);
  }
  position = static_cast<long long>(tab) + 2;
  return line.substr(start, tab - start);
}

std::optional<unsigned> ParseIndexFlags(std::string_view field) {
  if (field.size() != 4) return std::nullopt;
  unsigned flags = 0;
  for (char c : field) {
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    flags = flags * 16 + static_cast<unsigned>(digit);
  }
  return flags;
}

std::string FormatIndexFlags(unsigned flags) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[flags & 0xFu];
    flags >>= 4;
  }
  return text;
}

std::optional<unsigned> WaitingFlags(std::string_view line) {
  long long position = 1;
  std::optional<unsigned> flags = ParseIndexFlags(NextTabField(line, position));
  if (!flags || !IsWaiting(*flags)) return std::nullopt;
  return flags;
}

std::optional<WaitingEntry> ReadWaitingEntry(std::string_view line) {
  long long position = 1;
  std::optional<unsigned> flags = ParseIndexFlags(NextTabField(line, position));
  if (!flags || !IsWaiting(*flags)) return std::nullopt;
  WaitingEntry entry;
  entry.flags = *flags;
  for (int field = 2; field <= 15 && position != -1; ++field) {
    std::string_view text = NextTabField(line, position);
    switch (field) {
      case 2: entry.block = NumberOrZero(text); break;
      case 5: entry.subject = text; break;
      case 9: entry.replyField = text; break;
      case 15: entry.size = NumberOrZero(text); break;
      default: break;
    }
  }
  return entry;
}

std::string_view ReplyTarget(std::string_view replyField) {
  std::size_t open = replyField.rfind('<');
  return open == std::string_view::npos ? replyField : replyField.substr(open);
}

StoredRange LocateStoredMessage(long long block, long long size, std::uint64_t mailboxSize) {
  StoredRange range;
  if (block < 0 || size <= 0) return range;
  range.offset = static_cast<std::uint64_t>(block) * kBlockSize;
  if (range.offset >= mailboxSize) return range;
  range.count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), mailboxSize - range.offset);
  return range;
}

void DecidedEntries::Add(std::size_t lineNumber, std::string_view line) {
  lines_.emplace_back(lineNumber, std::hash<std::string_view>{}(line));
}

bool DecidedEntries::Contains(std::size_t lineNumber, std::string_view line) const {
  auto found = std::lower_bound(lines_.begin(), lines_.end(), std::make_pair(lineNumber, std::size_t{0}));
  return found != lines_.end() && found->first == lineNumber &&
         found->second == std::hash<std::string_view>{}(line);
}

void MarkWaitingEntries(const std::string& indexPath, const std::string& temporaryStem,
                        const DecidedEntries& decided,
                        const std::function<void(const std::string& newIndex)>& beforeRename) {
  // Datula's file is copied as it lies on the disk: a 0x1A at the start of a
  // line or a lone CR is data here, not the end of a text.
  LineReader index(indexPath, LineRules::Faithful);
  // A last line that ends in a lone CR and no LF: the reader takes that CR
  // for the line's end, but it is a byte of the line, and goes back with it.
  const bool lastLineEndsInCr = [&] {
    FileHandle file = OpenForReading(indexPath);
    const std::uint64_t size = FileSize(file);
    const bool cr = size > 0 && ReadAt(file, size - 1, 1) == "\r";
    file.Close();
    return cr;
  }();
  ReplaceFileAtomically(indexPath, temporaryStem, [&](OutputFile& out) {
    std::string_view line;
    for (std::size_t lineNumber = 0; index.ReadLine(line); ++lineNumber) {
      std::optional<unsigned> flags = WaitingFlags(line);
      if (flags && decided.Contains(lineNumber, line)) {
        // A waiting entry's field 1 is exactly its first four bytes.
        out.Write(FormatIndexFlags(MarkedFlags(*flags)));
        out.Write(line.substr(4));
      } else {
        out.Write(line);
      }
      // The view of the line stays valid across the look-ahead for the end.
      if (lastLineEndsInCr && index.AtEnd()) out.Write("\r");
      out.Write("\r\n");
    }
    // Closed before the rename, so that no failure can follow the replacement.
    index.Close();
  }, beforeRename);
}

}  // namespace lw
