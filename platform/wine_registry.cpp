/*
 * Reads a Wine registry text file into memory, serves it as a read-only registry session, and maps
 * Windows paths in a Wine prefix to host paths. Parse splits the text into lines, checks the
 * signature and builds the keys in file order, each with its values. ReadEscaped decodes quoted
 * names and strings through UTF-16 units into UTF-8, and ParseHexList and FromBytes decode dword
 * and hex data. Lookups compare key paths and value names ignoring ASCII case and take the first
 * match, so a key repeated in the file is found only through its first section.
 */
#include "platform/wine_registry.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "platform/process.h"
#include "platform/registry_file.h"
#include "run/errors.h"

namespace lw {

namespace {

// Only the start of the first line is checked; any text after the version is allowed.
constexpr std::string_view kSignature = "WINE REGISTRY Version 2";

[[noreturn]] void ThrowSyntax(const std::string& fileName, std::size_t line) { ThrowStoreSyntaxError(fileName, line); }

// Picks 1 to 4 bytes by the code point's range: U+00E9 is below 0x800, so it gives 0xC0 | 0x03 =
// 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// UTF-16 code units (as the registry holds text) to UTF-8; a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one joins into one code point: 0xD83D, 0xDE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Reads Wine's escaped text up to the unescaped `end` byte; `pos` ends after
// it. Escapes: "\x" with up to four hex digits (one UTF-16 unit), up to three
// octal digits, the C letters, and "\" before any other byte for that byte.
// Bytes above 127 are taken as UTF-8. Nothing when the line ends first.
std::optional<std::string> ReadEscaped(std::string_view s, std::size_t& pos, char end) {
  std::u16string units;
  while (pos < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[pos++]);
    // Escaped bytes are taken by the backslash branch, so only an unescaped end byte closes the
    // text.
    if (c == static_cast<unsigned char>(end)) return Utf16ToUtf8(units);
    if (c >= 0x80) {
      // A UTF-8 sequence: decode it to one code point.
      std::size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      // n counts the continuation bytes the lead byte calls for; a stray continuation byte (0x80
      // to 0xBF) gets no count and becomes U+FFFD.
      char32_t point = n == 3 ? c & 0x07 : n == 2 ? c & 0x0F : n == 1 ? c & 0x1F : 0xFFFD;
      for (; n > 0 && pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80; --n)
        point = (point << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
      // If the line ends or a non-continuation byte comes before n reaches zero, the whole
      // sequence becomes U+FFFD, and the byte that broke it is read again as its own character.
      if (n != 0) point = 0xFFFD;
      // Code points above U+FFFF go back into a surrogate pair, so units holds UTF-16 throughout.
      if (point >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<char16_t>(point));
      }
      continue;
    }
    if (c != '\\') {
      units.push_back(c);
      continue;
    }
    // A backslash as the last byte of the line leaves the text unterminated.
    if (pos >= s.size()) return std::nullopt;
    const char e = s[pos++];
    if (e == 'x') {
      unsigned value = 0;
      int digits = 0;
      for (; digits < 4 && pos < s.size() && HexDigitValue(s[pos]) >= 0; ++digits)
        value = value * 16 + static_cast<unsigned>(HexDigitValue(s[pos++]));
      // "\x" with no hex digit after it stands for a plain x; four digits at most are read, so
      // "\x0041B" is A followed by B.
      units.push_back(digits == 0 ? u'x' : static_cast<char16_t>(value));
    } else if (e >= '0' && e <= '7') {
      unsigned value = static_cast<unsigned>(e - '0');
      // The first octal digit and up to two more: "\101" is 64 + 0 + 1 = 65, the letter A.
      for (int digits = 1; digits < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++digits)
        value = value * 8 + static_cast<unsigned>(s[pos++] - '0');
      units.push_back(static_cast<char16_t>(value));
    } else {
      static constexpr std::string_view kLetters = "abefnrtv";
      static constexpr char kCodes[] = {7, 8, 27, 12, 10, 13, 9, 11};
      const std::size_t letter = kLetters.find(e);
      // A byte not in the letter table, such as a quote or a backslash, stands for itself.
      units.push_back(letter == std::string_view::npos ? static_cast<char16_t>(static_cast<unsigned char>(e))
                                                       : static_cast<char16_t>(kCodes[letter]));
    }
  }
  return std::nullopt;
}

// Turns comma-separated hex tokens of one or two digits into raw bytes, trimming spaces around
// each token: "1f, 2" gives 0x1F 0x02. An empty token is accepted only as the last one, so
// trailing commas or spaces pass. A longer token, a non-hex digit or an empty token anywhere else
// rejects the whole list.
std::optional<std::string> ParseHexList(std::string_view list) {
  std::string out;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view token = TrimSpacesTabsAndTrailingCrs(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (token.empty()) {
      if (list.empty()) break;
      return std::nullopt;
    }
    if (token.size() > 2 || HexDigitValue(token[0]) < 0 || (token.size() == 2 && HexDigitValue(token[1]) < 0))
      return std::nullopt;
    out.push_back(static_cast<char>(token.size() == 1 ? HexDigitValue(token[0]) : HexDigitValue(token[0]) * 16 + HexDigitValue(token[1])));
  }
  return out;
}

// String data given as bytes (UTF-16 LE) becomes text like the quoted form.
RegistryValue FromBytes(std::uint32_t type, std::string bytes) {
  // Only REG_SZ and REG_EXPAND_SZ are converted; bytes pair low then high into units, and an odd
  // last byte is dropped.
  if (type != kRegSz && type != kRegExpandSz) return RegistryValue{type, std::move(bytes)};
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return RegistryValue{type, Utf16ToUtf8(units)};
}

class WineRegistrySession : public RegistrySession {
 public:
  struct Value {
    std::string name;
    RegistryValue value;
  };
  struct Key {
    std::string path;  // relative to the user's root, single "\" between names
    // Kept in file order; a repeated name is kept as another entry, and lookups return the first
    // one.
    std::vector<Value> values;
  };

