#include "platform/file_access.h"
#include "platform/ini_reader.h"
#include "run/errors.h"

namespace lw {

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const FileError&) {
    // A missing or unreadable ini file only means the defaults apply.
    return CutToBuffer(defaultValue, bufferSize);
  }
  return ParseIniString(text, section, key, defaultValue, bufferSize);
}

}  // namespace lw
