// Byte-string helpers that look only at ASCII: blanks and control bytes,
// letter case, digits, and byte copies by position. A Shift_JIS second byte
// may look like an ASCII letter, so none of these is a character search (see
// sjis_text.h for that). Positions in the log grammar are 1-based; these
// helpers say so where they take one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

// The trimmers, one per rule, each named for the bytes it removes.
// Leading and trailing bytes of value 0x20 or less: space and the control
// bytes (the log's fields).
std::string_view TrimSpaceAndControls(std::string_view text);
// Leading and trailing spaces and tabs (the registry file).
std::string_view TrimSpacesAndTabs(std::string_view text);
// Leading spaces and tabs, and trailing spaces, tabs and CRs (the ini file,
// whose lines may end in CR LF).
std::string_view TrimSpacesTabsAndTrailingCrs(std::string_view text);

// Upper and lower case of the ASCII letters only.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// The value of a hexadecimal digit, either case; -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A decimal integer with an optional leading sign that fits in 32 bits;
// anything else (the empty text too) gives nothing.
std::optional<int> ParseDecimal(std::string_view text);

// Copy of `count` bytes from 1-based byte `index`: stops at the end of the
// text, a start before byte 1 counts as byte 1, and a start past the end or a
// count of zero or less gives the empty text.
std::string_view CopyBytes(std::string_view text, long long index, long long count);

}  // namespace lw
