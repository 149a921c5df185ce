// Byte-string helpers for Shift_JIS text. Positions in the log grammar are
// 1-based; these helpers say so where they take one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

// A Shift_JIS lead byte: the first byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Character search: the 0-based offset of the first occurrence of `needle`
// at or after `from` that starts on a character boundary, or npos. It steps
// over double-byte characters, so it never matches at a second byte.
std::size_t CharFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// Removes leading and trailing bytes of value 0x20 or less.
std::string_view Trim(std::string_view text);

// Upper and lower case of the ASCII letters only.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// A decimal integer with an optional leading sign that fits in 32 bits;
// anything else (the empty text too) gives nothing.
std::optional<int> ParseDecimal(std::string_view text);

// Copy of `count` bytes from 1-based byte `index`: stops at the end of the
// text, a start before byte 1 counts as byte 1, and a start past the end or a
// count of zero or less gives the empty text.
std::string_view CopyBytes(std::string_view text, long long index, long long count);

}  // namespace lw
