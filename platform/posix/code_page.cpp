#include "platform/code_page.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "encoding/sjis_text.h"

namespace lw {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

std::string Recode(std::string_view in, const char* to, const char* from, std::string_view replacement) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char chunk[4096];
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or cut-off sequence: show one replacement and go on.
      out.append(replacement);
      ++src;
      --srcLeft;
    }
  }
  ::iconv_close(cd);
  return out;
}

// The codec's answer for one complete code: its UTF-8 bytes packed with their
// count, or 0 when the codec does not take exactly these bytes as one
// character.
std::uint32_t AskCodec(iconv_t cd, const char* code, std::size_t length) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(code);
  std::size_t srcLeft = length;
  char utf8[8];
  char* dst = utf8;
  std::size_t dstLeft = sizeof utf8;
  if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return 0;
  const std::size_t produced = sizeof utf8 - dstLeft;
  if (produced == 0 || produced > 3) return 0;
  std::uint32_t packed = static_cast<std::uint32_t>(produced) << 24;
  for (std::size_t i = 0; i < produced; ++i) packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  return packed;
}

static_assert(std::endian::native == std::endian::little, "codes are written as little-endian words");

// U+FFFD packed as AskCodec packs an answer.
constexpr std::uint32_t kReplacementPacked = (3u << 24) | 0xBDBFEFu;

}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Recode(sjis, "UTF-8", "CP932", kReplacementUtf8); }

std::string Utf8ToSjis(std::string_view utf8) { return Recode(utf8, "CP932", "UTF-8", "?"); }

struct Cp932Decoder::Tables {
  std::uint32_t single[256] = {};
  // Indexed by (lead << 8) | trail for the lead bytes only.
  std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(1 << 16, 0);
};

Cp932Decoder::Cp932Decoder() : tables_(std::make_unique<Tables>()) {
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No codec: ASCII passes, everything else is a replacement.
    for (unsigned byte = 0; byte < 0x80; ++byte) tables_->single[byte] = (1u << 24) | byte;
    return;
  }
  asciiUnchanged_ = true;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char code = static_cast<char>(byte);
    tables_->single[byte] = AskCodec(cd, &code, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      tables_->pair[(lead << 8) | trail] = AskCodec(cd, code, 2);
    }
  }
  ::iconv_close(cd);
  for (unsigned byte = 0; byte < 0x80; ++byte) {
    if (tables_->single[byte] != ((1u << 24) | byte)) asciiUnchanged_ = false;
  }
}

Cp932Decoder::~Cp932Decoder() = default;

void Cp932Decoder::Append(std::string_view sjis, std::string& out) const {
  // Every byte gives at most three bytes of UTF-8; each code is stored as a
  // four-byte word and written whole, so one byte of room more.
  const std::size_t start = out.size();
  out.resize(start + 3 * sjis.size() + 1);
  char* dst = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
  const auto* end = p + sjis.size();
  while (p < end) {
    if (*p < 0x80 && asciiUnchanged_) {
      *dst++ = static_cast<char>(*p++);
      continue;
    }
    std::uint32_t packed = 0;
    if (IsLeadByte(*p) && p + 1 < end && (packed = tables_->pair[(static_cast<unsigned>(*p) << 8) | p[1]]) != 0) {
      p += 2;
    } else {
      // As the codec does it: a byte that starts no character is replaced,
      // and the reading goes on with the byte after it.
      packed = tables_->single[*p];
      ++p;
      if (packed == 0) packed = kReplacementPacked;
    }
    std::memcpy(dst, &packed, sizeof packed);
    dst += packed >> 24;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

}  // namespace lw
