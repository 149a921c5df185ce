// The word scanner of the log grammar, also used to read reply targets: a
// byte scanner over Shift_JIS text.
#pragma once

#include <string_view>

namespace lw {

// Returns the next word of `line` delimited by `delimiter`, starting at the
// 1-based byte `position`, and moves the position past the word and the one
// delimiter after it. Leading delimiters are skipped. The position becomes
// -1 when the line is used up; from -1 every call gives the empty word. A
// word made of the line's last byte alone is not returned.
std::string_view NextWord(char delimiter, std::string_view line, long long& position);

}  // namespace lw
