#include "encoding/sjisconv.h"

#include <array>
#include <cstdint>
#include <cstring>

// The result is what rewriting a copy of the text in place would leave:
// escape sequences and shift bytes are deleted where they stand, and each
// pair becomes its Shift_JIS pair. Deleting by moving the rest of the text
// would make a text full of escapes quadratic, so the converter makes one
// pass that reads the input at `r` and writes the result at `w <= r` into a
// separate buffer; the input from `r` on is what the in-place text would hold
// from its current position on.

namespace lw {
namespace {

using Byte = unsigned char;

enum class Code { Jis, Euc, Sjis };

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load8(const Byte* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool EndsDetectionLine(Byte b) { return b == 0x0D || b == 0x0A || b == 0x1A; }

Code DetectLine(const Byte* s, std::size_t n) {
  bool sawSs2 = false;
  int ss2State = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Byte b = s[i];
    if (b < 0x80) continue;
    if (b <= 0x9F && b != 0x8E) return Code::Sjis;
    if (ss2State == 1) ss2State = (b >= 0xA1 && b <= 0xDF) ? 2 : 0;
    if (b == 0x8E) {
      ss2State = 1;
      sawSs2 = true;
    }
  }
  // Read as characters, a line that ends on a lone high byte cannot be EUC.
  for (std::size_t i = 0; i < n;) {
    if (s[i] >= 0x80) {
      if (i + 1 == n) return Code::Sjis;
      i += 2;
    } else {
      ++i;
    }
  }
  if (sawSs2 && ss2State == 0) return Code::Sjis;
  return Code::Euc;
}

// The first line that carries a byte of 0x80 or above decides; a text without
// one is 7-bit and therefore JIS. Mail bodies often start with an empty or
// ASCII line, which says nothing about the code of what follows.
Code Detect(const Byte* s, std::size_t n) {
  std::size_t i = 0;
  while (i + 8 <= n && (Load8(s + i) & kHighBits) == 0) i += 8;
  while (i < n && s[i] < 0x80) ++i;
  if (i == n) return Code::Jis;
  std::size_t start = i;
  while (start > 0 && !EndsDetectionLine(s[start - 1])) --start;
  std::size_t end = i;
  while (end < n && !EndsDetectionLine(s[end])) ++end;
  return DetectLine(s + start, end - start);
}

// JIS X 0208 row/cell arithmetic. Neither loop range-checks the second
// byte, so this must give a pair for any j2; C++'s truncating division and
// remainder give the same pair the row/cell arithmetic gives inside the row.
void JisToSjisSlow(int j1, int j2, Byte* out) {
  int d = (j1 - 0x21) * 94 + (j2 - 0x21);
  int first = d / 188 + 0x81;
  if (first > 0x9F) first += 0x40;
  int second = d % 188 + 0x40;
  if (second > 0x7E) second += 1;
  out[0] = static_cast<Byte>(first);
  out[1] = static_cast<Byte>(second);
}

// For a second byte within 0x21..0x7E the same arithmetic splits into a
// first byte that depends on j1 alone and a second byte that depends on j2
// and the parity of j1: two small tables instead of a division per character.
struct PairTables {
  Byte first[128];
  Byte second[2][128];
};

constexpr PairTables MakePairTables() {
  PairTables t{};
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    int first = (j1 - 0x21) / 2 + 0x81;
    t.first[j1] = static_cast<Byte>(first > 0x9F ? first + 0x40 : first);
  }
  for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
    for (int odd = 0; odd < 2; ++odd) {
      int second = (odd ? 94 : 0) + (j2 - 0x21) + 0x40;
      t.second[odd][j2] = static_cast<Byte>(second > 0x7E ? second + 1 : second);
    }
  }
  return t;
}
constexpr PairTables kPairs = MakePairTables();

// j1 lies in 0x21..0x7E.
inline void JisToSjis(int j1, int j2, Byte* out) {
  if (static_cast<unsigned>(j2 - 0x21) < 94u) {
    out[0] = kPairs.first[j1];
    out[1] = kPairs.second[(j1 - 0x21) & 1][j2];
  } else {
    JisToSjisSlow(j1, j2, out);
  }
}

// What the fast loops may do with a byte without the full step: copy it
// (below 0x80 and neither 0x00, SO, SI nor ESC), or, in EUC, take it as the
// first byte of a pair (0xA1..0xFE). Anything else goes through the step.
enum : Byte { kOther = 0, kPlain = 1, kEucFirst = 2 };

constexpr std::array<Byte, 256> MakeByteClasses() {
  std::array<Byte, 256> c{};
  for (int b = 1; b < 0x80; ++b) c[b] = kPlain;
  c[0x0E] = c[0x0F] = c[0x1B] = kOther;
  for (int b = 0xA1; b <= 0xFE; ++b) c[b] = kEucFirst;
  return c;
}
constexpr std::array<Byte, 256> kByteClass = MakeByteClasses();

bool InRange(Byte b, Byte lo, Byte hi) { return b >= lo && b <= hi; }

}  // namespace

std::string TAutoSjisConv::Convert(std::string_view text) {
  // A mode left on by an earlier text (a body that never shifted back to
  // ASCII) would otherwise turn the next, unrelated text into kanji.
  kanjiMode_ = false;
  kanaMode_ = false;

  if (text.empty()) return {};
  std::size_t n = text.size();
  if (const void* nul = std::memchr(text.data(), 0, n)) n = static_cast<const char*>(nul) - text.data();
  if (n == 0) return {};
  const Byte* in = reinterpret_cast<const Byte*>(text.data());
  Code code = Detect(in, n);
  if (code == Code::Sjis) return std::string(text.substr(0, n));

  std::string result(n, '\0');
  Byte* out = reinterpret_cast<Byte*>(result.data());
  result.resize(code == Code::Jis ? ConvertJis(in, n, out) : ConvertEuc(in, n, out));
  return result;
}

