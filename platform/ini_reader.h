// Reads one value of an ini file the way the platform's profile reader does:
// section and key names match without regard to case, the value is cut to
// the buffer's size less one byte, and a missing file, section or key gives
// the default. On Windows it is the system's own reader
// (GetPrivateProfileString); elsewhere ParseIniString below does its work.
#pragma once

#include <string>
#include <string_view>

namespace lw {

inline constexpr std::size_t kIniBufferSize = 2048;

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = kIniBufferSize);

// The same over the text of an ini file already in memory (the reader of
// platforms without a profile API).
std::string ParseIniString(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view defaultValue, std::size_t bufferSize = kIniBufferSize);

// At most bufferSize - 1 bytes of `value`, as a buffer of that size holds.
std::string CutToBuffer(std::string_view value, std::size_t bufferSize);

}  // namespace lw
