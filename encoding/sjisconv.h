// Detects whether a Japanese text is JIS (ISO-2022-JP), EUC-JP or Shift_JIS
// and returns it as Shift_JIS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lw {

// The code a Japanese text is written in.
enum class JapaneseCode { Jis, Euc, Sjis };

// Decides a text's code from its bytes as they arrive, piece after piece, so
// that a text too large to hold is decided as if it were read whole: the
// first line that holds a byte of 0x80 or above decides, and a text without
// one is 7-bit and therefore JIS. The text ends at its first 0x00 byte.
class JapaneseCodeDetector {
 public:
  // Takes the next bytes of the text; true once the code is decided, that is
  // no later bytes can change it.
  bool Feed(std::string_view bytes);
  // The code of the text, the bytes fed so far taken as all of it.
  JapaneseCode Result() const;

 private:
  enum class Stage { BeforeHighByte, InDecidingLine, Decided };
  void EndDecidingLine();

  Stage stage_ = Stage::BeforeHighByte;
  JapaneseCode code_ = JapaneseCode::Jis;
  // Within the deciding line: an SS2 (0x8E) was seen, where the byte after
  // the last one stands (0 none yet, 1 awaited, 2 katakana), and whether the
  // line read as pairs has a first byte waiting for its second.
  bool sawSs2_ = false;
  int ss2State_ = 0;
  bool awaitingSecond_ = false;
};

class TAutoSjisConv {
 public:
  // The text in Shift_JIS. Never fails; the result is never longer than the
  // input and stops at the input's first 0x00 byte.
  std::string Convert(std::string_view text);
  // The same conversion on the `size` bytes at `text`, rewritten in place:
  // the result is the first bytes of the buffer, and its length is
  // returned. For a large text this saves the copy that Convert makes.
  std::size_t ConvertInPlace(char* text, std::size_t size);

  // The same conversion for a text that arrives in pieces (a body too large
  // to hold): Begin with the code JapaneseCodeDetector found for the whole
  // text, then ConvertPiece on each piece in turn. The pieces' results, one
  // after the other, are what ConvertInPlace gives for the whole text.
  void Begin(JapaneseCode code);
  struct Piece {
    std::size_t length = 0;    // of the result, at the start of the buffer
    std::size_t consumed = 0;  // bytes of the input taken
    bool ended = false;        // the text ended here (a 0x00, or an EUC 0x80)
  };
  // Rewrites the `size` bytes at `text` in place. Unless `last`, the bytes
  // not consumed (at most two: the start of an escape sequence or of a pair)
  // must lead the next piece. Once a piece has ended the text, no later
  // piece is to be converted.
  Piece ConvertPiece(char* text, std::size_t size, bool last);

 private:
  // The loop of one detected code over the `n` bytes at `text`, rewriting
  // them in place; gives the result's length. No step starts at or after
  // `limit`: where the text goes on after `n`, a step that starts at most
  // two bytes before its end could need bytes that are not there yet. `r`
  // gives back where the reading stopped; a result of `r < limit` means the
  // text ended there.
  std::size_t ConvertJis(unsigned char* text, std::size_t n, std::size_t limit, std::size_t& r);
  std::size_t ConvertEuc(unsigned char* text, std::size_t n, std::size_t limit, std::size_t& r);
  // ESC c1 c2 taken as a JIS shift: sets the modes it selects, or gives false
  // when it is none of them.
  bool TakeJisEscape(unsigned char c1, unsigned char c2);

  JapaneseCode code_ = JapaneseCode::Sjis;
  bool kanjiMode_ = false;
  bool kanaMode_ = false;
};

}  // namespace lw