bool TAutoSjisConv::TakeJisEscape(Byte c1, Byte c2) {
  if (c1 == 0x24 && (c2 == 0x40 || c2 == 0x42)) {
    kanjiMode_ = true;
    kanaMode_ = false;
  } else if (c1 == 0x28 && (c2 == 0x42 || c2 == 0x48 || c2 == 0x4A)) {
    kanjiMode_ = false;
    kanaMode_ = false;
  } else if (c1 == 0x28 && c2 == 0x49) {
    kanjiMode_ = false;
    kanaMode_ = true;
  } else {
    return false;
  }
  return true;
}

std::size_t TAutoSjisConv::ConvertJis(const Byte* in, std::size_t n, Byte* out) {
  // Detection takes a text as JIS only when none of its bytes has bit 7
  // set, so clearing bit 7 (of the byte examined, and of the two after an
  // ESC) can never change a byte here, and no 0x80 can turn into a 0x00.
  std::size_t r = 0;
  std::size_t w = 0;
  while (r < n) {
    // ISO-2022-JP text alternates between ASCII and kanji runs joined by
    // ESC $ B and ESC ( B; those two are taken here without the full step.
    if (!kanjiMode_ && !kanaMode_) {
      while (r < n && kByteClass[in[r]] == kPlain) out[w++] = in[r++];
      if (r + 2 < n && in[r] == 0x1B && in[r + 1] == 0x24 && in[r + 2] == 0x42) {
        kanjiMode_ = true;
        r += 3;
      }
    }
    if (kanjiMode_) {
      // The body of a kanji run: pairs whose first byte is a JIS row.
      while (r + 1 < n && InRange(in[r], 0x21, 0x7E)) {
        JisToSjis(in[r], in[r + 1], out + w);
        r += 2;
        w += 2;
      }
      if (r + 2 < n && in[r] == 0x1B && in[r + 1] == 0x28 && in[r + 2] == 0x42) {
        kanjiMode_ = false;
        r += 3;
        continue;
      }
    }
    if (r == n) break;

    Byte b = in[r];
    if (b == 0x0E || b == 0x0F) {
      kanaMode_ = b == 0x0E;
      kanjiMode_ = false;
      ++r;
      continue;
    }
    if (b == 0x1B && r + 2 < n && TakeJisEscape(in[r + 1], in[r + 2])) {
      r += 3;
      continue;
    }
    // Any other sequence is ordinary text; in kanji mode its ESC, like
    // every byte outside 0x21..0x7E, stands alone.
    if (!kanjiMode_) {
      if (kanaMode_ && InRange(b, 0x21, 0x5F)) b |= 0x80;
      out[w++] = b;
      ++r;
    } else if (!InRange(b, 0x21, 0x7E)) {
      out[w++] = b;
      ++r;
    } else if (r + 1 < n) {
      JisToSjis(b, in[r + 1], out + w);
      r += 2;
      w += 2;
    } else {
      // A first byte that the text cut off from its second: kept as the
      // ASCII byte it is, so no lone lead byte ends the result.
      out[w++] = b;
      ++r;
    }
  }
  return w;
}

std::size_t TAutoSjisConv::ConvertEuc(const Byte* in, std::size_t n, Byte* out) {
  std::size_t r = 0;
  std::size_t w = 0;
  while (r < n) {
    if (!kanaMode_) {
      // Text and line ends interleave with kanji every few bytes, so one
      // loop takes both; anything else goes through the full step below.
      while (r + 1 < n) {
        Byte b = in[r];
        Byte cls = kByteClass[b];
        if (cls == kEucFirst) {
          JisToSjis(b & 0x7F, in[r + 1] & 0x7F, out + w);
          r += 2;
          w += 2;
        } else if (cls == kPlain) {
          out[w++] = b;
          ++r;
        } else {
          break;
        }
      }
      if (r == n) break;
    }

    Byte b = in[r];
    if (b == 0x1B && r + 2 < n && in[r + 1] == 0x28 && (in[r + 2] == 0x49 || in[r + 2] == 0x4A)) {
      kanaMode_ = in[r + 2] == 0x49;
      r += 3;
      continue;
    }
    if (b == 0x0E || b == 0x0F) {
      kanaMode_ = b == 0x0E;
      ++r;
      continue;
    }
    if (kanaMode_) {
      if (InRange(b, 0x21, 0x5F)) b |= 0x80;
      out[w++] = b;
      ++r;
      continue;
    }
    if (b == 0x8E && r + 1 < n && InRange(in[r + 1], 0xA1, 0xDF)) {
      // SS2 + katakana: the katakana byte already is the Shift_JIS one.
      out[w++] = in[r + 1];
      r += 2;
      continue;
    }
    if (InRange(b, 0xA1, 0xFE)) {
      if (r + 1 < n) {
        JisToSjis(b & 0x7F, in[r + 1] & 0x7F, out + w);
        r += 2;
        w += 2;
      } else {
        // Cut off from its second byte: kept as a 7-bit byte, like any
        // other byte that does not fit, so no lone lead byte ends the result.
        out[w++] = b & 0x7F;
        ++r;
      }
      continue;
    }
    // Bytes that do not fit EUC lose bit 7; a 0x80 becomes the end.
    b &= 0x7F;
    if (b == 0) break;
    out[w++] = b;
    ++r;
  }
  return w;
}

}  // namespace lw
