// Code page 932 through the system's own tables, where there is no iconv.
#include "platform/code_page.h"

#include <climits>
#include <string>
#include <string_view>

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
