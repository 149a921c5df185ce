// The code converter against its in-place model on every input, whole and in
// two halves through one converter: the same bytes, never longer than the
// input, and a call never inherits a shift state from the call before. Then
// the input as a large body goes: decided and converted in pieces whose ends
// the input's own bytes choose, which must give the whole text's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoding/sjisconv.h"
#include "support.h"
#include "tests/support/sjisconv_model.h"

namespace {

// Pieces of 1 to 8 bytes, their lengths taken from the text's bytes.
std::size_t PieceEnd(std::string_view text, std::size_t at) {
  return std::min(text.size(), at + 1 + static_cast<unsigned char>(text[at]) % 8);
}

std::string ConvertInPieces(std::string_view text) {
  lw::JapaneseCodeDetector detector;
  for (std::size_t at = 0; at < text.size() && !detector.Feed(text.substr(at, PieceEnd(text, at) - at));) {
    at = PieceEnd(text, at);
  }
  lw::TAutoSjisConv converter;
  converter.Begin(detector.Result());
  std::string result;
  std::string pending;
  for (std::size_t at = 0;;) {
    const std::size_t end = at < text.size() ? PieceEnd(text, at) : at;
    pending.append(text.substr(at, end - at));
    at = end;
    const bool last = at == text.size();
    const auto piece = converter.ConvertPiece(pending.data(), pending.size(), last);
    result.append(pending, 0, piece.length);
    if (last || piece.ended) return result;
    lw::fuzz::Check(pending.size() - piece.consumed <= 2, "a piece left more than two bytes");
    pending.erase(0, piece.consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lw::fuzz::Check;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static lw::TAutoSjisConv converter;
  static lw::testing::InPlaceModel model;
  const std::size_t half = size / 2;
  for (std::string_view piece : {input, input.substr(0, half), input.substr(half)}) {
    std::string out = converter.Convert(piece);
    Check(out == model.Convert(std::string(piece)), "Convert differs from the in-place model");
    Check(out.size() <= piece.size(), "Convert grew the text");
    Check(converter.Convert("ab\r\ncd") == "ab\r\ncd", "plain ASCII changed after an earlier call");
  }
  Check(ConvertInPieces(input) == converter.Convert(input), "the conversion in pieces differs from the whole");
  return 0;
}
