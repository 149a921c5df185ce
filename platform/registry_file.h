// A registry tree kept in a registry export file (REGEDIT4 format), the way
// this platform stores what the program would keep in the current user's
// registry:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Kestrel\logwright\Settings]
//   "LogExt"=".log"
//   "Count"=dword:00000001
//   "Path"=hex(2):25,48,4f,4d,45,25,00
//
// Strings are stored as they come (UTF-8 on this platform) with "\" and """
// escaped. Everything the program does not change is written back byte for
// byte: unknown keys, values of every type, comments, blank lines and the
// file's line ends. Key paths and value names match without regard to ASCII
// letter case, as the registry's do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

// Registry value types, with the numbers that "hex(N):" names.
enum RegistryType : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

struct RegistryValue {
  std::uint32_t type = kRegSz;
  // A "text" value: the text without its quotes and escapes. Any other form:
  // the data bytes (a dword as its four bytes, low byte first).
  std::string data;
};

// A store file (`fileName`, UTF-8) that can't be read at the 1-based `line`.
[[noreturn]] void ThrowStoreSyntaxError(const std::string& fileName, std::size_t line);

class RegistryFile {
 public:
  // An empty tree, as a fresh user has it.
  RegistryFile();

  // Parses the text of a registry file. A line that cannot be read throws
  // StoreError naming `fileName` (UTF-8) and the 1-based line.
  static RegistryFile Parse(std::string_view text, const std::string& fileName);
  // Reads and parses the file; a missing or empty file gives the empty tree.
  // Throws FileError when it cannot be read (something other than a regular
  // file at the path is refused, naming it, without blocking on it),
  // StoreError when not parsed.
  static RegistryFile Load(const std::string& path);
  // One writer's change among any number at once: takes the store's lock (a
  // file beside the store, "<store>.lock", through a symbolic link beside its
  // target), reads the file afresh under it, lets `apply` make its changes on
  // what is there now, and saves when anything changed. So the changes of
  // writers that came in between are kept, except where `apply` sets the
  // same value. Throws FileError, or StoreError when the file is not parsed;
  // the file is then unchanged.
  static void Update(const std::string& path, const std::function<void(RegistryFile&)>& apply);

  // The file's text: the original bytes wherever nothing was changed.
  std::string Serialise() const;
  // Replaces the file atomically (a new temporary file beside it, flushed,
  // then renamed over it), making missing parent folders first; a symbolic
  // link is written through, the permission bits are kept, and a file the
  // user may not write is an error. Without the lock of Update, a writer at
  // the same time may lose its change; Update is what the program uses.
  // Throws FileError.
  void Save(const std::string& path) const;

  // True when anything was created or set since parsing.
  bool modified() const { return modified_; }

  // Key paths are full, e.g. "HKEY_CURRENT_USER\Software\Kestrel". A key
  // exists when it has a block of its own or a subkey does.
  bool HasKey(std::string_view keyPath) const;
  // Creates the key, and its missing parents, when it does not exist.
  // True when it was created.
  bool CreateKey(std::string_view keyPath);
  // The names of the key's direct subkeys, in file order.
  std::vector<std::string> SubkeyNames(std::string_view keyPath) const;

  // The value, or nothing when the key or the value does not exist. The
  // empty name is the key's default value ("@").
  std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const;
  // Sets a string value (REG_SZ), creating the key when missing. A text that
  // cannot stand on one quoted line (it holds CR or LF) is written in the
  // "hex(1):" form, so nothing of it is lost. True when anything changed.
  bool SetString(std::string_view keyPath, std::string_view name, std::string_view text);

 private:
  struct Entry {
    std::string raw;  // the bytes of the entry's lines, line ends included
    bool isValue = false;
    std::string name;  // a value's name as written, without escapes
    RegistryValue value;
  };
  struct Block {
    std::string header;  // the "[...]" line with its line end
    std::string path;
    std::vector<Entry> entries;
  };

  std::size_t AddBlock(std::string_view keyPath);
  std::string FormatString(std::string_view name, std::string_view text) const;

  std::string preamble_;  // the lines before the first key
  std::vector<Block> blocks_;
  std::string eol_ = "\n";
  bool modified_ = false;
};

}  // namespace lw
