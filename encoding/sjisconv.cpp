#include "encoding/sjisconv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
#include <emmintrin.h>
#endif

// The result is what rewriting a copy of the text in place would leave:
// escape sequences and shift bytes are deleted where they stand, and each
// pair becomes its Shift_JIS pair. Deleting by moving the rest of the text
// would make a text full of escapes quadratic, so the converter makes one
// pass that reads the text at `r` and writes the result at `w <= r` into the
// same buffer; the bytes from `r` on are what the in-place text holds from
// its current position on, and nothing is written at or after `r` that has
// not been read.
//
// Mail text is long runs of ASCII and of two-byte characters; those runs are
// taken sixteen bytes at a time, and every byte that is part of neither goes
// through the step as the definition gives it.

namespace lw {
namespace {

using Byte = unsigned char;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load8(const Byte* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool EndsDetectionLine(Byte b) { return b == 0x0D || b == 0x0A || b == 0x1A; }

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

#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)

// The vector steps are small and called from the hot loops; they must be
// inlined there to be worth anything.
using Vec = __m128i;
constexpr std::size_t kVec = 16;

[[gnu::always_inline]] inline Vec Load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
[[gnu::always_inline]] inline Vec Splat(int b) { return _mm_set1_epi8(static_cast<char>(b)); }
[[gnu::always_inline]] inline unsigned Bits(Vec mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

// How many bytes from the start of the vector have their bit set in `bits`.
[[gnu::always_inline]] inline unsigned LeadingRun(unsigned bits) {
  return bits == 0xFFFFu ? 16u : static_cast<unsigned>(__builtin_ctz(~bits));
}

[[gnu::always_inline]] inline Vec InRangeMask(Vec v, Byte lo, Byte hi) {
  const Vec shifted = _mm_sub_epi8(v, Splat(lo));
  const Vec limit = Splat(hi - lo);
  return _mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted);
}

// The bytes kByteClass calls kPlain.
[[gnu::always_inline]] inline Vec PlainMask(Vec v) {
  const Vec special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Splat(0x0E)), _mm_cmpeq_epi8(v, Splat(0x0F))),
                                   _mm_cmpeq_epi8(v, Splat(0x1B)));
  return _mm_andnot_si128(special, InRangeMask(v, 0x01, 0x7F));
}

// Eight JIS pairs, both bytes within 0x21..0x7E, to Shift_JIS: the formula
// with the division by 188 worked out for a row (j1) and cell (j2) in range.
[[gnu::always_inline]] inline Vec JisPairsToSjis(Vec v) {
  const Vec row = _mm_sub_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(0x21));
  const Vec cell = _mm_srli_epi16(v, 8);
  Vec first = _mm_add_epi16(_mm_srli_epi16(row, 1), _mm_set1_epi16(0x81));
  first = _mm_add_epi16(first, _mm_and_si128(_mm_cmpgt_epi16(first, _mm_set1_epi16(0x9F)), _mm_set1_epi16(0x40)));
  const Vec oddRow = _mm_cmpeq_epi16(_mm_and_si128(row, _mm_set1_epi16(1)), _mm_set1_epi16(1));
  // Even rows: cell + 0x1F, one more from 0x60 on (skipping 0x7F); odd rows: cell + 0x7E.
  const Vec evenSecond =
      _mm_sub_epi16(_mm_add_epi16(cell, _mm_set1_epi16(0x1F)), _mm_cmpgt_epi16(cell, _mm_set1_epi16(0x5F)));
  const Vec oddSecond = _mm_add_epi16(cell, _mm_set1_epi16(0x7E));
  const Vec second = _mm_or_si128(_mm_and_si128(oddRow, oddSecond), _mm_andnot_si128(oddRow, evenSecond));
  return _mm_or_si128(first, _mm_slli_epi16(second, 8));
}

// The first `count` bytes of `converted`, the rest of `original`.
[[gnu::always_inline]] inline Vec Blend(Vec original, Vec converted, unsigned count) {
  alignas(16) static constexpr Byte kOnes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Vec mask = Load(kOnes + 16 - count);
  return _mm_or_si128(_mm_and_si128(mask, converted), _mm_andnot_si128(mask, original));
}

// `chosen` where bit i of `bits` is set, `original` elsewhere.
[[gnu::always_inline]] inline Vec Select(Vec original, Vec chosen, unsigned bits) {
  const Vec lanes = _mm_set_epi64x(static_cast<long long>(((bits >> 8) & 0xFFu) * 0x0101010101010101ULL),
                                   static_cast<long long>((bits & 0xFFu) * 0x0101010101010101ULL));
  const Vec bit = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  const Vec mask = _mm_cmpeq_epi8(_mm_and_si128(lanes, bit), bit);
  return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, original));
}

