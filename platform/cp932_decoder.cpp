#include <bit>
#include <cstring>
#include <vector>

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

// The system codec's answer for a complete code, packed; 0 when it does not
// take exactly these bytes as one character.
std::uint32_t AskCodec(std::string_view code) {
  const std::string utf8 = SjisToUtf8(code);
  if (utf8.empty() || utf8.size() > 3 || utf8.find(kReplacementUtf8) != std::string::npos) return 0;
  // One character: its first byte says how long it is.
  const auto first = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : 3;
  return length == utf8.size() ? Pack(utf8) : 0;
}

}  // namespace

struct Cp932Decoder::Tables {
  std::uint32_t single[256] = {};
  // Indexed by (lead << 8) | trail; filled for the lead bytes only.
  std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(1 << 16, 0);
  // The codec takes every ASCII byte for itself (so ASCII is copied as is).
  bool asciiUnchanged = true;

  Tables() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char code = static_cast<char>(byte);
      single[byte] = AskCodec(std::string_view(&code, 1));
      if (byte < 0x80 && single[byte] != Pack(std::string_view(&code, 1))) asciiUnchanged = false;
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        pair[(lead << 8) | trail] = AskCodec(std::string_view(code, 2));
      }
    }
  }
};

// The codec's answers do not change while the program runs: asked once, on
// the first decoder's making, and shared by every decoder after it.
Cp932Decoder::Cp932Decoder() {
  static const Tables tables;
  tables_ = &tables;
}

void Cp932Decoder::Append(std::string_view sjis, std::string& out) const {
  const std::size_t start = out.size();
  out.resize(start + MaxDecodedSize(sjis.size()));
  char* end = Decode(sjis, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* Cp932Decoder::Decode(std::string_view sjis, char* dst) const {
  const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
  const auto* end = p + sjis.size();
  const bool asciiUnchanged = tables_->asciiUnchanged;
  while (p < end) {
    if (*p < 0x80 && asciiUnchanged) {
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
      if (packed == 0) packed = Pack(kReplacementUtf8);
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
  return dst;
}

}  // namespace lw
