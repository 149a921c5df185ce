// Detects whether a Japanese text is JIS (ISO-2022-JP), EUC-JP or Shift_JIS
// and returns it as Shift_JIS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lw {

class TAutoSjisConv {
 public:
  // The text in Shift_JIS. Never fails; the result is never longer than the
  // input and stops at the input's first 0x00 byte.
  std::string Convert(std::string_view text);
  // The same conversion on the `size` bytes at `text`, rewritten in place:
  // the result is the first bytes of the buffer, and its length is
  // returned. For a large text this saves the copy that Convert makes.
  std::size_t ConvertInPlace(char* text, std::size_t size);

 private:
  // The loop of one detected code over the `n` bytes at `text`, rewriting
  // them in place; gives the result's length.
  std::size_t ConvertJis(unsigned char* text, std::size_t n);
  std::size_t ConvertEuc(unsigned char* text, std::size_t n);
  // ESC c1 c2 taken as a JIS shift: sets the modes it selects, or gives false
  // when it is none of them.
  bool TakeJisEscape(unsigned char c1, unsigned char c2);

  bool kanjiMode_ = false;
  bool kanaMode_ = false;
};

}  // namespace lw
