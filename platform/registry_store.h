// The current user's registry as the settings store sees it: one session per
// operation, over either Windows' own registry (HKEY_CURRENT_USER) or a
// registry export file (REGEDIT4) that stands in for it. Key paths are full,
// "HKEY_CURRENT_USER\Software\Kestrel\logwright"; names match without regard
// to ASCII letter case; texts are UTF-8.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/ascii_text.h"
#include "platform/registry_file.h"

namespace lw {

// The root key of every key path a session takes.
inline constexpr std::string_view kCurrentUserRoot = "HKEY_CURRENT_USER";

// A full key path's part below the root ("Software\Kestrel\logwright");
// a path that does not start at the root (letter case aside) as it is.
inline std::string_view BelowCurrentUser(std::string_view keyPath) {
  const std::size_t prefix = kCurrentUserRoot.size() + 1;
  if (keyPath.size() >= prefix && EqualsIgnoreAsciiCase(keyPath.substr(0, kCurrentUserRoot.size()), kCurrentUserRoot) &&
      keyPath[kCurrentUserRoot.size()] == '\\')
    keyPath.remove_prefix(prefix);
  return keyPath;
}

class RegistrySession {
 public:
  virtual ~RegistrySession() = default;

  // Creates the key and its missing parents. True when anything was
  // created. Throws AppError when the system refuses.
  virtual bool CreateKey(std::string_view keyPath) = 0;
  // The names of the key's direct subkeys in enumeration order; none when
  // the key doesn't exist.
  virtual std::vector<std::string> SubkeyNames(std::string_view keyPath) const = 0;
  // The value with its type (a string's data is its text, a dword its four
  // bytes low first), or nothing when the key or the value is missing.
  virtual std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const = 0;
  // Sets a string value (REG_SZ), creating the key when missing. True when
  // anything changed. Throws AppError when the system refuses.
  virtual bool SetString(std::string_view keyPath, std::string_view name, std::string_view text) = 0;
  // Makes the changes lasting: the file store writes its file in one atomic
  // replacement here (throwing FileError when it can't); the system
  // registry has stored each change as it was made.
  virtual void Commit() = 0;
};

// A session over the registry file at `path` (a missing file is an empty
// tree). Throws FileError or StoreError when the file can't be read.
std::unique_ptr<RegistrySession> OpenRegistryFile(const std::string& path);

// A session over this user's own registry: HKEY_CURRENT_USER on Windows.
// Nothing on platforms without one.
std::unique_ptr<RegistrySession> OpenUserRegistry();

}  // namespace lw
