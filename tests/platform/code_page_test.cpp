#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/code_page.h"

namespace lw {
namespace {

// The decoder keeps the codec's answers; it must give the codec's answer for
// every code there is, alone and in the middle of text.
TEST(Cp932Decoder, AgreesWithTheCodecOnEveryCode) {
  Cp932Decoder decoder;
  for (unsigned lead = 0; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      for (const std::string& text : {code, "a" + code + "z", code.substr(0, 1)}) {
        std::string decoded;
        decoder.Append(text, decoded);
        ASSERT_EQ(decoded, SjisToUtf8(text)) << std::hex << lead << " " << trail;
      }
    }
  }
}

TEST(Cp932Decoder, AgreesWithTheCodecOnRandomText) {
  Cp932Decoder decoder;
  std::mt19937 random(932);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 64, '\0');
    for (char& c : text) c = static_cast<char>(random() % 3 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
    std::string decoded = "kept:";
    decoder.Append(text, decoded);
    ASSERT_EQ(decoded, "kept:" + SjisToUtf8(text));
  }
}

// Lines ending in CR LF are decoded up to each CR, which is never the second
// byte of a code.
TEST(Cp932Decoder, DecodesUpToTheCr) {
  Cp932Decoder decoder;
  std::mt19937 random(13);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, '\0');
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
    const std::size_t cr = text.find('\r');
    std::string decoded(Cp932Decoder::MaxDecodedSize(text.size()), '\0');
    char* end = decoded.data();
    ASSERT_EQ(decoder.DecodeToCr(text, end), cr == std::string::npos ? text.size() : cr);
    decoded.resize(static_cast<std::size_t>(end - decoded.data()));
    ASSERT_EQ(decoded, SjisToUtf8(text.substr(0, cr)));
  }
}

TEST(Cp932Decoder, KnowsTheVendorExtensions) {
  Cp932Decoder decoder;
  std::string decoded;
  // ①, ㈱ (NEC row 13), 髙 (IBM extension), ～ (code page 932's wave dash).
  decoder.Append("\x87\x40\x87\x8a\xfb\xfc\x81\x60", decoded);
  EXPECT_EQ(decoded, "\xe2\x91\xa0\xe3\x88\xb1\xe9\xab\x99\xef\xbd\x9e");
}

}  // namespace
}  // namespace lw
