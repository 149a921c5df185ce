/*
 * Scans one delimited word per call by 1-based byte position, with -1 marking a used-up line.
 */
#include "encoding/next_word.h"

namespace lw {

std::string_view NextWord(char delimiter, std::string_view line, long long& position) {
  const long long n = static_cast<long long>(line.size());
  long long p = position;
  if (p < 1 || p > n) {
    position = -1;
    return {};
  }
  while (p < n && line[p - 1] == delimiter) ++p;
  if (p >= n) {
    position = -1;
    return {};
  }
  const long long start = p;
  while (p <= n && line[p - 1] != delimiter) ++p;
  std::string_view word = line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(p - start));
  // For example, "ab,cd" from position 1 gives "ab" and position 4, then "cd" and -1.
  position = p < n ? p + 1 : -1;
  return word;
}

}  // namespace lw
