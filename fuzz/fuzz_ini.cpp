// The ini reader on any file text: a value that fits the reader's buffer,
// and the same answer every time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini_reader.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string a = lw::ParseIniString(input, "Options", "PostFormat", "default");
  lw::fuzz::Check(a.size() < lw::kIniBufferSize, "value longer than the buffer");
  lw::fuzz::Check(a == lw::ParseIniString(input, "options", "POSTFORMAT", "default"),
                  "names did not match without regard to case");
  return 0;
}
