#include <vector>

#include "platform/ini_reader.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

namespace lw {

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::wstring widePath;
  try {
    widePath = win::WidePath(path);
  } catch (...) {
    return CutToBuffer(defaultValue, bufferSize);
  }
  // The file's bytes reach the wide API through the ANSI code page and go
  // back through it here, so the value keeps its bytes: Shift_JIS on a
  // Japanese Windows, where that code page is 932. (The defaults are ASCII,
  // the same in every code page.)
  std::vector<wchar_t> buffer(bufferSize, L'\0');
  const std::wstring wideDefault = win::Widen(defaultValue);
  DWORD n = ::GetPrivateProfileStringW(win::Widen(section).c_str(), win::Widen(key).c_str(), wideDefault.c_str(),
                                       buffer.data(), static_cast<DWORD>(buffer.size()), widePath.c_str());
  if (n == 0) return {};
  int bytes = ::WideCharToMultiByte(CP_ACP, 0, buffer.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string value(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    ::WideCharToMultiByte(CP_ACP, 0, buffer.data(), static_cast<int>(n), value.data(), bytes, nullptr, nullptr);
  return CutToBuffer(value, bufferSize);
}

}  // namespace lw