// Puts the first `count` bytes of `v` at w, where the vector was read from
// r >= w. A whole store may not reach bytes from r + count on that are still
// to be read, unless it puts back what they hold (w == r and `v` keeps the
// text's own bytes past `count`).
[[gnu::always_inline]] inline void Put(Byte* text, std::size_t w, std::size_t r, Vec v, unsigned count) {
  if (w == r || w + kVec <= r + count) {
    _mm_storeu_si128(reinterpret_cast<Vec*>(text + w), v);
  } else {
    alignas(16) Byte staged[kVec];
    _mm_store_si128(reinterpret_cast<Vec*>(staged), v);
    std::memcpy(text + w, staged, count);
  }
}

#endif

// A run of bytes that are copied as they are.
void CopyPlainRun(Byte* text, std::size_t& r, std::size_t& w, std::size_t n) {
  for (;;) {
#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
    while (r + kVec <= n) {
      const Vec v = Load(text + r);
      const unsigned run = LeadingRun(Bits(PlainMask(v)));
      if (run == 0) return;
      Put(text, w, r, v, run);
      r += run;
      w += run;
      if (run < kVec) return;
    }
#endif
    if (r < n && kByteClass[text[r]] == kPlain) {
      text[w++] = text[r++];
      continue;
    }
    return;
  }
}

// A kanji run of ISO-2022-JP: pairs whose first byte is a JIS row.
void ConvertJisPairRun(Byte* text, std::size_t& r, std::size_t& w, std::size_t n) {
  for (;;) {
#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
    while (r + kVec <= n) {
      const Vec v = Load(text + r);
      const unsigned bytes = LeadingRun(Bits(InRangeMask(v, 0x21, 0x7E))) & ~1u;
      if (bytes == 0) break;
      Put(text, w, r, Blend(v, JisPairsToSjis(v), bytes), bytes);
      r += bytes;
      w += bytes;
      if (bytes < kVec) break;
    }
#endif
    if (r + 1 < n && InRange(text[r], 0x21, 0x7E)) {
      JisToSjis(text[r], text[r + 1], text + w);
      r += 2;
      w += 2;
      continue;
    }
    return;
  }
}

// EUC-JP outside kana mode: text and line ends interleave with kanji every
// few bytes, so one loop takes both; it stops at a byte that needs the full
// step, or with one byte left.
void ConvertEucRun(Byte* text, std::size_t& r, std::size_t& w, std::size_t n) {
  for (;;) {
#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
    while (r + kVec <= n) {
      const Vec v = Load(text + r);
      const unsigned plain = Bits(PlainMask(v));
      const unsigned high = Bits(InRangeMask(v, 0xA1, 0xFE));
      // Pairs start at r and at every high byte after a plain one, and take
      // turns within a run of high bytes: the first bytes of pairs are the
      // high bytes at an even distance from the start of their run.
      const unsigned starts = high & ~(high << 1);
      const unsigned evenRuns = high & ~(high + (starts & 0x5555u));
      const unsigned firsts = ((evenRuns & 0x5555u) | (high & ~evenRuns & 0xAAAAu)) & 0xFFFFu;
      // The bytes taken here end before the first byte that needs the full
      // step, and before a first byte whose second is not high in this
      // vector (a pair that the step must take, or that the next vector
      // completes).
      const unsigned unpaired = firsts & ~(high >> 1);
      const unsigned count = std::min(LeadingRun((plain | high) & 0xFFFFu),
                                      static_cast<unsigned>(__builtin_ctz(unpaired | 0x10000u)));
      if (count == 0) break;
      const unsigned taken = (1u << count) - 1;
      const unsigned evenPairs = firsts & 0x5555u & taken;
      const unsigned oddPairs = firsts & 0xAAAAu & taken;
      const Vec sevenBits = _mm_and_si128(v, Splat(0x7F));
      Vec converted = Select(v, JisPairsToSjis(sevenBits), evenPairs | (evenPairs << 1));
      if (oddPairs != 0) {
        const Vec odd = _mm_slli_si128(JisPairsToSjis(_mm_srli_si128(sevenBits, 1)), 1);
        converted = Select(converted, odd, oddPairs | (oddPairs << 1));
      }
      Put(text, w, r, converted, count);
      r += count;
      w += count;
    }
#endif
    if (r + 1 >= n) return;
    const Byte b = text[r];
    const Byte cls = kByteClass[b];
    if (cls == kEucFirst) {
      JisToSjis(b & 0x7F, text[r + 1] & 0x7F, text + w);
      r += 2;
      w += 2;
    } else if (cls == kPlain) {
      text[w++] = b;
      ++r;
    } else {
      return;
    }
  }
}

}  // namespace

