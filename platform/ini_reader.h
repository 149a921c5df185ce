// Reads one value of an ini file the way the platform's profile reader does:
// section and key names match without regard to case, the value is cut to
// the buffer's size less one byte, and a missing file, section or key gives
// the default.
#pragma once

#include <string>
#include <string_view>

namespace lw {

inline constexpr std::size_t kIniBufferSize = 2048;

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = kIniBufferSize);

// The same over the text of an ini file already in memory.
std::string ParseIniString(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view defaultValue, std::size_t bufferSize = kIniBufferSize);

}  // namespace lw
