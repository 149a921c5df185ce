#include "platform/path_rules.h"

#include <dirent.h>

#include <optional>

#include "encoding/ascii_text.h"
#include "platform/file_io.h"

namespace lw {

namespace {

// Paths here are file-system bytes (UTF-8), where neither "/" nor "." can be
// the second byte of a character, so plain byte searches are exact.
std::size_t NameStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The length of the UTF-8 character that starts at `pos` (1 for a stray byte).
std::size_t CharLength(std::string_view s, std::size_t pos) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  std::size_t len = 1;
  while (len < n && pos + len < s.size() && (static_cast<unsigned char>(s[pos + len]) & 0xC0) == 0x80) ++len;
  return len;
}

// "*" stands for any run of bytes, "?" for one character; nothing else is
// special, so "[" in a name is only itself.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Closes the folder on every path.
class FolderReader {
 public:
  explicit FolderReader(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~FolderReader() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  const char* Next() {
    if (dir_ == nullptr) return nullptr;
    const dirent* entry = ::readdir(dir_);
    return entry == nullptr ? nullptr : entry->d_name;
  }

 private:
  DIR* dir_;
};

}  // namespace

std::string_view FolderPart(std::string_view path) { return path.substr(0, NameStart(path)); }

std::string_view FileNamePart(std::string_view path) { return path.substr(NameStart(path)); }

std::string_view Extension(std::string_view path) {
  std::string_view name = FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string ChangeExt(std::string_view path, std::string_view extension) {
  std::string_view old = Extension(path);
  std::string out(path.substr(0, path.size() - old.size()));
  out.append(extension);
  return out;
}

std::string ChangeExtKeepCase(std::string_view path, std::string_view extension) {
  std::string_view old = Extension(path);
  bool upper = AsciiUpper(old) == old;
  return ChangeExt(path, upper ? AsciiUpper(extension) : AsciiLower(extension));
}

std::string ExpandLongName(const std::string& path) {
  std::string_view folder = FolderPart(path);
  std::string_view pattern = FileNamePart(path);
  if (pattern.empty() || FileExists(path)) return path;
  FolderReader reader(folder.empty() ? std::string(".") : std::string(folder));
  // The folder's own order is arbitrary; the smallest name keeps the choice
  // the same from run to run.
  std::optional<std::string> first;
  while (const char* name = reader.Next()) {
    std::string_view entry(name);
    if (entry == "." || entry == "..") continue;
    if (MatchesPattern(pattern, entry) && (!first || entry < *first)) first = std::string(entry);
  }
  if (!first) return path;
  return std::string(folder) + *first;
}

}  // namespace lw
