// Code page 932 through the system's own tables, where there is no iconv.
#include "platform/code_page.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/sjis_text.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

namespace lw {

namespace {

constexpr UINT kShiftJis = 932;
constexpr wchar_t kReplacement = 0xFFFD;

// `sjis` as UTF-16 when every character decodes; nothing otherwise.
bool DecodeStrict(std::string_view sjis, std::wstring& out) {
  const int length = static_cast<int>(sjis.size());
  int needed = ::MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, sjis.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  out.resize(static_cast<std::size_t>(needed));
  ::MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, sjis.data(), length, out.data(), needed);
  return true;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  if (sjis.empty() || sjis.size() > INT_MAX / 2) return {};
  std::wstring wide;
  if (!DecodeStrict(sjis, wide)) {
    // Character by character, so that one bad byte shows as one U+FFFD and
    // the text after it still reads, as the other platforms show it.
    wide.clear();
    std::wstring one;
    for (std::size_t i = 0; i < sjis.size();) {
      std::size_t n = IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
      if (DecodeStrict(sjis.substr(i, n), one)) {
        wide += one;
        i += n;
      } else {
        wide.push_back(kReplacement);
        ++i;
      }
    }
  }
  return win::ToUtf8(wide);
}

struct Cp932Decoder::Tables {
  // Each code's UTF-8 form packed with its length in the top byte (at most
  // three bytes: code page 932 lies in the basic plane); 0 when the system
  // refuses the code.
  std::uint32_t single[256] = {};
  // Indexed by (lead << 8) | trail for the lead bytes only.
  std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(1 << 16, 0);
};

namespace {

std::uint32_t AskSystem(const char* code, int length) {
  wchar_t wide[2];
  if (::MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, code, length, wide, 2) != 1) return 0;
  const std::string utf8 = win::ToUtf8(std::wstring_view(wide, 1));
  if (utf8.empty() || utf8.size() > 3) return 0;
  std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  return packed;
}

}  // namespace

Cp932Decoder::Cp932Decoder() : tables_(std::make_unique<Tables>()) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char code = static_cast<char>(byte);
    tables_->single[byte] = AskSystem(&code, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      tables_->pair[(lead << 8) | trail] = AskSystem(code, 2);
    }
  }
}

Cp932Decoder::~Cp932Decoder() = default;

void Cp932Decoder::Append(std::string_view sjis, std::string& out) const {
  const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
  const auto* end = p + sjis.size();
  while (p < end) {
    std::uint32_t packed = 0;
    if (IsLeadByte(*p) && p + 1 < end && (packed = tables_->pair[(static_cast<unsigned>(*p) << 8) | p[1]]) != 0) {
      p += 2;
    } else {
      // As SjisToUtf8 does it: a byte that starts no character is replaced,
      // and the reading goes on with the byte after it.
      packed = tables_->single[*p];
      ++p;
    }
    if (packed == 0) {
      out.append("\xEF\xBF\xBD");
      continue;
    }
    const char bytes[3] = {static_cast<char>(packed & 0xFF), static_cast<char>((packed >> 8) & 0xFF),
                           static_cast<char>((packed >> 16) & 0xFF)};
    out.append(bytes, packed >> 24);
  }
}

std::string Utf8ToSjis(std::string_view utf8) {
  std::wstring wide = win::Widen(utf8);
  std::string out;
  if (wide.empty() || wide.size() > INT_MAX / 2) return out;
  const int length = static_cast<int>(wide.size());
  // No best fit: a character without a Shift_JIS form shows as "?", not as
  // some look-alike.
  int needed = ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, "?", nullptr);
  if (needed <= 0) return out;
  out.resize(static_cast<std::size_t>(needed));
  ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), needed, "?", nullptr);
  return out;
}

}  // namespace lw
