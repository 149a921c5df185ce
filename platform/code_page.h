// Code page 932 to UTF-8 and back, for showing the core's Shift_JIS text on
// this platform's terminal and windows, and for writing standard mail.
// Conversion never fails: a byte that does not decode is shown as U+FFFD (or
// "?" on the way back).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lw {

std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

// Code page 932 to UTF-8 for text that streams by line after line (a whole
// log's bodies). Gives exactly what SjisToUtf8 gives, but asks the system's
// codec only once per character code, the first time the program meets it:
// its answers are kept in a table shared by every decoder, so a line costs a
// table look-up per character instead of a call into the codec, and a run
// pays only for the characters its text holds. Safe to use from any thread.
class Cp932Decoder {
 public:
  // Appends the UTF-8 form of `sjis` to `out`.
  void Append(std::string_view sjis, std::string& out) const;

  // The room Decode needs for `sjisBytes` bytes: three bytes of UTF-8 at
  // most for each byte, and one more.
  static constexpr std::size_t MaxDecodedSize(std::size_t sjisBytes) { return 3 * sjisBytes + 1; }
  // Writes the UTF-8 form of `sjis` at `dst`, which has MaxDecodedSize
  // bytes of room; returns the end of what it wrote.
  char* Decode(std::string_view sjis, char* dst) const;
  // The same up to the first CR of `sjis` (or its end), for text whose lines
  // end in CR LF: moves `dst` past what it wrote and gives how many bytes of
  // `sjis` it read, that is where the CR is.
  std::size_t DecodeToCr(std::string_view sjis, char*& dst) const;
};

}  // namespace lw
