// How this platform writes paths. On Windows "\" joins folder and name, "/"
// is taken as a separator too, and a drive's ":" ends the folder part; on
// POSIX systems "/" alone. Paths are UTF-8 (or Shift_JIS in the status
// list), where none of these bytes can be the second byte of a character.
#pragma once

#include <string_view>

namespace lw {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kFolderEnds = "\\/:";
inline constexpr std::string_view kSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kFolderEnds = "/";
inline constexpr std::string_view kSeparators = "/";
#endif

}  // namespace lw
