#include "run/errors.h"

namespace lw {

std::string FormatMessage(std::string_view pattern, std::string_view value) {
  std::string out;
  out.reserve(pattern.size() + value.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      out.append(value);
      out.append(pattern.substr(i + 2));
      return out;
    }
    out.push_back(pattern[i]);
  }
  return out;
}

void ThrowConversionError(std::string_view pattern, std::string_view value) {
  throw ConversionError(FormatMessage(pattern, value));
}

}  // namespace lw
