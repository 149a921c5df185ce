#include "logimport/mail_header_text.h"

#include <array>
#include <vector>

#include "run/message_id.h"

namespace lw {

namespace {

// The prefix and suffix of an encoded word, and the longest word RFC 2047
// allows.
constexpr std::string_view kWordStart = "=?utf-8?b?";
constexpr std::string_view kWordEnd = "?=";
constexpr std::size_t kMaxWord = 75;

// How many bytes of UTF-8 from `text` fit in `budget` bytes without cutting a
// character; at least one character when the budget holds none.
std::size_t WholeCharacters(std::string_view text, std::size_t budget) {
  if (text.size() <= budget) return text.size();
  std::size_t end = budget;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if (end > 0) return end;
  end = 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

// The longest piece of UTF-8 whose encoded word fits in `columns`.
std::size_t WordBudget(std::size_t columns) {
  const std::size_t overhead = kWordStart.size() + kWordEnd.size();
  const std::size_t room = (columns < kMaxWord ? columns : kMaxWord);
  if (room <= overhead + 4) return 1;
  return (room - overhead) / 4 * 3;
}

// The text as encoded words: the first in the `firstColumns` left on the
// current line (none when too few are left), each further one on a
// continuation line of its own.
std::vector<std::string> EncodedWords(std::string_view utf8, std::size_t firstColumns) {
  std::vector<std::string> words;
  std::size_t columns = firstColumns;
  while (!utf8.empty()) {
    const std::size_t take = WholeCharacters(utf8, WordBudget(columns));
    std::string word(kWordStart);
    AppendBase64(utf8.substr(0, take), word);
    word.append(kWordEnd);
    words.push_back(std::move(word));
    utf8.remove_prefix(take);
    columns = kFoldColumn - 1;
  }
  return words;
}

// Joins tokens by single blanks after "Name:", breaking the line before a
// token that would pass the fold column; never before the first token of a
// line, which would leave a line of nothing.
void AppendTokens(std::string_view name, const std::vector<std::string>& tokens, std::string& out) {
  out.append(name).append(":");
  std::size_t column = name.size() + 1;
  bool lineHasToken = false;
  for (const std::string& token : tokens) {
    if (column + 1 + token.size() > kFoldColumn && lineHasToken) {
      out.append("\n");
      column = 0;
    }
    out.append(" ").append(token);
    column += 1 + token.size();
    lineHasToken = true;
  }
  out.append("\n");
}

// The columns left on a field's first line after "Name: "; none for a name
// that fills it already.
std::size_t ColumnsAfterName(std::string_view name) {
  return name.size() + 2 < kFoldColumn ? kFoldColumn - name.size() - 2 : 0;
}

// The words of a phrase or quoted string as tokens, so that AppendTokens may
// fold at any of its blanks. A run of blanks gives empty tokens between
// them, so joining the tokens by single blanks (or unfolding the lines)
// gives back the text as it was.
void AppendWords(std::string_view text, std::vector<std::string>& tokens) {
  for (;;) {
    const std::size_t blank = text.find(' ');
    tokens.emplace_back(text.substr(0, blank));
    if (blank == std::string_view::npos) return;
    text.remove_prefix(blank + 1);
  }
}

bool IsPhraseAtoms(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      if (text[i - 1] == ' ') return false;
    } else if (!IsAtext(c)) {
      return false;
    }
  }
  return true;
}

std::string QuotedString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

bool NeedsEncodedWords(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte >= 0x7F) return true;
  }
  return text.find("=?") != std::string_view::npos;
}

void AppendUnstructuredField(std::string_view name, std::string_view utf8Value, std::string& out) {
  if (NeedsEncodedWords(utf8Value)) {
    AppendTokens(name, EncodedWords(utf8Value, ColumnsAfterName(name)), out);
    return;
  }
  // Printable ASCII keeps its blanks: a long line breaks before a blank,
  // which then opens the continuation line.
  out.append(name).append(":");
  std::size_t column = name.size() + 1;
  if (!utf8Value.empty()) {
    out.append(" ");
    ++column;
  }
  while (column + utf8Value.size() > kFoldColumn) {
    const std::size_t room = column < kFoldColumn ? kFoldColumn - column : 0;
    std::size_t blank = utf8Value.rfind(' ', room);
    if (blank == 0 || blank == std::string_view::npos) blank = utf8Value.find(' ', 1);
    if (blank == std::string_view::npos) break;
    out.append(utf8Value.substr(0, blank)).append("\n");
    utf8Value.remove_prefix(blank);
    column = 0;
  }
  out.append(utf8Value).append("\n");
}

void AppendMailboxField(std::string_view name, std::string_view utf8DisplayName, std::string_view addrSpec,
                        std::string& out) {
  std::vector<std::string> tokens;
  if (NeedsEncodedWords(utf8DisplayName)) {
    tokens = EncodedWords(utf8DisplayName, ColumnsAfterName(name));
  } else if (IsPhraseAtoms(utf8DisplayName)) {
    AppendWords(utf8DisplayName, tokens);
  } else if (!utf8DisplayName.empty()) {
    AppendWords(QuotedString(utf8DisplayName), tokens);
  }
  // Built piece by piece: GCC 12 sees a false overlap in the chained form.
  std::string angle;
  angle.reserve(addrSpec.size() + 2);
  angle += '<';
  angle.append(addrSpec);
  angle += '>';
  tokens.push_back(std::move(angle));
  AppendTokens(name, tokens, out);
}

std::string AddrSpec(std::string_view local, std::string_view domain) {
  std::string spec;
  if (IsDotAtom(local)) {
    spec.assign(local);
  } else if (!local.empty() && !NeedsEncodedWords(local)) {
    spec = QuotedString(local);
  } else {
    // No quoting can carry control bytes or bytes beyond ASCII.
    AppendRepairedAtoms(local, spec);
  }
  if (!domain.empty()) {
    spec += '@';
    if (IsDotAtom(domain)) {
      spec.append(domain);
    } else {
      AppendRepairedAtoms(domain, spec);
    }
  }
  return spec;
}

std::string AddrSpecOf(std::string_view address, std::string_view fallbackDomain) {
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return AddrSpec(address, fallbackDomain);
  return AddrSpec(address.substr(0, at), address.substr(at + 1));
}

std::string_view AngleContent(std::string_view address) {
  const std::size_t open = address.find('<');
  const std::size_t close = address.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return address;
  return address.substr(open + 1, close - open - 1);
}

void AppendBase64(std::string_view bytes, std::string& out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

}  // namespace lw
