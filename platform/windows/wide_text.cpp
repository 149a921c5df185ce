/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page API. Each direction first asks for
 * the needed length, then converts into a string of that size.
 */
#include "platform/windows/wide_text.h"

#include "platform/windows/windows_api.h"

#include <climits>

#include "platform/file_error.h"

namespace lw::win {

namespace {

std::wstring ToWide(std::string_view utf8, DWORD flags) {
  std::wstring out;
  if (utf8.empty()) return out;
  // The API takes an int length, so longer input is refused as a name out of range.
  if (utf8.size() > INT_MAX) ThrowFileError(ERROR_FILENAME_EXCED_RANGE);
  const int length = static_cast<int>(utf8.size());
  int needed = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, nullptr, 0);
  // Under MB_ERR_INVALID_CHARS, invalid UTF-8 makes this sizing call fail, and that becomes the
  // thrown last error.
  if (needed <= 0) ThrowLastFileError();
  out.resize(static_cast<std::size_t>(needed));
  ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, out.data(), needed);
  return out;
}

}  // namespace

std::wstring WidePath(std::string_view utf8) { return ToWide(utf8, MB_ERR_INVALID_CHARS); }

std::wstring Widen(std::string_view utf8) { return ToWide(utf8, 0); }

std::string ToUtf8(std::wstring_view wide) {
  std::string out;
  // One UTF-16 unit needs at most three UTF-8 bytes, so this bound keeps the output length within
  // int; longer text gives an empty string, not an error.
  if (wide.empty() || wide.size() > INT_MAX / 3) return out;
  const int length = static_cast<int>(wide.size());
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return out;
  out.resize(static_cast<std::size_t>(needed));
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

}  // namespace lw::win
