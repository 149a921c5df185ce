/*
 * Checks ParseIniString against a table of INI texts, each looked up for key PostFormat in section
 * Options with DEFAULT as the fallback. It then checks how long values and defaults are cut to a
 * buffer size, and how ReadIniString handles a missing file, a folder and a real file. Names match
 * without regard to case, blanks around names and values are dropped, and only the first section
 * and the first key of a name count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_reader.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// name only labels the case in SCOPED_TRACE; expected is the whole string the lookup must return.
struct IniCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(IniReader, FindsTheValueAsTheProfileReaderDoes) {
  // In "first section of the name", the key sits only in the later [OPTIONS] section, yet DEFAULT
  // comes back. A key that is present with an empty value gives "", not the default.
  const std::vector<IniCase> cases = {
      {"plain", "[Options]\nPostFormat=abc\n", "abc"},
      {"names without regard to case", "[options]\r\npostformat=abc\r\n", "abc"},
      {"blanks around names and value", "  [ Options ]  \n  PostFormat  =  a b  \n", "a b"},
      {"quotes around the value", "[Options]\nPostFormat=\"  x  \"\n", "  x  "},
      {"unmatched quote stays", "[Options]\nPostFormat=\"x\n", "\"x"},
      {"empty value is no default", "[Options]\nPostFormat=\n", ""},
      {"value holds '='", "[Options]\nPostFormat=a=b\n", "a=b"},
      {"key in another section", "[Other]\nPostFormat=no\n[Options]\nX=1\n", "DEFAULT"},
      {"missing section", "[Other]\nPostFormat=no\n", "DEFAULT"},
      {"first section of the name", "[Options]\nA=1\n[X]\n[OPTIONS]\nPostFormat=late\n", "DEFAULT"},
      {"first key of the name", "[Options]\nPostFormat=one\nPostFormat=two\n", "one"},
      {"comment is no key", "[Options]\n;PostFormat=no\nPostFormat=yes\n", "yes"},
      {"byte order mark", "\xEF\xBB\xBF[Options]\nPostFormat=bom\n", "bom"},
      {"Shift_JIS bytes unchanged", "[Options]\nPostFormat=\x91\x9b\x8d\x65%n%\n", "\x91\x9b\x8d\x65%n%"},
      {"empty file", "", "DEFAULT"},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseIniString(c.text, "Options", "PostFormat", "DEFAULT"), c.expected);
  }
}

TEST(IniReader, CutsValueAndDefaultToTheBuffer) {
  // The result holds at most size minus one bytes: 3000 bytes come back as 2047. The last call
  // passes 4 and gets "abc" from the default "abcdef".
  const std::string longValue(3000, 'v');
  EXPECT_EQ(ParseIniString("[Options]\nPostFormat=" + longValue + "\n", "Options", "PostFormat", ""),
            std::string(2047, 'v'));
  EXPECT_EQ(ParseIniString("[Options]\nPostFormat=" + std::string(2047, 'w') + "\n", "Options", "PostFormat", ""),
            std::string(2047, 'w'));
  EXPECT_EQ(ParseIniString("", "Options", "PostFormat", "abcdef", 4), "abc");
}

TEST(IniReader, MissingOrUnreadableFileGivesTheDefault) {
  TempDir dir;
  EXPECT_EQ(ReadIniString(dir.Path("none.ini"), "Options", "PostFormat", "D"), "D");
  // A folder in the file's place cannot be read either.
  EXPECT_EQ(ReadIniString(dir.path(), "Options", "PostFormat", "D"), "D");
  // Upper-case section and key names with CR LF line ends still match through the file.
  const std::string path = dir.Write("logwright.ini", "[OPTIONS]\r\nPOSTFORMAT=%Body%\r\n");
  EXPECT_EQ(ReadIniString(path, "Options", "PostFormat", "D"), "%Body%");
}

}  // namespace
}  // namespace lw
