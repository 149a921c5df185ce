/*
 * Converts text between Shift_JIS (the CP932 code page) and UTF-8 with iconv. Both directions
 * share one routine, which converts through a fixed 4096-byte chunk and puts a replacement in
 * place of each byte it cannot convert.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace lw {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

std::string Recode(std::string_view in, const char* to, const char* from, std::string_view replacement) {
  iconv_t cd = ::iconv_open(to, from);
  // With no converter for this pair on the system, the text comes back as it was.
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
      // E2BIG only means the chunk is full; what fit was kept above, so the next pass goes on with
      // an empty chunk.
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

}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Recode(sjis, "UTF-8", "CP932", kReplacementUtf8); }

std::string Utf8ToSjis(std::string_view utf8) { return Recode(utf8, "CP932", "UTF-8", "?"); }

}  // namespace lw
