#include "posting/stored_body.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace lw {

namespace {

// Of the bytes an entry's size covers, the last ones are not the message's.
constexpr std::uint64_t kStoredTrailer = 3;

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Reads the range from `at` on into the buffer; fewer bytes when the range or
// the file ends first.
std::string_view ReadBlock(const FileHandle& mailbox, StoredRange range, std::uint64_t at, std::span<char> buffer) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.count - at));
  return {buffer.data(), ReadAt(mailbox, range.offset + at, buffer.data(), want)};
}

}  // namespace

std::optional<StoredRange> FindStoredBody(const FileHandle& mailbox, StoredRange stored, std::span<char> buffer) {
  // One pass over every byte: the text's end depends on how many bytes the
  // read gives (the mailbox may be shorter than its index says), and the
  // first zero byte may lie anywhere.
  std::optional<std::uint64_t> bodyStart;
  std::optional<std::uint64_t> zero;
  constexpr std::size_t kSeam = kHeaderEnd.size() - 1;
  std::string seam;  // the last bytes before the block, where CR LF CR LF may begin
  std::uint64_t read = 0;
  while (read < stored.count) {
    const std::string_view block = ReadBlock(mailbox, stored, read, buffer);
    if (!zero) {
      if (const std::size_t at = block.find('\0'); at != std::string_view::npos) zero = read + at;
    }
    if (!bodyStart) {
      // First across the seam with the block before, then within the block.
      const std::string joint = seam + std::string(block.substr(0, kSeam));
      if (const std::size_t at = joint.find(kHeaderEnd); at != std::string::npos) {
        bodyStart = read - seam.size() + at + kHeaderEnd.size();
      } else if (const std::size_t in = block.find(kHeaderEnd); in != std::string_view::npos) {
        bodyStart = read + in + kHeaderEnd.size();
      }
      seam = (seam + std::string(block.substr(block.size() - std::min(block.size(), kSeam))));
      seam.erase(0, seam.size() - std::min(seam.size(), kSeam));
    }
    const bool fileEnded = block.size() < std::min<std::uint64_t>(buffer.size(), stored.count - read);
    read += block.size();
    if (fileEnded) break;
  }
  std::uint64_t textEnd = read > kStoredTrailer ? read - kStoredTrailer : 0;
  if (zero) textEnd = std::min(textEnd, *zero);
  if (!bodyStart || *bodyStart > textEnd) return std::nullopt;
  return StoredRange{stored.offset + *bodyStart, textEnd - *bodyStart};
}

void WriteStoredBody(const FileHandle& mailbox, StoredRange body, TAutoSjisConv& conv, std::span<char> buffer,
                     OutputFile& out) {
  JapaneseCodeDetector detector;
  for (std::uint64_t read = 0; read < body.count;) {
    const std::string_view block = ReadBlock(mailbox, body, read, buffer);
    if (block.empty() || detector.Feed(block)) break;
    read += block.size();
  }
  conv.Begin(detector.Result());

  // The bytes a piece leaves (the start of an escape or of a pair) lead the
  // next one, at the buffer's start.
  std::size_t carried = 0;
  for (std::uint64_t read = 0;;) {
    const std::string_view block = ReadBlock(mailbox, body, read, buffer.subspan(carried));
    read += block.size();
    const bool last = read == body.count || block.empty();
    const TAutoSjisConv::Piece piece = conv.ConvertPiece(buffer.data(), carried + block.size(), last);
    out.Write({buffer.data(), piece.length});
    if (last || piece.ended) return;
    carried = carried + block.size() - piece.consumed;
    std::memmove(buffer.data(), buffer.data() + piece.consumed, carried);
  }
}

}  // namespace lw
