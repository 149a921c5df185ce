#include "platform/path_rules.h"

#include <optional>

#include "encoding/ascii_text.h"
#include "platform/os_files.h"
#include "platform/path_syntax.h"

namespace lw {

namespace {

// Paths here are file-system bytes (UTF-8), where no separator and no "."
// can be the second byte of a character, so plain byte searches are exact.
std::size_t NameStart(std::string_view path) {
  std::size_t end = path.find_last_of(kFolderEnds);
  return end == std::string_view::npos ? 0 : end + 1;
}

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
  if (pattern.empty()) return path;
  // Where "*" and "?" may be part of a name, a file that exists as typed is
  // that file, not a pattern. Any other name still goes through the search,
  // which is what gives a short alias its long name (and, where case does
  // not count, the stored case).
  const bool wildcard = pattern.find_first_of("*?") != std::string_view::npos;
  if (wildcard && os::Exists(path)) return path;
  std::optional<std::string> first = os::FirstMatchingName(folder, pattern);
  if (!first) return path;
  return std::string(folder) + *first;
}

}  // namespace lw
