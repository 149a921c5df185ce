/*
 * Each function looks at single bytes and treats only the ASCII ranges specially, so Shift_JIS
 * bytes pass through unchanged; the trimmers return views into the caller's text, which must
 * outlive them.
 */
#include "encoding/ascii_text.h"

#include <climits>

namespace lw {

std::string_view TrimSpaceAndControls(std::string_view text) {
  // Bytes are compared as unsigned char; with a signed char, every byte from 0x80 up would be
  // negative and be trimmed as a control byte.
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view TrimSpacesTabsAndTrailingCrs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::optional<int> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A lone sign gives nothing, just as the empty text does.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The loop stops once the value passes INT_MAX + 1, so long long cannot overflow on long digit
    // strings. INT_MAX + 1 itself is let through so that "-2147483648" parses, while "2147483648"
    // fails at the range check below.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

std::string_view CopyBytes(std::string_view text, long long index, long long count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<long long>(text.size())) return {};
  std::size_t start = static_cast<std::size_t>(index - 1);
  std::size_t available = text.size() - start;
  // The count is compared as unsigned only once it is known to be positive. For example, "abcdef"
  // with index 5 and count 10 starts at offset 4, has 2 bytes available and gives "ef".
  std::size_t n = static_cast<unsigned long long>(count) < available ? static_cast<std::size_t>(count) : available;
  return text.substr(start, n);
}

}  // namespace lw