// Mail bodies often start with an empty or ASCII line, which says nothing
// about the code of what follows: the bytes before the first high byte are
// skipped, eight at a time. That byte's line decides, read from the byte on
// (the ASCII before it neither pairs nor shifts): a byte of 0x80..0x9F other
// than SS2 is Shift_JIS; so is a line that, read as EUC pairs, ends on a
// lone first byte, or whose last SS2 is not followed by a katakana byte;
// anything else is EUC.
bool JapaneseCodeDetector::Feed(std::string_view bytes) {
  if (stage_ == Stage::Decided) return true;
  // The text ends at its first 0x00, as it does for the conversion.
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) {
    Feed(bytes.substr(0, nul));
    code_ = Result();
    stage_ = Stage::Decided;
    return true;
  }
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const auto* const end = p + bytes.size();
  if (stage_ == Stage::BeforeHighByte) {
    while (end - p >= 8 && (Load8(p) & kHighBits) == 0) p += 8;
    while (p < end && *p < 0x80) ++p;
    if (p == end) return false;
    stage_ = Stage::InDecidingLine;
  }
  for (; p < end && stage_ == Stage::InDecidingLine; ++p) {
    const Byte b = *p;
    if (EndsDetectionLine(b)) {
      EndDecidingLine();
      break;
    }
    if (awaitingSecond_) {
      awaitingSecond_ = false;
    } else if (b >= 0x80) {
      awaitingSecond_ = true;
    }
    if (b < 0x80) continue;
    if (b <= 0x9F && b != 0x8E) {
      code_ = JapaneseCode::Sjis;
      stage_ = Stage::Decided;
      break;
    }
    if (ss2State_ == 1) ss2State_ = (b >= 0xA1 && b <= 0xDF) ? 2 : 0;
    if (b == 0x8E) {
      ss2State_ = 1;
      sawSs2_ = true;
    }
  }
  return stage_ == Stage::Decided;
}

void JapaneseCodeDetector::EndDecidingLine() {
  code_ = awaitingSecond_ || (sawSs2_ && ss2State_ == 0) ? JapaneseCode::Sjis : JapaneseCode::Euc;
  stage_ = Stage::Decided;
}

JapaneseCode JapaneseCodeDetector::Result() const {
  switch (stage_) {
    case Stage::BeforeHighByte: return JapaneseCode::Jis;
    case Stage::InDecidingLine: {
      // The text ends the line.
      JapaneseCodeDetector ended = *this;
      ended.EndDecidingLine();
      return ended.code_;
    }
    case Stage::Decided: break;
  }
  return code_;
}

std::string TAutoSjisConv::Convert(std::string_view text) {
  std::string result(text.substr(0, std::min(text.size(), text.find('\0'))));
  result.resize(ConvertInPlace(result.data(), result.size()));
  return result;
}

std::size_t TAutoSjisConv::ConvertInPlace(char* chars, std::size_t size) {
  JapaneseCodeDetector detector;
  detector.Feed({chars, size});
  Begin(detector.Result());
  return ConvertPiece(chars, size, true).length;
}

void TAutoSjisConv::Begin(JapaneseCode code) {
  // A mode left on by an earlier text (a body that never shifted back to
  // ASCII) would otherwise turn the next, unrelated text into kanji.
  code_ = code;
  kanjiMode_ = false;
  kanaMode_ = false;
}

TAutoSjisConv::Piece TAutoSjisConv::ConvertPiece(char* chars, std::size_t size, bool last) {
  Piece piece;
  std::size_t n = size;
  if (const void* nul = std::memchr(chars, 0, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(nul) - chars);
    last = true;
    piece.ended = true;
  }
  if (code_ == JapaneseCode::Sjis) {
    piece.length = piece.consumed = n;
    return piece;
  }
  const std::size_t limit = last ? n : n - std::min<std::size_t>(n, 2);
  Byte* const text = reinterpret_cast<Byte*>(chars);
  std::size_t r = 0;
  piece.length = code_ == JapaneseCode::Jis ? ConvertJis(text, n, limit, r) : ConvertEuc(text, n, limit, r);
  piece.consumed = r;
  if (r < limit) piece.ended = true;
  return piece;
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

std::size_t TAutoSjisConv::ConvertJis(Byte* text, std::size_t n, std::size_t limit, std::size_t& r) {
  const Byte* const in = text;
  Byte* const out = text;
  // Detection takes a text as JIS only when none of its bytes has bit 7
  // set, so clearing bit 7 (of the byte examined, and of the two after an
  // ESC) can never change a byte here, and no 0x80 can turn into a 0x00.
  r = 0;
  std::size_t w = 0;
  while (r < limit) {
    // ISO-2022-JP text alternates between ASCII and kanji runs joined by
    // ESC $ B and ESC ( B; those two are taken here without the full step.
    if (!kanjiMode_ && !kanaMode_) {
      CopyPlainRun(text, r, w, n);
      if (r + 2 < n && in[r] == 0x1B && in[r + 1] == 0x24 && in[r + 2] == 0x42) {
        kanjiMode_ = true;
        r += 3;
      }
    }
    if (kanjiMode_) {
      ConvertJisPairRun(text, r, w, n);
      if (r + 2 < n && in[r] == 0x1B && in[r + 1] == 0x28 && in[r + 2] == 0x42) {
        kanjiMode_ = false;
        r += 3;
        continue;
      }
    }
    if (r >= limit) break;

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

std::size_t TAutoSjisConv::ConvertEuc(Byte* text, std::size_t n, std::size_t limit, std::size_t& r) {
  const Byte* const in = text;
  Byte* const out = text;
  r = 0;
  std::size_t w = 0;
  while (r < limit) {
    if (!kanaMode_) {
      ConvertEucRun(text, r, w, n);
      if (r >= limit) break;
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
