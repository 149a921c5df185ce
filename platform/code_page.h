// Code page 932 to UTF-8 and back, for showing the core's Shift_JIS text on
// this platform's terminal and windows, and for writing standard mail.
// Conversion never fails: a byte that does not decode is shown as U+FFFD (or
// "?" on the way back).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lw {

std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

// Code page 932 to UTF-8 for text that streams by line after line (a whole
// log's bodies). Gives exactly what SjisToUtf8 gives, but asks the system's
// codec only once per character code: its answers are kept in a table filled
// on first use, so a line costs a table look-up per character instead of a
// call into the codec.
class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;

  // Appends the UTF-8 form of `sjis` to `out`.
  void Append(std::string_view sjis, std::string& out) const;

 private:
  // One code's UTF-8 bytes (at most three for code page 932, which lies in
  // the basic plane) in the low bytes, their count in the top byte; 0 when
  // the codec refuses the code.
  struct Tables;
  std::unique_ptr<Tables> tables_;
  // The codec takes every ASCII byte for itself, as it does on this system.
  bool asciiUnchanged_ = false;
};

}  // namespace lw
