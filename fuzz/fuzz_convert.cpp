// The code converter against its in-place model on every input, whole and in
// two halves through one converter: the same bytes, never longer than the
// input, and a call never inherits a shift state from the call before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoding/sjisconv.h"
#include "support.h"
#include "tests/support/sjisconv_model.h"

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
  return 0;
}
