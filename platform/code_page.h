// Code page 932 to UTF-8 and back, for showing the core's Shift_JIS text on
// this platform's terminal and windows. Conversion never fails: a byte that
// does not decode is shown as U+FFFD (or "?" on the way back).
#pragma once

#include <string>
#include <string_view>

namespace lw {

std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

}  // namespace lw
