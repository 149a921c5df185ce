#include "encoding/sjisconv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/hex.h"
#include "tests/support/sjisconv_model.h"

namespace lw {
namespace {

using namespace std::string_literals;
using testing::FormulaSjis;
using testing::InPlaceModel;

const std::string kKanjiOn = "\x1B$B";
const std::string kAsciiOn = "\x1B(B";

// ---------------------------------------------------------------------------
// Chosen inputs, one rule each, and the bytes they must give.

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << Hex(c.input); }

class ConvertCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertCases, GivesTheExpectedBytes) {
  TAutoSjisConv conv;
  EXPECT_EQ(Hex(GetParam().expected), Hex(conv.Convert(GetParam().input)));
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Detection, ConvertCases,
    ::testing::Values(
        Case{"Empty", "", ""},
        Case{"PrintableAsciiWithCrLf", "Subject: hello ~{}\r\nline 2\r\n", "Subject: hello ~{}\r\nline 2\r\n"},
        Case{"SjisIsLeftAlone", "\x82\xA0\r\n", "\x82\xA0\r\n"},
        Case{"EucBecomesSjis", "\xA4\xA2\r\n", "\x82\xA0\r\n"},
        Case{"LoneLastHighByteMeansSjis", "\xB0\xA1\xB0", "\xB0\xA1\xB0"},
        Case{"Ss2BeforeNonKatakanaMeansSjis", "\x8E\xE0\xA1\xA1", "\x8E\xE0\xA1\xA1"},
        Case{"Ss2BeforeKatakanaMeansEuc", "\x8E\xB1", "\xB1"},
        Case{"Ss2RuleLooksAfterTheLastSs2", "\x8E\xB1\x8E\xE0\xA1\xA1", "\x8E\xB1\x8E\xE0\xA1\xA1"},
        Case{"Ss2WithNoHighByteAfterItStaysEuc", "\xA4\xA2\x8E\x41", "\x82\xA0\x0E\x41"},
        Case{"ByteIn80To9FMeansSjis", "\xA4\xA2\x9F\xA4", "\xA4\xA2\x9F\xA4"},
        // An empty or ASCII first line says nothing about the code: the first
        // line holding a byte of 0x80 or above decides.
        Case{"EmptyFirstLineThenSjis", "\r\n\x82\xA0", "\r\n\x82\xA0"},
        Case{"LfFirstThenSjis", "\n\x82\xA0", "\n\x82\xA0"},
        Case{"AsciiFirstLineThenSjis", "Hello\r\n\x82\xA0\x82\xA2\r\n", "Hello\r\n\x82\xA0\x82\xA2\r\n"},
        Case{"AsciiFirstLineThenEuc", "Hello\r\n\xA4\xA2\r\n", "Hello\r\n\x82\xA0\r\n"},
        Case{"SubEndsTheDecidingLine", "\xA4\x1A\xA4\xA2", "\xA4\x1A\xA4\xA2"},
        Case{"CrEndsTheDecidingLine", "\xA4\r\xA4\xA2", "\xA4\r\xA4\xA2"},
        Case{"OnlyTheDecidingLineCounts", "\xA4\xA2\n\x82\xA0", "\x82\xA0\n\x02\x20"},
        Case{"NulEndsTheText", "ab\0\xA4\xA2"s, "ab"},
        Case{"HighBytesAfterNulDoNotDecide", "\x1B$B0!\0\x82\xA0"s, "\x88\x9F"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Jis, ConvertCases,
    ::testing::Values(
        Case{"ArithmeticExamples", kKanjiOn + "\x30\x21\x24\x22\x7E\x7E" + kAsciiOn, "\x88\x9F\x82\xA0\xEF\xFC"},
        Case{"SecondByteBelowRowStart", kKanjiOn + "\x21\x0A", "\x81\x29"},
        Case{"SecondByte7F", kKanjiOn + "\x7E\x7F", "\xF0\x40"},
        Case{"CrLfInsideKanjiRun", kKanjiOn + "\x30\x21\r\n\x24\x22" + kAsciiOn + "\r\n", "\x88\x9F\r\n\x82\xA0\r\n"},
        Case{"FirstByteTakesCrAsSecond", kKanjiOn + "\x30\r\nx", "\x88\x8B\nx"},
        Case{"LoneFirstByteAtEndIsKept", kKanjiOn + "\x30\x21\x30", "\x88\x9F\x30"},
        Case{"SoSiWithLinesAfter", "\x0E" "1\x0F\r\nabc\r\n", "\xB1\r\nabc\r\n"},
        Case{"KanaRangeOnly21To5F", "\x0E\x21\x5F\x60 \x7E\x0F", "\xA1\xDF\x60 \x7E"},
        Case{"KanaEscapes", "\x1B(I1\x1B(J1\x1B(I1\x1B(H1\x1B(I1\x1B(B1", "\xB1" "1\xB1" "1\xB1" "1"},
        Case{"EscDollarAt", "\x1B$@\x30\x21\x1B(J!", "\x88\x9F!"},
        Case{"AsciiAfterKanji", kKanjiOn + kAsciiOn + "abc", "abc"},
        Case{"SoEndsKanjiMode", kKanjiOn + "\x30\x21\x0E" "1\x0F" "1", "\x88\x9F\xB1" "1"},
        Case{"SiEndsKanjiMode", kKanjiOn + "\x0F" "ab", "ab"},
        Case{"UnknownSequencesStay", "\x1B$(D\x1B$A\x1B&@", "\x1B$(D\x1B$A\x1B&@"},
        // In kanji mode an unrecognised ESC is an ordinary control byte and
        // the bytes after it pair up as usual.
        Case{"UnknownSequenceInKanjiMode", kKanjiOn + "\x1B$(D", "\x1B\x82\xA6" "D"},
        Case{"EscCutOffByEnd", "ab\x1B(", "ab\x1B("},
        Case{"EscAtEnd", "ab\x1B", "ab\x1B"},
        Case{"BackToBackEscapes", kKanjiOn + kKanjiOn + kAsciiOn + kKanjiOn + "0!" + kAsciiOn + kAsciiOn, "\x88\x9F"},
        Case{"NulEndsTheText", kKanjiOn + "0!\0\x1B(B0!"s, "\x88\x9F"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Euc, ConvertCases,
    ::testing::Values(
        Case{"KanaEscapes", "\xA4\xA2\x1B(I1\xA4\x1B(J\xA4\xA2", "\x82\xA0\xB1\xA4\x82\xA0"},
        Case{"OtherEscapesPass", "\xA4\xA2\x1B$B\x1B(B", "\x82\xA0\x1B$B\x1B(B"},
        Case{"SoSiLeaveHighBytes", "\xA4\xA2\x0E" "1\xA4\x0F\xA4\xA2", "\x82\xA0\xB1\xA4\x82\xA0"},
        Case{"Ss2Katakana", "\x8E\xB1\xA4\xA2\x8E\xDF", "\xB1\x82\xA0\xDF"},
        Case{"Ss2BeforeOtherByteBecomesSo", "\xA4\xA2\r\n\x8E\xE0\xA1", "\x82\xA0\r\n\x0E\xE0\x9F"},
        Case{"StrayBytesLoseBit7", "\xA4\xA2\r\n\x82\xA0\xFF", "\x82\xA0\r\n\x02\x20\x7F"},
        Case{"Byte80EndsTheText", "\xA4\xA2\r\n\x80zz", "\x82\xA0\r\n"},
        Case{"LoneFirstByteAtEndLosesBit7", "\xA4\xA2\r\n\xA4", "\x82\xA0\r\n\x24"},
        Case{"FirstByteTakesCrAsSecond", "\xA4\xA2\r\n\xB0\r\n", "\x82\xA0\r\n\x88\x8B\n"},
        Case{"SecondByteRangeUnchecked", "\xA4\xA2\r\n\xB0\x41\xA1\x05", "\x82\xA0\r\n\x88\xBF\x81\x24"},
        Case{"NulEndsTheText", "\xA4\xA2\0\xA4\xA2"s, "\x82\xA0"}),
    CaseName);

// Each call starts with both modes off, whatever the previous text left on.
TEST(ConvertState, ModesDoNotCarryIntoTheNextText) {
  TAutoSjisConv conv;
  EXPECT_EQ(Hex("\x88\x9F"), Hex(conv.Convert(kKanjiOn + "\x30\x21")));
  EXPECT_EQ("ab", conv.Convert("ab"));

  EXPECT_EQ("", conv.Convert("\x0E"));
  EXPECT_EQ("1", conv.Convert("1"));

  EXPECT_EQ(Hex("\x82\xA0"), Hex(conv.Convert("\xA4\xA2\x0E")));
  EXPECT_EQ("1", conv.Convert("1"));
}

// Within one text the modes persist across lines.
TEST(ConvertState, ModesLastAcrossLinesOfOneText) {
  TAutoSjisConv conv;
  EXPECT_EQ(Hex("\x88\x9F\r\n\x82\xA0"), Hex(conv.Convert(kKanjiOn + "\x30\x21\r\n\x24\x22")));
  EXPECT_EQ(Hex("\xB1\r\n\xB2"), Hex(conv.Convert("\x0E" "1\r\n2")));
}

// Every first byte with every second byte, in range or not, in both codes.
TEST(ConvertArithmetic, EveryPairFollowsTheFormula) {
  TAutoSjisConv conv;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x01; j2 <= 0x7F; ++j2) {
      std::string jis = kKanjiOn + std::string{static_cast<char>(j1), static_cast<char>(j2)};
      ASSERT_EQ(Hex(FormulaSjis(j1, j2)), Hex(conv.Convert(jis))) << "JIS " << Hex(jis);
    }
    for (int b2 = 0x01; b2 <= 0xFF; ++b2) {
      std::string euc = "\xA4\xA2\r\n"s + static_cast<char>(j1 | 0x80) + static_cast<char>(b2);
      ASSERT_EQ(Hex("\x82\xA0\r\n" + FormulaSjis(j1, b2 & 0x7F)), Hex(conv.Convert(euc))) << "EUC " << Hex(euc);
    }
  }
}

// ---------------------------------------------------------------------------
// The one-pass converter against the in-place model on random texts made of
// the bytes that steer it.

// The text as a large body is converted: the code decided over pieces, then
// converted piece by piece, each piece cut at a random length and led by
// what the one before did not consume.
std::string ConvertInPieces(const std::string& text, std::mt19937& rng) {
  const auto cut = [&rng](std::size_t left) { return std::min<std::size_t>(left, rng() % 9); };
  JapaneseCodeDetector detector;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = cut(text.size() - at);
    if (detector.Feed(std::string_view(text).substr(at, n))) break;
    at += n;
  }
  TAutoSjisConv conv;
  conv.Begin(detector.Result());
  std::string result;
  std::string pending;
  for (std::size_t at = 0;;) {
    const std::size_t n = cut(text.size() - at);
    pending.append(text, at, n);
    at += n;
    const bool last = at == text.size();
    const TAutoSjisConv::Piece piece = conv.ConvertPiece(pending.data(), pending.size(), last);
    result.append(pending, 0, piece.length);
    EXPECT_LE(pending.size() - piece.consumed, last || piece.ended ? pending.size() : 2u);
    if (last || piece.ended) break;
    pending.erase(0, piece.consumed);
  }
  return result;
}

TEST(ConvertModel, AgreesWithTheInPlaceRewriteOnArbitraryBytes) {
  // Bytes that steer the steps, plus a few ordinary ones.
  const std::vector<unsigned char> alphabet = {0x00, 0x0A, 0x0D, 0x1A, 0x0E, 0x0F, 0x1B, 0x1B, 0x1B, 0x24, 0x28,
                                               0x28, 0x40, 0x42, 0x48, 0x49, 0x4A, 0x21, 0x30, 0x5F, 0x60, 0x7E,
                                               0x7F, 0x20, 0x80, 0x8E, 0x8F, 0x9B, 0xA1, 0xA4, 0xB0, 0xDF, 0xE0,
                                               0xFE, 0xFF, 0x82};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  TAutoSjisConv conv;
  InPlaceModel model;
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    int kind = i % 3;
    if (kind == 2) text = "\xA4\xA2\r\n";  // decided as EUC; the rest may be anything
    for (int n = length(rng); n > 0; --n) {
      unsigned char c = alphabet[pick(rng)];
      if (kind == 1) c &= 0x7F;  // 7-bit only: JIS
      text.push_back(static_cast<char>(c));
    }
    std::string expected = model.Convert(text);
    std::string actual = conv.Convert(text);
    ASSERT_EQ(Hex(expected), Hex(actual)) << "input " << Hex(text);
    ASSERT_LE(actual.size(), text.size());
    ASSERT_EQ(Hex(expected), Hex(ConvertInPieces(text, rng))) << "in pieces, input " << Hex(text);
  }
}

