// DecodeMimeHeader on any header value: a result no longer than the value,
// or the one failure of a bad "Q" escape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoding/untMIME.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    std::string out = lw::DecodeMimeHeader(input);
    lw::fuzz::Check(out.size() <= input.size(), "decoding grew the value");
  } catch (const lw::BadQEscape&) {
  }
  return 0;
}
