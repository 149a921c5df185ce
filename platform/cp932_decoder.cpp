#include <atomic>
#include <bit>
#include <cstring>

#include "encoding/sjis_text.h"
#include "platform/code_page.h"

namespace lw {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One code's UTF-8 bytes (at most three: code page 932 lies in the basic
// plane) in the low bytes, their count in the top byte.
std::uint32_t Pack(std::string_view utf8) {
  std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  }
  return packed;
}

// A table entry: 0 while the codec was not asked yet, kNoCharacter when it
// does not take the bytes as one character, else the packed code.
constexpr std::uint32_t kUnknown = 0;
constexpr std::uint32_t kNoCharacter = 1;

// The system codec's answer for a complete code, packed.
std::uint32_t AskCodec(std::string_view code) {
  const std::string utf8 = SjisToUtf8(code);
  if (utf8.empty() || utf8.size() > 3 || utf8.find(kReplacementUtf8) != std::string::npos) return kNoCharacter;
  // One character: its first byte says how long it is.
  const auto first = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : 3;
  return length == utf8.size() ? Pack(utf8) : kNoCharacter;
}

// The codec's answers, asked for a code the first time it is met: a log
// holds a few thousand different characters at most, so a run pays for those
// and a short run does not pay for all 65,536 codes at its start. Threads may
// meet a code at once; both then store the same answer.
struct Tables {
  std::atomic<std::uint32_t> single[256];
  // Indexed by (lead << 8) | trail; used for the lead bytes only.
  std::atomic<std::uint32_t> pair[1 << 16];
};

// Static storage starts as zeros, that is every entry unknown: nothing is
// done at start-up.
Tables g_tables;

[[gnu::noinline]] std::uint32_t Ask(std::atomic<std::uint32_t>& entry, std::string_view code) {
  const std::uint32_t packed = AskCodec(code);
  entry.store(packed, std::memory_order_relaxed);
  return packed;
}

std::uint32_t Lookup(std::atomic<std::uint32_t>& entry, std::string_view code) {
  const std::uint32_t packed = entry.load(std::memory_order_relaxed);
  return packed != kUnknown ? packed : Ask(entry, code);
}

// Up to eight bytes below 0x80 at once: none of them a CR, when `kStopAtCr`.
template <bool kStopAtCr>
bool PlainWord(std::uint64_t word) {
  if ((word & 0x8080808080808080ull) != 0) return false;
  if constexpr (kStopAtCr) {
    const std::uint64_t cr = word ^ 0x0D0D0D0D0D0D0D0Dull;
    if (((cr - 0x0101010101010101ull) & ~cr & 0x8080808080808080ull) != 0) return false;
  }
  return true;
}

// Decodes from p on, up to the end or (when `kStopAtCr`) the first CR;
// gives where it stopped. Bytes below 0x80 are ASCII in code page 932 (the
// tests hold every platform's codec to it), so runs of them are copied as
// they stand, eight at a time where they can be.
template <bool kStopAtCr>
const unsigned char* DecodeRun(const unsigned char* p, const unsigned char* end, char*& out) {
  // Written through a local: a store of a char could change `out` itself,
  // as far as the compiler knows, so it would reload it after every byte.
  char* dst = out;
  while (p < end) {
    if (*p < 0x80) {
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (!PlainWord<kStopAtCr>(word)) break;
        std::memcpy(dst, &word, 8);
        p += 8;
        dst += 8;
      }
      while (p < end && *p < 0x80) {
        if (kStopAtCr && *p == '\r') {
          out = dst;
          return p;
        }
        *dst++ = static_cast<char>(*p++);
      }
      continue;
    }
    std::uint32_t packed = kNoCharacter;
    if (IsLeadByte(*p) && p + 1 < end) {
      const unsigned index = (static_cast<unsigned>(*p) << 8) | p[1];
      packed = Lookup(g_tables.pair[index], std::string_view(reinterpret_cast<const char*>(p), 2));
    }
    if (packed != kNoCharacter) {
      p += 2;
    } else {
      // As the codec does it: a byte that starts no character is replaced,
      // and the reading goes on with the byte after it.
      packed = Lookup(g_tables.single[*p], std::string_view(reinterpret_cast<const char*>(p), 1));
      ++p;
      if (packed == kNoCharacter) packed = Pack(kReplacementUtf8);
    }
    // The code goes out as a whole word of four bytes (hence the byte of
    // room more); only its own bytes count.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(dst, &packed, sizeof packed);
    } else {
      const char bytes[4] = {static_cast<char>(packed & 0xFF), static_cast<char>((packed >> 8) & 0xFF),
                             static_cast<char>((packed >> 16) & 0xFF), 0};
      std::memcpy(dst, bytes, sizeof bytes);
    }
    dst += packed >> 24;
  }
  out = dst;
  return p;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

void Cp932Decoder::Append(std::string_view sjis, std::string& out) const {
  const std::size_t start = out.size();
  out.resize(start + MaxDecodedSize(sjis.size()));
  char* end = Decode(sjis, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* Cp932Decoder::Decode(std::string_view sjis, char* dst) const {
  DecodeRun<false>(Bytes(sjis), Bytes(sjis) + sjis.size(), dst);
  return dst;
}

std::size_t Cp932Decoder::DecodeToCr(std::string_view sjis, char*& dst) const {
  return static_cast<std::size_t>(DecodeRun<true>(Bytes(sjis), Bytes(sjis) + sjis.size(), dst) - Bytes(sjis));
}

}  // namespace lw
