// A stored message's body found and converted through a buffer of any size:
// the same bytes as reading the message whole, wherever the buffer's blocks
// happen to end.
#include "posting/stored_body.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/hex.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using namespace std::string_literals;

// Buffer sizes that cut CR LF CR LF, escapes and pairs at every place.
const std::vector<std::size_t> kBufferSizes = {1, 2, 3, 4, 5, 7, 1 << 16};

TEST(FindStoredBody, TheTextLessItsTrailerAfterTheFirstBlankLine) {
  struct Case {
    std::string stored;                // the bytes the entry's size covers
    std::optional<std::string> body;  // nothing: the header never ended
  };
  const std::vector<Case> cases = {
      {"H: v\r\n\r\nline\r\n\r\nmore\r\nXYZ", "line\r\n\r\nmore\r\n"},
      {"H: v\r\n\r\nXYZ", ""},
      {"H\r\n\r\nab\0cdXYZ"s, "ab"},           // the text ends at a zero byte
      {"H\r\n\r\nabXYZ\0"s, "abX"},            // a zero among the last three is not in it
      {"H: v\r\n\r\nXY", std::nullopt},        // the blank line reaches into the trailer
      {"H: v\r\n\r\0\nbodyXYZ"s, std::nullopt},  // a zero cuts the blank line
      {"H: v\r\nno blank line\r\nXYZ", std::nullopt},
      {"H: v\n\nLF only\nXYZ", std::nullopt},
      {"XYZ", std::nullopt},
      {"", std::nullopt},
  };
  TempDir dir;
  const std::string prefix = "earlier message\r\n\r\n";
  for (const Case& c : cases) {
    const std::string path = dir.Write("mailbox.mbx", prefix + c.stored + "\r\n\r\nlater");
    FileHandle mailbox = OpenForReading(path);
    for (std::size_t size : kBufferSizes) {
      std::vector<char> buffer(size);
      const std::optional<StoredRange> body = FindStoredBody(mailbox, {prefix.size(), c.stored.size()}, buffer);
      ASSERT_EQ(body.has_value(), c.body.has_value()) << Hex(c.stored) << " buffer " << size;
      if (!body) continue;
      EXPECT_EQ(Hex(ReadAt(mailbox, body->offset, static_cast<std::size_t>(body->count))), Hex(*c.body))
          << Hex(c.stored) << " buffer " << size;
    }
  }
}

TEST(FindStoredBody, AMailboxShorterThanItsIndexSaysEndsTheText) {
  TempDir dir;
  FileHandle mailbox = OpenForReading(dir.Write("mailbox.mbx", "H\r\n\r\nbody\r\nXYZ"));
  for (std::size_t size : kBufferSizes) {
    std::vector<char> buffer(size);
    const std::optional<StoredRange> body = FindStoredBody(mailbox, {0, 1000}, buffer);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->offset, 5u);
    EXPECT_EQ(body->count, 6u);
  }
}

// Bodies in each code, with escapes, pairs and shifts, converted through
// small buffers and through one large one, against the conversion of the
// body read whole.
TEST(WriteStoredBody, GivesTheWholeBodysConversionThroughAnyBuffer) {
  const std::vector<std::string> pieces = {
      "\x1B$B\x30\x21\x24\x22\x1B(B", "ascii text ", "\r\n", "\x0E\x31\x32\x0F", "\x1B(I\x31\x1B(J",
      "\xA4\xA2\xB0\xA1",             "\x8E\xB1",    "\x82\xA0\x88\x9F",          "\x1B$@\x46\x7C",  "\x80",
  };
  std::mt19937 rng(22);
  TempDir dir;
  for (int round = 0; round < 60; ++round) {
    // An ASCII start, then mostly one code's pieces: 7-bit ones for JIS.
    std::string text = "first line\r\n";
    const bool sevenBit = round % 3 == 0;
    for (int n = static_cast<int>(rng() % 30); n > 0; --n) {
      std::string piece = pieces[rng() % pieces.size()];
      if (sevenBit) {
        for (char& c : piece) c = static_cast<char>(c & 0x7F);
      }
      text += piece;
    }
    std::string whole = text;
    TAutoSjisConv reference;
    whole.resize(reference.ConvertInPlace(whole.data(), whole.size()));

    const std::string path = dir.Write("mailbox.mbx", "before" + text + "after");
    FileHandle mailbox = OpenForReading(path);
    for (std::size_t size : {std::size_t{3}, std::size_t{4}, std::size_t{5} + rng() % 12, std::size_t{1} << 16}) {
      std::vector<char> buffer(size);
      const std::string upload = dir.Path("upload.txt");
      {
        OutputFile out(upload, OpenMode::Truncate);
        TAutoSjisConv conv;
        WriteStoredBody(mailbox, {6, text.size()}, conv, buffer, out);
        out.Close();
      }
      ASSERT_EQ(Hex(dir.Read("upload.txt")), Hex(whole)) << Hex(text) << " buffer " << size;
    }
  }
}

}  // namespace
}  // namespace lw