  WineRegistrySession(std::string_view text, const std::string& fileName) { Parse(text, fileName); }

  bool CreateKey(std::string_view keyPath) override {
    // An existing key, or a path that only has keys below it, counts as already there and gives
    // false; creating any new key throws, because the file is never written.
    if (Find(keyPath) != nullptr || !SubkeyNames(keyPath).empty()) return false;
    throw StoreError(FormatMessage(sjis::kErrKeyCreate, keyPath));
  }

  std::vector<std::string> SubkeyNames(std::string_view keyPath) const override {
    const std::string_view parent = BelowCurrentUser(keyPath);
    std::vector<std::string> names;
    for (const Key& key : keys_) {
      // Keeps only paths that begin with the parent, then a backslash, then at least one more
      // character, with the parent part compared ignoring ASCII case: for parent "Software",
      // "Software\A\B" gives the child "A".
      if (key.path.size() <= parent.size() + 1 || key.path[parent.size()] != '\\' ||
          !EqualsIgnoreAsciiCase(std::string_view(key.path).substr(0, parent.size()), parent))
        continue;
      std::string_view rest = std::string_view(key.path).substr(parent.size() + 1);
      std::string_view child = rest.substr(0, rest.find('\\'));
      // An empty child, from a doubled backslash, is skipped, and a name already listed in any
      // letter case is not added again.
      bool seen = child.empty();
      for (const std::string& name : names) seen = seen || EqualsIgnoreAsciiCase(name, child);
      if (!seen) names.emplace_back(child);
    }
    return names;
  }

  std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const override {
    const Key* key = Find(keyPath);
    if (key == nullptr) return std::nullopt;
    for (const Value& value : key->values)
      if (EqualsIgnoreAsciiCase(value.name, name)) return value.value;
    return std::nullopt;
  }

  // Every write throws and names the value, whatever key it was meant for.
  bool SetString(std::string_view, std::string_view name, std::string_view) override {
    throw StoreError(FormatMessage(sjis::kErrValueWrite, name));
  }

  void Commit() override {}

 private:
  const Key* Find(std::string_view keyPath) const {
    // Paths in the file have no HKEY_CURRENT_USER prefix, so the caller's path is cut to the part
    // below it before comparing.
    const std::string_view path = BelowCurrentUser(keyPath);
    for (const Key& key : keys_)
      if (EqualsIgnoreAsciiCase(key.path, path)) return &key;
    return nullptr;
  }