// Mail-sized texts: long runs of ASCII, of kanji pairs and of escapes, cut
// by the odd byte that needs the full step, so that runs are taken many bytes
// at a time, start and end at every offset, and the result is written behind
// a reading position that escapes and shift bytes have moved ahead of it.
// ConvertInPlace must give the same bytes as Convert.
TEST(ConvertModel, AgreesOnLongRunsAndInPlace) {
  const std::vector<std::string> pieces = {
      "\xA4\xA2\xB0\xA1\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xC7\xA4\xB9",  // EUC kanji and kana
      "plain ASCII text, with digits 0123456789 ",
      "\r\n",
      "\x1B$B\x30\x21\x24\x22\x46\x7C\x4B\x5C\x38\x6C\x24\x47\x24\x39\x7E\x7E\x21\x21\x1B(B",  // JIS kanji run
      "\x1B$B",
      "\x1B(B",
      "\x1B(I\x31\x32\x1B(J",  // JIS / EUC kana
      "\x0E\x31\x0F",
      "\x8E\xB1\x8E\xDF",  // EUC half-width katakana
      "\xA4",              // a lone lead byte
      "\x7F\xFF\xA0\x80\x8F",
      "\x1B$(D",
      "\x7E",
  };
  std::mt19937 rng(20240612);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 40);
  TAutoSjisConv conv;
  InPlaceModel model;
  for (int i = 0; i < 6000; ++i) {
    std::string text;
    switch (i % 3) {
      case 0: text = "\xA4\xA2\r\n"; break;  // decided as EUC
      case 1: text = "ascii\r\n"; break;      // decided as JIS when no later byte has bit 7
      default: break;
    }
    for (int n = count(rng); n > 0; --n) {
      std::string piece = pieces[pick(rng)];
      // A run of a random length, so that runs end at every offset of a vector.
      if (piece.size() > 2 && rng() % 2 == 0) piece.resize(rng() % piece.size());
      text += piece;
    }
    if (i % 3 == 1) {
      for (char& c : text) c = static_cast<char>(c & 0x7F);
    }
    const std::string expected = model.Convert(text);
    ASSERT_EQ(Hex(expected), Hex(conv.Convert(text))) << "input " << Hex(text);
    std::string buffer = text;
    buffer.resize(conv.ConvertInPlace(buffer.data(), buffer.size()));
    ASSERT_EQ(Hex(expected), Hex(buffer)) << "in place, input " << Hex(text);
    ASSERT_EQ(Hex(expected), Hex(ConvertInPieces(text, rng))) << "in pieces, input " << Hex(text);
  }
}

