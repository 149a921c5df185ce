/*
 * Serves registry reads and writes from the running user's own Windows registry. Each call widens
 * the key path below HKEY_CURRENT_USER and opens or creates that key through a Key holder, which
 * closes the handle when the call returns. A failing status from opening, creating or setting a
 * key is thrown as a file error. A key that cannot be opened for reading gives no names or no
 * value, while creating and setting throw. Text is UTF-8 on the program's side and UTF-16 on the
 * system's, and each change is written at once, so Commit has nothing to do.
 */
#include <string>

#include "encoding/ascii_text.h"
#include "platform/file_error.h"
#include "platform/registry_store.h"
#include "platform/wine_registry.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

namespace lw {

namespace {

// The key's path below HKEY_CURRENT_USER.
std::wstring Subkey(std::string_view keyPath) { return win::Widen(BelowCurrentUser(keyPath)); }

// A key opened here is closed on every path.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Gives the handle's address to an open or create call; the holder must still be empty, because
  // a handle it already held would be overwritten without being closed.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Registry calls return the system error code itself instead of setting the last error, so the
// status is passed on directly.
[[noreturn]] void ThrowRegistryError(LONG status) { ThrowFileError(static_cast<int>(status)); }

class UserRegistrySession : public RegistrySession {
 public:
  bool CreateKey(std::string_view keyPath) override {
    Key key;
    DWORD disposition = 0;
    LONG status = ::RegCreateKeyExW(HKEY_CURRENT_USER, Subkey(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, key.out(), &disposition);
    if (status != ERROR_SUCCESS) ThrowRegistryError(status);
    // True only when this call made the key; an existing key is opened with
    // REG_OPENED_EXISTING_KEY and gives false.
    return disposition == REG_CREATED_NEW_KEY;
  }

  std::vector<std::string> SubkeyNames(std::string_view keyPath) const override {
    std::vector<std::string> names;
    Key key;
    // A key that is missing or cannot be read lists as having no subkeys instead of throwing.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Subkey(keyPath).c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS)
      return names;
    // A key name has at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      // Reset before every call: the call reads length as the buffer's room and sets it to the
      // characters written, without the terminating null.
      DWORD length = 256;
      LONG status = ::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      // ERROR_NO_MORE_ITEMS ends the listing; any other failure ends it too, and the names found
      // so far are kept.
      if (status != ERROR_SUCCESS) break;
      names.push_back(win::ToUtf8(std::wstring_view(name, length)));
    }
    return names;
  }

  std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const override {
    Key key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Subkey(keyPath).c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
      return std::nullopt;
    const std::wstring wideName = win::Widen(name);
    for (;;) {
      DWORD type = 0, size = 0;
      // With no buffer, this first call reports only the type and the size in bytes.
      LONG status = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
      if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
      if (status != ERROR_SUCCESS) ThrowRegistryError(status);
      std::string data(size, '\0');
      status = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &size);
      // The value grew between the two calls: ask again.
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) ThrowRegistryError(status);
      // size now holds the bytes actually written, which can be fewer than the first call
      // reported.
      data.resize(size);
      // Non-string types such as REG_DWORD keep their raw bytes.
      if (type != REG_SZ && type != REG_EXPAND_SZ) return RegistryValue{type, std::move(data)};
      // The system keeps strings as UTF-16, whatever code page the program
      // that wrote them used; the text is taken without expansion.
      std::wstring_view wide(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
      // The view halves the byte count into UTF-16 units, so an odd trailing byte is left out.
      return RegistryValue{type, win::ToUtf8(wide)};
    }
  }

  bool SetString(std::string_view keyPath, std::string_view name, std::string_view text) override {
    Key key;
    LONG status = ::RegCreateKeyExW(HKEY_CURRENT_USER, Subkey(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE, nullptr, key.out(), nullptr);
    if (status != ERROR_SUCCESS) ThrowRegistryError(status);
    const std::wstring wide = win::Widen(text);
    // REG_SZ data is sized in bytes and includes the terminating null: "ab" widens to 2 units, so
    // (2 + 1) × 2 = 6 bytes.
    const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    status = ::RegSetValueExW(key.get(), win::Widen(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
    if (status != ERROR_SUCCESS) ThrowRegistryError(status);
    // Every failure throws, so this returns only true.
    return true;
  }

  void Commit() override {}
};

}  // namespace

// The session holds no state; creating one opens no key.
std::unique_ptr<RegistrySession> OpenUserRegistry() { return std::make_unique<UserRegistrySession>(); }

// Datula writes this system's own registry, which the store reads already.
std::unique_ptr<RegistrySession> OpenWineUserRegistry(const std::string&) { return nullptr; }

}  // namespace lw
