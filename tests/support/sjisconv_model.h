// An independent model of TAutoSjisConv::Convert for tests and the fuzzer to
// compare against: the conversion done the slow, obvious way, as a rewrite
// of a copy of the text in place, deleting escape sequences and shift bytes
// where they stand and replacing each pair by its Shift_JIS pair. Quadratic
// on a text full of escapes, but every step can be checked by eye; the
// one-pass converter must give the same bytes for any input.
#pragma once

#include <cstddef>
#include <string>

namespace lw::testing {

// The JIS X 0208 row/cell arithmetic that gives a Shift_JIS pair, done with
// the plain division and remainder for any second byte, in range or not.
inline std::string FormulaSjis(int j1, int j2) {
  int d = (j1 - 0x21) * 94 + (j2 - 0x21);
  int first = d / 188 + 0x81;
  if (first > 0x9F) first += 0x40;
  int second = d % 188 + 0x40;
  if (second > 0x7E) second += 1;
  return {static_cast<char>(first & 0xFF), static_cast<char>(second & 0xFF)};
}

// The shift modes live from step to step within one text; every text starts
// with both off, as the converter's do.
class InPlaceModel {
 public:
  std::string Convert(std::string s) {
    kanji_ = kana_ = false;
    if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
    if (s.empty()) return s;
    Code code = Detect(s);
    if (code == Code::Sjis) return s;
    std::size_t p = 0;
    while (At(s, p) != 0) p += code == Code::Jis ? JisStep(s, p) : EucStep(s, p);
    return s.substr(0, s.find('\0'));
  }

 private:
  enum class Code { Jis, Euc, Sjis };

  static unsigned char At(const std::string& s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
  }

  static Code Detect(const std::string& s) {
    std::size_t start = 0;
    while (start <= s.size()) {
      std::size_t end = s.find_first_of("\r\n\x1A", start);
      if (end == std::string::npos) end = s.size();
      std::string line = s.substr(start, end - start);
      bool high = false;
      for (unsigned char c : line) high |= c >= 0x80;
      if (high) return DetectLine(line);
      start = end + 1;
    }
    return Code::Jis;
  }

  static Code DetectLine(const std::string& line) {
    for (unsigned char c : line)
      if (c >= 0x80 && c <= 0x9F && c != 0x8E) return Code::Sjis;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) >= 0x80) {
        if (i + 1 == line.size()) return Code::Sjis;
        ++i;
      }
    }
    std::size_t lastSs2 = line.rfind('\x8E');
    if (lastSs2 != std::string::npos) {
      for (std::size_t i = lastSs2 + 1; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) continue;
        if (c < 0xA1 || c > 0xDF) return Code::Sjis;
        break;
      }
    }
    return Code::Euc;
  }

  static void ToSjis(std::string& s, std::size_t p, int j1, int j2) { s.replace(p, 2, FormulaSjis(j1, j2)); }

  int JisStep(std::string& s, std::size_t p) {
    s[p] = static_cast<char>(At(s, p) & 0x7F);
    unsigned char b = At(s, p);
    if (b == 0x0E || b == 0x0F) {
      kana_ = b == 0x0E;
      kanji_ = false;
      s.erase(p, 1);
      return 0;
    }
    if (b == 0x1B) {
      for (std::size_t k = 1; k <= 2; ++k)
        if (p + k < s.size()) s[p + k] = static_cast<char>(At(s, p + k) & 0x7F);
      if (p + 2 < s.size()) {
        std::string seq = s.substr(p + 1, 2);
        bool match = true;
        if (seq == "$@" || seq == "$B") {
          kanji_ = true, kana_ = false;
        } else if (seq == "(B" || seq == "(H" || seq == "(J") {
          kanji_ = false, kana_ = false;
        } else if (seq == "(I") {
          kanji_ = false, kana_ = true;
        } else {
          match = false;
        }
        if (match) {
          s.erase(p, 3);
          return 0;
        }
      }
    }
    if (!kanji_) {
      if (kana_ && b >= 0x21 && b <= 0x5F) s[p] = static_cast<char>(b | 0x80);
      return 1;
    }
    if (b < 0x21 || b > 0x7E) return 1;
    if (p + 1 >= s.size()) return 1;  // cut-off first byte: kept as it is
    ToSjis(s, p, b, At(s, p + 1));
    return 2;
  }

  int EucStep(std::string& s, std::size_t p) {
    unsigned char b = At(s, p);
    if (b == 0x1B && p + 2 < s.size() && s.compare(p + 1, 2, "(I") == 0) {
      kana_ = true;
      s.erase(p, 3);
      return 0;
    }
    if (b == 0x1B && p + 2 < s.size() && s.compare(p + 1, 2, "(J") == 0) {
      kana_ = false;
      s.erase(p, 3);
      return 0;
    }
    if (b == 0x0E || b == 0x0F) {
      kana_ = b == 0x0E;
      s.erase(p, 1);
      return 0;
    }
    if (kana_) {
      if (b >= 0x21 && b <= 0x5F) s[p] = static_cast<char>(b | 0x80);
      return 1;
    }
    if (b == 0x8E && At(s, p + 1) >= 0xA1 && At(s, p + 1) <= 0xDF && p + 1 < s.size()) {
      s.erase(p, 1);
      return 1;
    }
    if (b >= 0xA1 && b <= 0xFE) {
      if (p + 1 >= s.size()) {  // cut-off first byte: loses bit 7
        s[p] = static_cast<char>(b & 0x7F);
        return 1;
      }
      ToSjis(s, p, b & 0x7F, At(s, p + 1) & 0x7F);
      return 2;
    }
    s[p] = static_cast<char>(b & 0x7F);
    return 1;
  }

  bool kanji_ = false;
  bool kana_ = false;
};

}  // namespace lw::testing