// A body is read ahead only as far as detection needs: an EUC or Shift_JIS
// text is decided at the end of its first line with a high byte, while a
// 7-bit text stays open to the end (a later high byte would change it).
TEST(CodeDetector, DecidesAsSoonAsTheDecidingLineEnds) {
  JapaneseCodeDetector euc;
  EXPECT_FALSE(euc.Feed("ascii\r\n\xA4"));
  EXPECT_FALSE(euc.Feed("\xA2"));
  EXPECT_TRUE(euc.Feed("\r\n\x82\xA0"));
  EXPECT_EQ(euc.Result(), JapaneseCode::Euc);

  JapaneseCodeDetector sjis;
  EXPECT_TRUE(sjis.Feed("\xA4\x82"));
  EXPECT_EQ(sjis.Result(), JapaneseCode::Sjis);

  JapaneseCodeDetector jis;
  EXPECT_FALSE(jis.Feed(kKanjiOn + "\x30\x21" + kAsciiOn + "\r\n"));
  EXPECT_EQ(jis.Result(), JapaneseCode::Jis);
  // A lone first byte at the text's end, once the text has ended there.
  EXPECT_FALSE(jis.Feed("\xA4"));
  EXPECT_EQ(jis.Result(), JapaneseCode::Sjis);
}

