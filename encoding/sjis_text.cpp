/*
 * Walks Shift_JIS text one character at a time, stepping two bytes after a lead byte and one
 * otherwise, so matches and cuts land only on character boundaries.
 */
#include "encoding/sjis_text.h"

namespace lw {

std::size_t CharFind(std::string_view text, std::string_view needle, std::size_t from) {
  // An empty needle matches at `from` itself, without aligning to a character boundary.
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  std::size_t i = 0;
  // Walk from the start so that `from` is reached on a character boundary.
  while (i < from && i < text.size()) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  while (i + needle.size() <= text.size()) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
    i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return std::string_view::npos;
}

std::string_view LeadingCharacters(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = 0;
  while (end < limit) {
    const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    // With limit 3 and a lead byte at offset 2, end goes 0, 1, 2; the next step to 4 passes 3, so
    // two bytes are kept.
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace lw
