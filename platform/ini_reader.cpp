#include "platform/ini_reader.h"

#include "encoding/ascii_text.h"

namespace lw {

std::string CutToBuffer(std::string_view value, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  return std::string(value.substr(0, bufferSize - 1));
}

std::string ParseIniString(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view defaultValue, std::size_t bufferSize) {
  // An editor may have put a UTF-8 byte order mark before the first section.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  bool inSection = false;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = TrimSpacesTabsAndTrailingCrs(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      // Only the first section of that name counts; a later one is ignored.
      if (inSection) break;
      inSection = EqualsIgnoreAsciiCase(TrimSpacesTabsAndTrailingCrs(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;

    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!EqualsIgnoreAsciiCase(TrimSpacesTabsAndTrailingCrs(line.substr(0, eq)), key)) continue;
    std::string_view value = TrimSpacesTabsAndTrailingCrs(line.substr(eq + 1));
    // One pair of matching quotes around the whole value is not part of it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return CutToBuffer(value, bufferSize);
  }
  return CutToBuffer(defaultValue, bufferSize);
}

}  // namespace lw