// ---------------------------------------------------------------------------
// Well-formed EUC-JP and ISO-2022-JP must give what the system's iconv gives
// for CP932.

std::string Iconv(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from + " -> " + to);
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  if (rc != static_cast<std::size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error(std::string("iconv failed ") + from + " -> " + to);
  out.resize(out.size() - dstLeft);
  return out;
}

struct PeerText {
  const char* name;
  std::string utf8;
};

void PrintTo(const PeerText& t, std::ostream* os) { *os << t.name; }

class PeerComparison : public ::testing::TestWithParam<PeerText> {};

TEST_P(PeerComparison, EucJpGivesIconvsCp932) {
  std::string euc = Iconv("EUC-JP", "UTF-8", GetParam().utf8);
  TAutoSjisConv conv;
  EXPECT_EQ(Hex(Iconv("CP932", "EUC-JP", euc)), Hex(conv.Convert(euc)));
}

TEST_P(PeerComparison, Iso2022JpGivesIconvsCp932) {
  std::string jis = Iconv("ISO-2022-JP", "UTF-8", GetParam().utf8);
  TAutoSjisConv conv;
  EXPECT_EQ(Hex(Iconv("CP932", "ISO-2022-JP", jis)), Hex(conv.Convert(jis)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PeerComparison,
    ::testing::Values(PeerText{"OneLine", "日本語のテキストです。"},
                      PeerText{"MixedLines", "本日は晴天なり。\r\nABC abc 123\r\n会議室の案内\r\n"},
                      PeerText{"EmptyFirstLine", "\r\n空行で始まる本文\r\n二行目です\r\n"},
                      PeerText{"AsciiFirstLine", "Subject: test\r\nそして日本語の行\r\n"},
                      PeerText{"LfLineEnds", "一行目\n二行目 with ASCII\n三行目\n"},
                      PeerText{"KanaAndSymbols", "漢字かなカナ混じり文、句読点。「括弧」と記号＃＄％＆（）"},
                      PeerText{"Letters", "ＡＢＣ　ａｂｃ　０１２　αβγ　АБВ"}),
    [](const auto& info) { return std::string(info.param.name); });

// Half-width katakana exist in EUC-JP (after SS2) but not in ISO-2022-JP.
TEST(PeerComparisonEucOnly, HalfWidthKatakanaMatchIconv) {
  std::string euc = Iconv("EUC-JP", "UTF-8", "ｱｲｳｴｵ 半角カナと全角カナ\r\nﾃｽﾄ､ﾟ\r\n");
  TAutoSjisConv conv;
  EXPECT_EQ(Hex(Iconv("CP932", "EUC-JP", euc)), Hex(conv.Convert(euc)));
}

// Every JIS X 0208 character that iconv maps to CP932, in lines of 40.
TEST(PeerComparisonAllCharacters, EveryJisX0208CharacterMatchesIconv) {
  std::string euc;
  std::string jis;
  int characters = 0;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      std::string one{static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
      try {
        Iconv("CP932", "EUC-JP", one);
      } catch (const std::runtime_error&) {
        continue;  // unassigned, or no CP932 counterpart through Unicode
      }
      euc += one;
      jis += kKanjiOn + std::string{static_cast<char>(j1), static_cast<char>(j2)} + kAsciiOn;
      if (++characters % 40 == 0) {
        euc += "\r\n";
        jis += "\r\n";
      }
    }
  }
  EXPECT_GT(characters, 6800);
  TAutoSjisConv conv;
  std::string fromEuc = conv.Convert(euc);
  std::string fromJis = conv.Convert(jis);
  std::string expected = Iconv("CP932", "EUC-JP", euc);
  EXPECT_TRUE(fromEuc == expected) << "EUC-JP differs from iconv";
  EXPECT_TRUE(fromJis == expected) << "ISO-2022-JP differs from iconv";
  EXPECT_EQ(Iconv("CP932", "ISO-2022-JP", jis), expected);
}

}  // namespace
}  // namespace lw
