// Shift_JIS text by characters: which bytes start a double-byte character,
// and a search that never matches at a second byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace lw {

// A Shift_JIS lead byte: the first byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Character search: the 0-based offset of the first occurrence of `needle`
// at or after `from` that starts on a character boundary, or npos. It steps
// over double-byte characters, so it never matches at a second byte.
std::size_t CharFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// The start of `text`, at most `limit` bytes, never cut inside a character.
std::string_view LeadingCharacters(std::string_view text, std::size_t limit);

}  // namespace lw
