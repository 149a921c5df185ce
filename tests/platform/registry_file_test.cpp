/*
 * Tests RegistryFile, a text store in the REGEDIT4 format. Parse reads text into keys and values,
 * which GetValue, HasKey and SubkeyNames query and SetString and CreateKey edit. Serialise turns
 * the result back into text, and Load and Save go through the file system. Lines not edited are
 * written back byte for byte, so an edit rewrites only its own line and an addition goes after its
 * key's last value. modified() reports whether anything changed, and a syntax error surfaces as a
 * StoreError naming the file and the line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/registry_file.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// kForeign also holds this key, so edits to it can be checked against the foreign text around it.
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings";

// A file as another program might leave it: CR LF line ends, a comment,
// values of several types, a hex list over two lines, a foreign key.
const std::string kForeign =
    "REGEDIT4\r\n"
    "\r\n"
    "; kept as it is\r\n"
    "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties]\r\n"
    "\"rootPath\"=\"C:\\\\Datula\\\\\"\r\n"
    "\"Size\"=dword:0000012c\r\n"
    "@=\"default\"\r\n"
    "\"List\"=hex(7):61,00,62,00,\\\r\n"
    "  00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\r\n"
    "\"LogExt\" = \".LOG\"\r\n"
    "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
    "\r\n";

TEST(RegistryFile, UnchangedFileIsWrittenBackByteForByte) {
  // The second argument names the file in any syntax error.
  RegistryFile file = RegistryFile::Parse(kForeign, "r.reg");
  EXPECT_FALSE(file.modified());
  EXPECT_EQ(file.Serialise(), kForeign);
  // Setting a value to the text it already has changes nothing.
  file.SetString(kKey, "logext", ".LOG");
  EXPECT_FALSE(file.modified());
  EXPECT_EQ(file.Serialise(), kForeign);
}

TEST(RegistryFile, ReadsValuesOfEveryForm) {
  RegistryFile file = RegistryFile::Parse(kForeign, "r.reg");
  const std::string datula = "HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties";

  auto root = file.GetValue(datula, "ROOTPATH");  // names match without regard to case
  ASSERT_TRUE(root);
  EXPECT_EQ(root->type, kRegSz);
  EXPECT_EQ(root->data, "C:\\Datula\\");

  auto size = file.GetValue(datula, "Size");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->type, kRegDword);
  // dword:0000012c is 300, stored as four little-endian bytes: 2c 01 00 00.
  EXPECT_EQ(size->data, std::string("\x2c\x01\x00\x00", 4));

  auto list = file.GetValue(datula, "List");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->type, kRegMultiSz);
  // The hex(7) list continues past the backslash line end. Its bytes 61,00,62,00 and 00,00 give
  // the six bytes "a\0b\0\0\0".
  EXPECT_EQ(list->data, std::string("a\0b\0\0\0", 6));

  // The empty name reads the @ value.
  auto byDefault = file.GetValue(datula, "");
  ASSERT_TRUE(byDefault);
  EXPECT_EQ(byDefault->data, "default");

  auto quoted = file.GetValue(kKey, "Quote");
  ASSERT_TRUE(quoted);
  // The escaped quotes inside the string come back as plain quotes.
  EXPECT_EQ(quoted->data, "say \"hi\"");

  EXPECT_FALSE(file.GetValue(kKey, "Missing"));
  EXPECT_FALSE(file.GetValue(kKey + "\\Nope", "LogExt"));
}

TEST(RegistryFile, SetStringChangesOnlyItsOwnLine) {
  RegistryFile file = RegistryFile::Parse(kForeign, "r.reg");
  // The new text is written with its backslash and quotes escaped. The blanks around '=' on the
  // old line are not kept.
  file.SetString(kKey, "LogExt", "C:\\x \"y\"");
  file.SetString(kKey, "MyID", "ABC01234");
  EXPECT_TRUE(file.modified());

  std::string expected = kForeign;
  // 19 is the length of the old line: 8 for the quoted name, 3 for " = ", 6 for the quoted value
  // and 2 for CR LF.
  expected.replace(expected.find("\"LogExt\" = \".LOG\"\r\n"), 19, "\"LogExt\"=\"C:\\\\x \\\"y\\\"\"\r\n");
  // A new value goes after the key's last value, before its blank line.
  expected.insert(expected.rfind("\r\n\r\n") + 2, "\"MyID\"=\"ABC01234\"\r\n");
  // The added line takes the file's CR LF line end.
  EXPECT_EQ(file.Serialise(), expected);

  // Parsing the serialised text must give back the unescaped value.
  RegistryFile again = RegistryFile::Parse(file.Serialise(), "r.reg");
  EXPECT_EQ(again.GetValue(kKey, "LogExt")->data, "C:\\x \"y\"");
}

TEST(RegistryFile, TextWithLineBreaksSurvivesAsHexString) {
  // A file made from nothing serialises with bare LF line ends, starting from the REGEDIT4 header.
  RegistryFile file;
  const std::string text = "line one\r\nline two, a long one so that the hex list needs several lines\n";
  // Text holding line breaks cannot be a quoted string line, so it is written as hex(1). It reads
  // back as kRegSz with a NUL added at the end.
  file.SetString(kKey, "Note", text);
  std::string saved = file.Serialise();
  EXPECT_NE(saved.find("\"Note\"=hex(1):"), std::string::npos);
  RegistryFile again = RegistryFile::Parse(saved, "r.reg");
  auto value = again.GetValue(kKey, "Note");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, kRegSz);
  EXPECT_EQ(value->data, text + '\0');
}

TEST(RegistryFile, NewKeysComeWithTheirParentsInsideTheirSubtree) {
  RegistryFile file;
  EXPECT_FALSE(file.HasKey("HKEY_CURRENT_USER\\Software"));
  file.CreateKey("HKEY_CURRENT_USER\\Software\\Kestrel\\logwright");
  file.CreateKey("HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties");
  file.SetString("HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\MainForm", "Top", "10");
  // Each missing ancestor below HKEY_CURRENT_USER gets its own section, followed by a blank line.
  // MainForm is created last, yet it sits inside logwright's subtree, ahead of the OnSystems keys.
  EXPECT_EQ(file.Serialise(),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Kestrel]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\MainForm]\n\"Top\"=\"10\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\OnSystems]\n\n"
            "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula]\n\n"
            "[HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties]\n\n");
}

TEST(RegistryFile, KeyImpliedBySubkeyExistsAndSubkeysListInFileOrder) {
  const std::string props = "HKEY_CURRENT_USER\\Software\\OnSystems\\Datula\\Properties";
  // props never has a section of its own; it exists only through its subkeys.
  RegistryFile file = RegistryFile::Parse(
      "REGEDIT4\n\n"
      "[" + props + "\\zeta]\n\"caption\"=\"Z\"\n"
      "[" + props + "\\alpha\\deeper]\n"
      "[" + props + "\\ZETA\\x]\n"
      "[" + props + "X]\n",  // a sibling whose name only starts alike
      "r.reg");
  // "\\Alpha" finds the implied alpha key without regard to case. "\\al" is only a prefix of
  // alpha, so it is no key.
  EXPECT_TRUE(file.HasKey(props));
  EXPECT_TRUE(file.HasKey(props + "\\Alpha"));
  EXPECT_FALSE(file.HasKey(props + "\\al"));
  // zeta and ZETA count once, under the first spelling seen. alpha comes from alpha\deeper. propsX
  // is no child, because no backslash follows props.
  EXPECT_EQ(file.SubkeyNames(props), (std::vector<std::string>{"zeta", "alpha"}));
  // Creating an implied key adds nothing.
  file.CreateKey(props);
  EXPECT_FALSE(file.modified());
}

TEST(RegistryFile, LastLineWithoutLineEndGetsOneBeforeAnAddition) {
  // The last line has no line end, so SetString adds one before the new value.
  RegistryFile file = RegistryFile::Parse("REGEDIT4\n\n[" + kKey + "]\n\"A\"=\"1\"", "r.reg");
  file.SetString(kKey, "B", "2");
  EXPECT_EQ(file.Serialise(), "REGEDIT4\n\n[" + kKey + "]\n\"A\"=\"1\"\n\"B\"=\"2\"\n");
}

struct SyntaxCase {
  // line is the number, counted from 1, that the error message must name.
  const char* name;
  std::string text;
  int line;
};

TEST(RegistryFile, UnreadableLineIsReportedWithFileAndLine) {
  // A bad byte on a continuation line is reported on that line (5), not on the line where the
  // value starts. A continuation that meets the end of the text is reported on its own line (3).
  const std::vector<SyntaxCase> cases = {
      {"no header", "[HKEY_CURRENT_USER\\Software]\n", 1},
      {"other header", "Windows Registry Editor Version 5.00\n", 1},
      {"value before any key", "REGEDIT4\n\"A\"=\"1\"\n", 2},
      {"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\n", 2},
      {"key deletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\Software]\n", 2},
      {"unclosed quote", "REGEDIT4\n[K]\n\"A\"=\"1\n", 3},
      {"text after string", "REGEDIT4\n[K]\n\"A\"=\"1\" x\n", 3},
      {"no equals", "REGEDIT4\n[K]\n\"A\" \"1\"\n", 3},
      {"bare word", "REGEDIT4\n[K]\nA=1\n", 3},
      {"value deletion", "REGEDIT4\n[K]\n\"A\"=-\n", 3},
      {"bad dword", "REGEDIT4\n[K]\n\"A\"=dword:123456789\n", 3},
      {"bad hex byte", "REGEDIT4\n[K]\n\"A\"=hex:41,4g\n", 3},
      {"bad hex kind", "REGEDIT4\n[K]\n\"A\"=hex(z):41\n", 3},
      {"bad continued byte", "REGEDIT4\n[K]\n\n\"A\"=hex:41,\\\n  zz\n", 5},
      {"continuation at end", "REGEDIT4\n[K]\n\"A\"=hex:41,\\\n", 3},
  };
  for (const SyntaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The file name holds UTF-8 bytes and a "%d", to check that it is shown in Shift_JIS and not
      // treated as a format.
      RegistryFile::Parse(c.text, "/home/\xe3\x81\x82/%d.reg");
      ADD_FAILURE() << "parsed";
    } catch (const StoreError& e) {
      // The name is shown in Shift_JIS like the rest, and its "%d" stays.
      std::string expected(sjis::kErrStoreSyntax);
      expected.replace(expected.find("%s"), 2, Utf8ToSjis("/home/\xe3\x81\x82/%d.reg"));
      // The inserted name brings its own "%d", so rfind takes the last one. That is the line
      // placeholder when the message puts %d after %s.
      expected.replace(expected.rfind("%d"), 2, std::to_string(c.line));
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}

TEST(RegistryFile, LoadAndSaveThroughTheFileSystem) {
  TempDir dir;
  // A missing file is an empty tree.
  RegistryFile file = RegistryFile::Load(dir.Path("absent.reg"));
  EXPECT_FALSE(file.HasKey("HKEY_CURRENT_USER\\Software"));

  // Saving makes the missing folders and leaves no temporary file behind.
  const std::string path = dir.Path("deep/er/registry.reg");
  file.SetString(kKey, "LogExt", ".log");
  // Save creates the missing folders deep and er.
  file.Save(path);
  EXPECT_EQ(TempDir::ReadFile(path), file.Serialise());
  // The temporary file, named after the path with ".tmp", is gone after the save.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A store reached through a link stays a link; the file it names changes.
  const std::string link = dir.Path("link.reg");
  std::filesystem::create_symlink(path, link);
  RegistryFile viaLink = RegistryFile::Load(link);
  viaLink.SetString(kKey, "LogExt", ".dat");
  // Saving through the link writes the file it points to and leaves the link in place.
  viaLink.Save(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(RegistryFile::Load(path).GetValue(kKey, "LogExt")->data, ".dat");
}

}  // namespace
}  // namespace lw
