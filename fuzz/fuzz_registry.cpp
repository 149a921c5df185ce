// The settings store's parser on any file text: an unreadable file is
// refused, a readable one is written back byte for byte, and a value set in
// it reads back as set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_file.h"
#include "run/errors.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lw::fuzz::Check;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    lw::RegistryFile tree = lw::RegistryFile::Parse(text, "fuzz.reg");
    // An empty file is a fresh store, which gains its first line when written.
    if (!text.empty()) Check(tree.Serialise() == text, "an unchanged store was not written back as it was");
    const char* key = "HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings";
    const std::string value = "a\\b\"c" + std::string(text.substr(0, 8));
    tree.SetString(key, "MyID", value);
    lw::RegistryFile again = lw::RegistryFile::Parse(tree.Serialise(), "fuzz.reg");
    auto read = again.GetValue(key, "MyID");
    Check(read.has_value() && read->data == value, "a value set did not read back");
  } catch (const lw::StoreError&) {
  }
  return 0;
}
