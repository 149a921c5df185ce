/*
 * Checks how header fields are written into a string. AppendUnstructuredField folds plain ASCII at
 * blanks within kFoldColumn and turns any other value into utf-8 base64 encoded words.
 * AppendMailboxField adds display-name handling and then the address in angle brackets. Lines
 * splits output at newlines and Unfold joins the pieces back together. A folded field can
 * therefore be compared with its one-line form, because folding only breaks the line before a
 * blank that was already there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logimport/mail_header_text.h"

namespace lw {
namespace {

// Expects text that ends with a newline, as every field writer's output does. The final newline
// adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Joining with nothing in between restores the original, because each continuation line keeps the
// blank the fold broke before.
std::string Unfold(const std::string& text) {
  std::string joined;
  for (const std::string& line : Lines(text)) joined += line;
  return joined;
}

TEST(UnstructuredField, AsciiFoldsAtBlanksAndUnfoldsToTheSameText) {
  const std::string value =
      "A subject of plain words that goes on well past the seventy-eight columns of a line, "
      "and on again for a second fold";
  std::string out;
  AppendUnstructuredField("Subject", value, out);
  // Every field ends with a newline, including its last fold line.
  ASSERT_EQ(out.back(), '\n');
  const std::vector<std::string> lines = Lines(out);
  EXPECT_GE(lines.size(), 2u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), kFoldColumn) << lines[i];
    if (i > 0) {
      // A continuation line must open with a blank, or a mail reader would take it for a new
      // field.
      EXPECT_EQ(lines[i][0], ' ');
    }
  }
  EXPECT_EQ(Unfold(out), "Subject: " + value);

  out.clear();
  AppendUnstructuredField("X-Short", "as it is", out);
  EXPECT_EQ(out, "X-Short: as it is\n");
}

TEST(UnstructuredField, TextThatIsNotPlainAsciiBecomesEncodedWords) {
  // 30 characters of three bytes each: more than one word, and every word
  // must end on a whole character.
  std::string japanese;
  for (int i = 0; i < 30; ++i) japanese += "\xe6\x9c\x9b";
  // A value that looks like an encoded word, and one holding a control byte, must be encoded just
  // like non-ASCII text, since neither may stand as plain text.
  for (const std::string& value : {japanese, std::string("=?not a word?="), std::string("tab\x01")}) {
    std::string out;
    AppendUnstructuredField("X-NIFTY-Nntp-Mesname", value, out);
    const std::vector<std::string> lines = Lines(out);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), kFoldColumn) << line;
      const std::size_t start = line.find("=?utf-8?b?");
      ASSERT_NE(start, std::string::npos) << line;
      // An encoded word may be at most 75 characters long, counted from its "=?" to the closing
      // "?=".
      EXPECT_LE(line.size() - start, 75u) << line;
      EXPECT_EQ(line.substr(line.size() - 2), "?=");
    }
  }
  std::string out;
  AppendUnstructuredField("Subject", japanese, out);
  // 45 bytes a word at most: 15 characters, whole.
  EXPECT_EQ(Lines(out)[1], " =?utf-8?b?" + [&] {
    std::string b64;
    AppendBase64(japanese.substr(0, 45), b64);
    return b64;
  }() + "?=");
}

TEST(UnstructuredField, EncodedWordsFoldAfterANameOfAnyLength) {
  // Beyond a first line that a long name fills by itself, every line keeps
  // to the fold column, whatever room the name leaves.
  std::string japanese;
  for (int i = 0; i < 23; ++i) japanese += "\xe6\x9c\x9b";
  // Names of 8, 60, 76 and 100 bytes leave ample, little or no room on the first line. A name
  // longer than the fold column may stretch the first line, but only by ": " and 16 more
  // characters.
  for (std::size_t length : {std::size_t{8}, std::size_t{60}, std::size_t{76}, std::size_t{100}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, '7') + "From";
    // The same text goes through both writers: once as a display name, and once as an unstructured
    // value with the address appended.
    for (bool mailbox : {false, true}) {
      std::string out;
      if (mailbox) {
        AppendMailboxField(name, japanese, "a@b.example", out);
      } else {
        AppendUnstructuredField(name, japanese + " <a@b.example>", out);
      }
      const std::vector<std::string> lines = Lines(out);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_LE(lines[0].size(), std::max(kFoldColumn, name.size() + 2 + 16)) << lines[0];
      for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), kFoldColumn) << lines[i];
    }
  }
}

// A name of atoms stays bare. A dot forces quotes, and inner quotes are escaped with backslashes.
// An empty name leaves only the bracketed address, and non-ASCII becomes an encoded word.
TEST(MailboxField, DisplayNamesAsRfc5322WantsThem) {
  struct Case {
    const char* name;
    const char* field;
  } cases[] = {
      {"Kenji Sato", "From: Kenji Sato <a@b.example>\n"},
      {"Dr.Moon", "From: \"Dr.Moon\" <a@b.example>\n"},
      {"say \"hi\"", "From: \"say \\\"hi\\\"\" <a@b.example>\n"},
      {"", "From: <a@b.example>\n"},
      {"\xe6\x9c\x9b", "From: =?utf-8?b?5pyb?= <a@b.example>\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendMailboxField("From", c.name, "a@b.example", out);
    EXPECT_EQ(out, c.field);
  }
  EXPECT_EQ(AddrSpec("GHB01234", "niftyserve.or.jp"), "GHB01234@niftyserve.or.jp");
  // A local part with a blank is quoted, and a plain one stays bare.
  EXPECT_EQ(AddrSpec("two words", "x"), "\"two words\"@x");
}

// The second name holds a comma, a dot and runs of blanks, so it is written as one quoted string.
// Folding must keep every blank of those runs, or the unfolded text would not match the quoted
// original.
TEST(MailboxField, LongDisplayNamesFoldAtTheirBlanksAndUnfoldToTheSameText) {
  const std::string atoms =
      "Kenji Sato of the Amateur Astronomers Circle of the Western Suburbs and its Observing Group";
  const std::string quoted = "Sato, K.  (two blanks)   and the observing notes of 98/05/11 21:34, which run long";
  for (const std::string& name : {atoms, quoted}) {
    std::string out;
    AppendMailboxField("From", name, "a@b.example", out);
    const std::vector<std::string> lines = Lines(out);
    EXPECT_GE(lines.size(), 2u) << name;
    for (const std::string& line : lines) EXPECT_LE(line.size(), kFoldColumn) << line;
    std::string expected = "From: ";
    expected += name == atoms ? name : "\"" + name + "\"";
    EXPECT_EQ(Unfold(out), expected + " <a@b.example>");
  }
}

}  // namespace
}  // namespace lw
