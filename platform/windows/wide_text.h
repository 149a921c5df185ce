// UTF-8, the program's encoding of paths and settings text, to and from the
// UTF-16 of the Windows wide API.
#pragma once

#include <string>
#include <string_view>

namespace lw::win {

// A UTF-8 path for the wide file API; a path that is no valid UTF-8 throws
// FileError (invalid file name).
std::wstring WidePath(std::string_view utf8);
// Any UTF-8 text; invalid bytes become U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view wide);

}  // namespace lw::win