  void Parse(std::string_view text, const std::string& fileName) {
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t lf = text.find('\n', pos);
      std::size_t end = lf == std::string_view::npos ? text.size() : lf;
      lines.push_back(text.substr(pos, end - pos));
      // Splits on LF only, and the trim below removes the CR before it; text that ends in LF adds
      // no empty last line.
      pos = end + 1;
    }
    if (lines.empty() || !TrimSpacesTabsAndTrailingCrs(lines[0]).starts_with(kSignature)) ThrowSyntax(fileName, 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t lineNumber = i + 1;
      std::string_view line = TrimSpacesTabsAndTrailingCrs(lines[i]);
      // Blank lines and lines starting with ";" or "#", such as the "#time" line after a key
      // header, carry no data.
      if (line.empty() || line.front() == ';' || line.front() == '#') continue;
      // Position 1 is just past an opening bracket or quote; for "@" it points at the "=".
      std::size_t pos = 1;
      if (line.front() == '[') {
        // Text after the closing bracket, such as the number after it, is ignored.
        auto path = ReadEscaped(line, pos, ']');
        if (!path) ThrowSyntax(fileName, lineNumber);
        keys_.push_back(Key{std::move(*path), {}});
        continue;
      }
      // A value line before any key header has no key to belong to.
      if (keys_.empty()) ThrowSyntax(fileName, lineNumber);
      Value value;
      // A quoted name, or "@" for the key's default value, which keeps the empty name.
      if (line.front() == '"') {
        auto name = ReadEscaped(line, pos, '"');
        if (!name) ThrowSyntax(fileName, lineNumber);
        value.name = std::move(*name);
      } else if (line.front() != '@') {
        ThrowSyntax(fileName, lineNumber);
      }
      if (pos >= line.size() || line[pos] != '=') ThrowSyntax(fileName, lineNumber);
      std::string_view data = line.substr(pos + 1);
      std::optional<RegistryValue> parsed;
      std::uint32_t stringType = kRegSz;
      // "str(N):" sets the string type from one hex digit, for example str(2) gives type 2;
      // removing its 7 bytes leaves the opening quote for the quoted-string branch.
      if (data.starts_with("str(") && data.size() > 7 && data.substr(5, 3) == "):\"") {
        stringType = static_cast<std::uint32_t>(HexDigitValue(data[4]));
        data.remove_prefix(7);
      }
      if (data.starts_with('"')) {
        std::size_t q = 1;
        auto textValue = ReadEscaped(data, q, '"');
        if (textValue) parsed = RegistryValue{stringType, std::move(*textValue)};
      } else if (data.starts_with("dword:") && data.size() == 14) {
        // Eight hex digits, high first; the value keeps its bytes low first.
        std::string list;
        // Reverses the digit pairs: "dword:00000102" builds "02,01,00,00,", so the value's bytes
        // are 02 01 00 00; any non-hex digit makes the list fail and the line a syntax error.
        for (std::size_t at = 12; at >= 6; at -= 2) list.append(data.substr(at, 2)).push_back(',');
        if (auto bytes = ParseHexList(list)) parsed = RegistryValue{kRegDword, std::move(*bytes)};
      } else if (data.starts_with("hex")) {
        std::uint32_t type = kRegBinary;
        std::size_t colon = data.find(':');
        // Plain "hex:" is binary; "hex(N):" reads N as hex digits for the type, for example
        // hex(7): gives type 7.
        std::string_view kind = data.substr(3, colon == std::string_view::npos ? 0 : colon - 3);
        if (colon != std::string_view::npos && kind.size() >= 3 && kind.front() == '(' && kind.back() == ')') {
          type = 0;
          for (char c : kind.substr(1, kind.size() - 2)) type = type * 16 + static_cast<std::uint32_t>(HexDigitValue(c));
        }
        std::string list(colon == std::string_view::npos ? std::string_view() : data.substr(colon + 1));
        // The byte list may go on over following lines, each ending in "\".
        while (!list.empty() && list.back() == '\\' && i + 1 < lines.size()) {
          list.pop_back();
          // Advancing i here means the joined lines are not parsed again, and an error in the list
          // is reported at the value's first line.
          list.append(TrimSpacesTabsAndTrailingCrs(lines[++i]));
        }
        // A "hex" value with no colon leaves parsed empty, which is a syntax error.
        if (colon != std::string_view::npos)
          if (auto bytes = ParseHexList(list)) parsed = FromBytes(type, std::move(*bytes));
      }
      if (!parsed) ThrowSyntax(fileName, lineNumber);
      value.value = std::move(*parsed);
      keys_.back().values.push_back(std::move(value));
    }
  }

  std::vector<Key> keys_;
};

std::filesystem::path HostPath(const std::string& utf8) {
  // Builds the path from the UTF-8 bytes, so non-ASCII names are not read in the host's narrow
  // encoding.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

std::unique_ptr<RegistrySession> ParseWineRegistry(std::string_view text, const std::string& fileName) {
  return std::make_unique<WineRegistrySession>(text, fileName);
}

std::optional<std::string> WinePathToHost(const std::string& prefix, std::string_view windowsPath) {
  namespace fs = std::filesystem;
  // The path must start with a letter and a colon; a character whose upper and lower case are the
  // same, such as a digit, is not a drive.
  if (windowsPath.size() < 2 || windowsPath[1] != ':' || AsciiUpper(windowsPath.substr(0, 1)) ==
                                                                AsciiLower(windowsPath.substr(0, 1)))
    return std::nullopt;
  std::error_code error;
  const std::string drive = AsciiLower(windowsPath.substr(0, 2));
  // Drive links in dosdevices are named in lower case, such as "c:"; canonical follows the link,
  // and a missing link gives no result.
  fs::path host = fs::canonical(HostPath(prefix) / "dosdevices" / drive, error);
  if (error) return std::nullopt;
  std::string_view rest = windowsPath.substr(2);
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    // Empty names from doubled separators and "." are skipped; ".." is not treated specially and
    // is joined like any other name.
    if (name.empty() || name == ".") continue;
    fs::path exact = host / HostPath(std::string(name));
    // If the exact name is not found, the first entry whose name matches ignoring ASCII case is
    // used; if none matches, the exact name is kept, so the result can name a path that does not
    // exist.
    if (!fs::exists(exact, error)) {
      // Windows names ignore letter case; Wine finds the folder whatever its case.
      for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        if (EqualsIgnoreAsciiCase(Utf8Of(it->path().filename()), name)) {
          exact = it->path();
          break;
        }
      }
    }
    host = exact;
  }
  return Utf8Of(host);
}

std::string WinePrefixFolder() {
  if (auto prefix = EnvironmentVariable("WINEPREFIX")) return *prefix;
  return HomeFolder() + "/.wine";
}

}  // namespace lw
