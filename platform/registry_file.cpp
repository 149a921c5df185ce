#include "platform/registry_file.h"

#include <filesystem>
#include <system_error>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_access.h"
#include "platform/file_error.h"
#include "platform/os_files.h"
#include "platform/output_file.h"
#include "platform/path_rules.h"
#include "platform/replace_file.h"
#include "run/errors.h"

namespace lw {

namespace {

constexpr std::string_view kHeaderLine = "REGEDIT4";

}  // namespace

void ThrowStoreSyntaxError(const std::string& fileName, std::size_t line) {
  throw StoreError(FormatMessage(sjis::kErrStoreSyntax, {Utf8ToSjis(fileName), std::to_string(line)}));
}

namespace {

[[noreturn]] void ThrowSyntax(const std::string& fileName, std::size_t line) { ThrowStoreSyntaxError(fileName, line); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line without its LF and the CR before it.
std::string_view Content(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool EndsWithNewline(std::string_view s) { return !s.empty() && s.back() == '\n'; }

// True when the last line of `s` (which ends in a line end) holds nothing.
bool LastLineBlank(std::string_view s) {
  if (s.empty()) return true;
  s.remove_suffix(1);
  std::size_t lf = s.rfind('\n');
  return TrimSpacesAndTabs(Content(s.substr(lf == std::string_view::npos ? 0 : lf + 1))).empty();
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Reads a quoted text starting after its opening quote; `pos` ends after
// the closing quote. Only "\\" and "\"" are escapes; any other backslash is
// an ordinary byte. Nothing when the line ends first.
std::optional<std::string> ReadQuoted(std::string_view s, std::size_t& pos) {
  std::string out;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return out;
    if (c == '\\' && pos < s.size() && (s[pos] == '\\' || s[pos] == '"')) c = s[pos++];
    out.push_back(c);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// "41,42, 00" to bytes; an empty list is empty data.
std::optional<std::string> ParseHexBytes(std::string_view list) {
  std::string out;
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view token = TrimSpacesAndTabs(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (token.empty()) {
      if (list.empty()) break;  // a trailing comma
      return std::nullopt;
    }
    auto byte = ParseHexNumber(token, 2);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string EscapeQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string_view ParentPath(std::string_view keyPath) {
  std::size_t slash = keyPath.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : keyPath.substr(0, slash);
}

void MakeParentFolders(const std::string& path) {
  std::string_view folder = FolderPart(path);
  // "a/b/" is made as "a/b"; a root ("/", "C:\") stays whole.
  if (folder.size() > 1 && folder[folder.size() - 2] != ':') folder.remove_suffix(1);
  if (!folder.empty()) os::CreateFolders(std::string(folder));
}

bool InSubtree(std::string_view path, std::string_view root) {
  if (EqualsIgnoreAsciiCase(path, root)) return true;
  return path.size() > root.size() && path[root.size()] == '\\' && StartsWithIgnoreCase(path, root);
}

// The physical lines of a text, each with its line end.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t lf = text.find('\n', pos);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// A value line's name ("@" for the default value, else a quoted name) and
// the "=" after it; gives the data that follows. Throws on anything else.
std::string_view ReadNameAndEquals(std::string_view line, std::string& name, const std::string& fileName,
                                   std::size_t lineNumber) {
  std::size_t pos = 0;
  if (line.front() == '@') {
    pos = 1;
  } else if (line.front() == '"') {
    pos = 1;
    auto quoted = ReadQuoted(line, pos);
    if (!quoted) ThrowSyntax(fileName, lineNumber);
    name = std::move(*quoted);
  } else {
    ThrowSyntax(fileName, lineNumber);
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') ThrowSyntax(fileName, lineNumber);
  ++pos;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return line.substr(pos);
}

// A quoted text with nothing but blanks after the closing quote.
RegistryValue ParseTextData(std::string_view data, const std::string& fileName, std::size_t lineNumber) {
  std::size_t q = 1;
  auto text = ReadQuoted(data, q);
  if (!text || !TrimSpacesAndTabs(data.substr(q)).empty()) ThrowSyntax(fileName, lineNumber);
  return RegistryValue{kRegSz, std::move(*text)};
}

// "dword:" and up to eight hex digits, kept as four bytes, low byte first.
RegistryValue ParseDwordData(std::string_view data, const std::string& fileName, std::size_t lineNumber) {
  auto number = ParseHexNumber(TrimSpacesAndTabs(data.substr(6)), 8);
  if (!number) ThrowSyntax(fileName, lineNumber);
  std::string bytes;
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((*number >> (8 * b)) & 0xFF));
  return RegistryValue{kRegDword, std::move(bytes)};
}

// "hex:" or "hex(type):" and a byte list that may go on over following
// lines, each ending in "\"; `i` moves to the last line the list takes.
RegistryValue ParseHexData(std::string_view data, const std::vector<std::string_view>& lines, std::size_t& i,
                           const std::string& fileName) {
  const std::size_t lineNumber = i + 1;
  std::uint32_t type = kRegBinary;
  std::size_t colon = data.find(':');
  if (colon == std::string_view::npos) ThrowSyntax(fileName, lineNumber);
  std::string_view kind = data.substr(3, colon - 3);
  if (!kind.empty()) {
    if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')') ThrowSyntax(fileName, lineNumber);
    auto number = ParseHexNumber(kind.substr(1, kind.size() - 2), 8);
    if (!number) ThrowSyntax(fileName, lineNumber);
    type = *number;
  }
  std::string list(TrimSpacesAndTabs(data.substr(colon + 1)));
  while (!list.empty() && list.back() == '\\') {
    list.pop_back();
    if (i + 1 >= lines.size()) ThrowSyntax(fileName, i + 1);
    ++i;
    list.append(TrimSpacesAndTabs(Content(lines[i])));
  }
  auto bytes = ParseHexBytes(list);
  if (!bytes) ThrowSyntax(fileName, i + 1);
  return RegistryValue{type, std::move(*bytes)};
}

// The data of a value line in any of the forms a stored tree holds.
RegistryValue ParseValueData(std::string_view data, const std::vector<std::string_view>& lines, std::size_t& i,
                             const std::string& fileName) {
  if (data.starts_with('"')) return ParseTextData(data, fileName, i + 1);
  if (StartsWithIgnoreCase(data, "dword:")) return ParseDwordData(data, fileName, i + 1);
  if (StartsWithIgnoreCase(data, "hex")) return ParseHexData(data, lines, i, fileName);
  // Includes "-", which deletes a value when imported.
  ThrowSyntax(fileName, i + 1);
}

}  // namespace

RegistryFile::RegistryFile() : preamble_(std::string(kHeaderLine) + "\n\n") {}

RegistryFile RegistryFile::Parse(std::string_view text, const std::string& fileName) {
  if (text.empty()) return RegistryFile();
  const std::vector<std::string_view> lines = PhysicalLines(text);

  RegistryFile file;
  if (TrimSpacesAndTabs(Content(lines[0])) != kHeaderLine) ThrowSyntax(fileName, 1);
  file.eol_ = lines[0].ends_with("\r\n") ? "\r\n" : "\n";
  file.preamble_ = std::string(lines[0]);

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t lineNumber = i + 1;
    std::string_view line = TrimSpacesAndTabs(Content(lines[i]));

    if (line.empty() || line.front() == ';') {
      if (file.blocks_.empty())
        file.preamble_.append(lines[i]);
      else
        file.blocks_.back().entries.push_back(Entry{std::string(lines[i]), false, {}, {}});
      continue;
    }

    if (line.front() == '[') {
      // "[-...]" deletes a key when imported; a stored tree never holds one.
      if (line.size() < 3 || line.back() != ']' || line[1] == '-') ThrowSyntax(fileName, lineNumber);
      Block block;
      block.header = std::string(lines[i]);
      block.path = std::string(line.substr(1, line.size() - 2));
      file.blocks_.push_back(std::move(block));
      continue;
    }

    if (file.blocks_.empty()) ThrowSyntax(fileName, lineNumber);
    Entry entry;
    entry.isValue = true;
    const std::string_view data = ReadNameAndEquals(line, entry.name, fileName, lineNumber);
    entry.value = ParseValueData(data, lines, i, fileName);
    for (std::size_t k = lineNumber - 1; k <= i; ++k) entry.raw.append(lines[k]);
    file.blocks_.back().entries.push_back(std::move(entry));
  }
  return file;
}

RegistryFile RegistryFile::Load(const std::string& path) {
  std::optional<std::string> text = ReadRegularFile(path);
  if (!text) return RegistryFile();
  return Parse(*text, path);
}

void RegistryFile::Update(const std::string& path, const std::function<void(RegistryFile&)>& apply) {
  const std::string target = FollowLinks(path);
  // Refused before anything is created beside it.
  RequireRegularFileOrNothing(target);
  MakeParentFolders(target);
  FileLock lock(target + ".lock");
  // Every writer holds the lock while its temporary file exists: one found
  // now is a dead writer's.
  RemoveAbandonedTemporaries(target, target + ".tmp");
  RegistryFile file = Load(target);
  apply(file);
  if (file.modified()) file.Save(target);
}

std::string RegistryFile::Serialise() const {
  std::string out = preamble_;
  for (const Block& block : blocks_) {
    out.append(block.header);
    for (const Entry& entry : block.entries) out.append(entry.raw);
  }
  return out;
}

void RegistryFile::Save(const std::string& path) const {
  const std::string target = FollowLinks(path);
  MakeParentFolders(target);
  const std::string text = Serialise();
  ReplaceFileAtomically(target, target + ".tmp", [&](OutputFile& out) { out.Write(text); });
}

bool RegistryFile::HasKey(std::string_view keyPath) const {
  for (const Block& block : blocks_)
    if (InSubtree(block.path, keyPath)) return true;
  return false;
}

bool RegistryFile::CreateKey(std::string_view keyPath) {
  if (HasKey(keyPath)) return false;
  AddBlock(keyPath);
  return true;
}

std::vector<std::string> RegistryFile::SubkeyNames(std::string_view keyPath) const {
  std::vector<std::string> names;
  for (const Block& block : blocks_) {
    if (block.path.size() <= keyPath.size() + 1 || !InSubtree(block.path, keyPath)) continue;
    std::string_view rest = std::string_view(block.path).substr(keyPath.size() + 1);
    std::string_view child = rest.substr(0, rest.find('\\'));
    if (child.empty()) continue;
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsIgnoreAsciiCase(name, child);
    if (!seen) names.emplace_back(child);
  }
  return names;
}

std::optional<RegistryValue> RegistryFile::GetValue(std::string_view keyPath, std::string_view name) const {
  std::optional<RegistryValue> found;
  // When a key or value appears twice, the later one is what an import leaves.
  for (const Block& block : blocks_) {
    if (!EqualsIgnoreAsciiCase(block.path, keyPath)) continue;
    for (const Entry& entry : block.entries)
      if (entry.isValue && EqualsIgnoreAsciiCase(entry.name, name)) found = entry.value;
  }
  return found;
}

std::string RegistryFile::FormatString(std::string_view name, std::string_view text) const {
  // Built piece by piece: GCC 12 at -O3 sees a false overlap in the chained
  // forms of these appends.
  std::string out;
  if (name.empty()) {
    out.push_back('@');
  } else {
    out.push_back('"');
    out.append(EscapeQuoted(name));
    out.push_back('"');
  }
  out.push_back('=');
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    out.push_back('"');
    out.append(EscapeQuoted(text));
    out.push_back('"');
    out.append(eol_);
    return out;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("hex(1):");
  std::string bytes(text);
  bytes.push_back('\0');
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
    if (i + 1 == bytes.size()) break;
    out.push_back(',');
    if (out.size() - lineStart > 76) {
      out.append("\\").append(eol_);
      lineStart = out.size();
      out.append("  ");
    }
  }
  out.append(eol_);
  return out;
}

bool RegistryFile::SetString(std::string_view keyPath, std::string_view name, std::string_view text) {
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
    if (!EqualsIgnoreAsciiCase(block->path, keyPath)) continue;
    for (auto entry = block->entries.rbegin(); entry != block->entries.rend(); ++entry) {
      if (!entry->isValue || !EqualsIgnoreAsciiCase(entry->name, name)) continue;
      // The same text stays as it was written, spacing and all.
      if (entry->value.type == kRegSz && entry->value.data == text) return false;
      entry->raw = FormatString(entry->name, text);
      entry->value = RegistryValue{kRegSz, std::string(text)};
      modified_ = true;
      return true;
    }
  }

  std::size_t index = blocks_.size();
  for (std::size_t b = blocks_.size(); b-- > 0;) {
    if (EqualsIgnoreAsciiCase(blocks_[b].path, keyPath)) {
      index = b;
      break;
    }
  }
  if (index == blocks_.size()) index = AddBlock(keyPath);
  Block& block = blocks_[index];
  std::size_t at = 0;
  for (std::size_t e = 0; e < block.entries.size(); ++e)
    if (block.entries[e].isValue) at = e + 1;
  std::string& before = at == 0 ? block.header : block.entries[at - 1].raw;
  if (!EndsWithNewline(before)) before.append(eol_);
  Entry entry;
  entry.isValue = true;
  entry.name = std::string(name);
  entry.raw = FormatString(name, text);
  entry.value = RegistryValue{kRegSz, std::string(text)};
  block.entries.insert(block.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  modified_ = true;
  return true;
}

std::size_t RegistryFile::AddBlock(std::string_view keyPath) {
  // Parents first, as an export lists them; the root itself has no block.
  std::string_view parent = ParentPath(keyPath);
  if (!ParentPath(parent).empty() && !HasKey(parent)) AddBlock(parent);

  // Right after the parent's subtree, so that the tree stays together.
  std::size_t index = blocks_.size();
  if (!parent.empty()) {
    for (std::size_t b = blocks_.size(); b-- > 0;) {
      if (InSubtree(blocks_[b].path, parent)) {
        index = b + 1;
        break;
      }
    }
  }
  std::string* before = &preamble_;
  if (index > 0) {
    Block& previous = blocks_[index - 1];
    before = previous.entries.empty() ? &previous.header : &previous.entries.back().raw;
  }
  if (!EndsWithNewline(*before)) before->append(eol_);

  Block block;
  if (!LastLineBlank(*before)) block.header = eol_;
  block.header.append("[").append(keyPath).append("]").append(eol_);
  block.path = std::string(keyPath);
  block.entries.push_back(Entry{eol_, false, {}, {}});
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index), std::move(block));
  modified_ = true;
  return index;
}

}  // namespace lw
