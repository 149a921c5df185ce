#include "encoding/untMIME.h"

#include <array>
#include <cstdint>

#include "encoding/ascii_text.h"

namespace lw {
namespace {

// Six-bit value of every byte: its place in the base64 alphabet, the "="
// padding giving 0 and any byte outside the alphabet 63.
constexpr std::array<unsigned char, 256> MakeBase64Values() {
  std::array<unsigned char, 256> values{};
  for (auto& v : values) v = 63;
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  for (int i = 0; i < 65; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i % 64);
  return values;
}
constexpr std::array<unsigned char, 256> kBase64Values = MakeBase64Values();

}  // namespace

std::string DecodeMimeHeader(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  while (true) {
    std::size_t open = value.find("=?");
    if (open == std::string_view::npos) {
      result.append(value);
      return result;
    }
    result.append(value.substr(0, open));
    value.remove_prefix(open + 2);
    std::size_t close = value.find("?=");
    // An unterminated word and everything after it are dropped.
    if (close == std::string_view::npos) return result;
    result.append(DecodeEncodedWord(value.substr(0, close)));
    value.remove_prefix(close + 2);
  }
}

std::string DecodeEncodedWord(std::string_view word) {
  std::size_t q1 = word.find('?');
  if (q1 == std::string_view::npos) return {};
  // The charset is ignored: the decoded bytes keep whatever code they carry.
  word.remove_prefix(q1 + 1);
  std::size_t q2 = word.find('?');
  if (q2 == std::string_view::npos) return {};
  char encoding = word[0];  // the "?" itself when the field is empty
  std::string_view encoded = word.substr(q2 + 1);
  if (encoding == 'B' || encoding == 'b') return DecodeBase64(encoded);
  if (encoding == 'Q' || encoding == 'q') return DecodeQ(encoded);
  return {};
}

std::string DecodeBase64(std::string_view text) {
  std::size_t n = text.size();
  if (n < 4) return {};
  std::size_t padding = (text[n - 1] == '=' ? 1 : 0) + (text[n - 2] == '=' ? 1 : 0);
  std::size_t groups = n / 4;
  std::string result(groups * 3, '\0');
  for (std::size_t g = 0; g < groups; ++g) {
    const char* in = text.data() + g * 4;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 6) | kBase64Values[static_cast<unsigned char>(in[k])];
    result[g * 3] = static_cast<char>(v >> 16);
    result[g * 3 + 1] = static_cast<char>(v >> 8);
    result[g * 3 + 2] = static_cast<char>(v);
  }
  result.resize(groups * 3 - padding);
  return result;
}

std::string DecodeQ(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '_') {
      result.push_back(' ');
      ++i;
    } else if (c != '=') {
      result.push_back(c);
      ++i;
    } else {
      // Two characters after the "=", or as many as the text still has.
      std::string_view digits = text.substr(i + 1, 2);
      int high = digits.size() >= 1 ? HexDigitValue(digits[0]) : -1;
      int low = digits.size() == 2 ? HexDigitValue(digits[1]) : -1;
      if (high < 0 || (digits.size() == 2 && low < 0)) throw BadQEscape("$" + std::string(digits));
      result.push_back(static_cast<char>(digits.size() == 2 ? high * 16 + low : high));
      i += 1 + digits.size();
    }
  }
  return result;
}

}  // namespace lw
