/*
 * Fills message patterns and raises the number-or-date failure.
 */
#include "run/errors.h"

namespace lw {

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' before any other character is copied as it is, and so is a '%' that ends the pattern.
    if (next != values.end() && pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      out.append(*next++);
      ++i;
      continue;
    }
    out.push_back(pattern[i]);
  }
  return out;
}

void ThrowNotNumberOrDate(std::string_view pattern, std::string_view value) {
  throw NotNumberOrDateError(FormatMessage(pattern, value));
}

}  // namespace lw
