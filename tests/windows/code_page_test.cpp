// Code page 932 from the system's tables, and the ini file through the
// system's profile reader.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "encoding/sjis_literals.h"
#include "platform/ini_reader.h"
#include "platform/windows/windows_api.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

TEST(WindowsCodePage, ShiftJisToUtf8AndBack) {
  EXPECT_EQ(SjisToUtf8(sjis::kStatusDone), "\xe5\xa4\x89\xe6\x8f\x9b\xe5\xae\x8c\xe4\xba\x86");  // 変換完了
  EXPECT_EQ(Utf8ToSjis("\xe5\xa4\x89\xe6\x8f\x9b\xe5\xae\x8c\xe4\xba\x86"), sjis::kStatusDone);
  EXPECT_EQ(SjisToUtf8("ABC\xb1"), "ABC\xef\xbd\xb1");  // half-width katakana
  // A byte that starts no character shows as one U+FFFD, the rest still reads.
  EXPECT_EQ(SjisToUtf8("a\x81 b\x82\xa0"), "a\xef\xbf\xbd b\xe3\x81\x82");
  EXPECT_EQ(SjisToUtf8("z\x82"), "z\xef\xbf\xbd");  // cut off at the end
  // No look-alikes: what has no Shift_JIS form is "?".
  EXPECT_EQ(Utf8ToSjis("\xc3\xa9-\xed\x95\x9c"), "?-?");
  EXPECT_EQ(SjisToUtf8(""), "");
}

TEST(WindowsCodePage, LineDecoderAgreesWithTheWholeTextConversion) {
  const std::string text = std::string(sjis::kStatusInput) + "ABC\xb1 \x81 \x85\x40 z\x82\xa0\x87\x40\xfd\x82";
  Cp932Decoder decoder;
  std::string lines;
  decoder.Append(text, lines);
  EXPECT_EQ(lines, SjisToUtf8(text));
  EXPECT_NE(lines.find("\xef\xbf\xbd"), std::string::npos);  // the bad bytes did show as such
}

TEST(WindowsIni, TheSystemsProfileReader) {
  // These bytes need code page 932 to come back unchanged: the tests run
  // where it is the ANSI code page, as on a Japanese Windows.
  ASSERT_EQ(::GetACP(), 932u);
  TempDir dir;
  const std::string ini =
      dir.Write("logwright.ini", "[options]\r\npostformat=%Header%\x95\xcf\x8a\xb7%n%\r\nMailDomain = example.jp \r\n");
  EXPECT_EQ(ReadIniString(ini, "Options", "PostFormat", "d"), "%Header%\x95\xcf\x8a\xb7%n%");
  EXPECT_EQ(ReadIniString(ini, "Options", "MailDomain", "d"), "example.jp");
  EXPECT_EQ(ReadIniString(ini, "Options", "Missing", "default"), "default");
  EXPECT_EQ(ReadIniString(dir.Path("none.ini"), "Options", "PostFormat", "default"), "default");
  // A value longer than the buffer is cut to its size less one.
  const std::string longIni = dir.Write("long.ini", "[Options]\r\nPostFormat=" + std::string(3000, 'x') + "\r\n");
  EXPECT_EQ(ReadIniString(longIni, "Options", "PostFormat", "d").size(), kIniBufferSize - 1);
}

}  // namespace
}  // namespace lw
