/*
 * Table-driven tests for the MIME header decoder at four levels: whole header values through
 * DecodeMimeHeader, single encoded words (the text between "=?" and "?=") through
 * DecodeEncodedWord, and the Base64 and Q decoders beneath them. Each parameterised suite feeds
 * Case rows to one function and compares the Hex forms of the expected and decoded bytes. A Q
 * escape that is not hex throws BadQEscape, and the failure tests check its asNumber text. That
 * exception also escapes from DecodeMimeHeader instead of being skipped inside a word.
 */
#include "encoding/untMIME.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex.h"

namespace lw {
namespace {

using namespace std::string_literals;


struct Case {
  const char* name;
  std::string input;
  // Bytes the decoder must produce; in QFailures it is instead the text BadQEscape::asNumber must
  // return.
  std::string expected;
};

// googletest calls this overload to print the parameter in failure messages, so a failing row
// shows its name and raw input.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.input; }
// Becomes the suffix of each generated test name, so names must be unique within one instantiation
// and made of letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// ---------------------------------------------------------------------------
// Header values. The encoded words of the first group are well-formed RFC 2047
// words; their expected bytes are the bytes that were encoded.

class HeaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(HeaderCases, DecodesToTheExpectedBytes) {
  EXPECT_EQ(Hex(GetParam().expected), Hex(DecodeMimeHeader(GetParam().input)));
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, HeaderCases,
    ::testing::Values(
        Case{"Iso2022JpBase64", "=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=", "\x1B$B$F$9$H\x1B(B"},
        Case{"Latin1Q", "=?ISO-8859-1?Q?Caf=E9_au_lait?=", "Caf\xE9 au lait"},
        Case{"Iso2022JpBase64OnePad", "Re: =?ISO-2022-JP?B?GyRCJUYlOSVIN29MPiRHJDkbKEI=?=",
             "Re: \x1B$B%F%9%H7oL>$G$9\x1B(B"},
        Case{"EucJpBase64", "=?EUC-JP?B?pcaluaXI?=", "\xA5\xC6\xA5\xB9\xA5\xC8"},
        Case{"ShiftJisBase64", "=?Shift_JIS?B?g2WDWINn?=", "\x83\x65\x83X\x83g"},
        Case{"Utf8Base64", "=?UTF-8?B?5pel5pys6Kqe?=", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        Case{"TwoPadding", "=?us-ascii?B?YQ==?=", "a"},
        Case{"QWithUnderscores", "=?us-ascii?Q?Hello_World=21?=", "Hello World!"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Structure, HeaderCases,
    ::testing::Values(
        Case{"Empty", "", ""},
        Case{"NoWordUnchanged", "Re: plain subject ?= = ?", "Re: plain subject ?= = ?"},
        Case{"HighBytesUnchanged", "\x82\xA0\x82\xA2 abc", "\x82\xA0\x82\xA2 abc"},
        // Unlike RFC 2047, white space between adjacent words stays.
        Case{"AdjacentWordsKeepTheSpace", "=?x?B?QUI=?= =?x?Q?CD?=", "AB CD"},
        Case{"TextAroundWordsKept", "[a] =?x?B?QUJD?= mid =?x?Q?D?= end", "[a] ABC mid D end"},
        Case{"WordInsideText", "abc=?x?Q?D?=def", "abcDdef"},
        Case{"LowerCaseLetters", "=?x?b?QUJD?=/=?x?q?a_b?=", "ABC/a b"},
        Case{"EmptyCharset", "=??B?QUJD?=", "ABC"},
        Case{"UnknownEncodingRemoved", "a=?x?X?QUJD?=b", "ab"},
        Case{"EmptyEncodingRemoved", "a=?x??QUJD?=b", "ab"},
        Case{"NoSecondQuestionMarkRemoved", "a=?QUJD?=b", "ab"},
        // The "?" after Q and the "=" of "=41" close the word early.
        Case{"QTextStartingWithEquals", "a =?x?Q?=41?= b =?x?Q?C?=", "a 41?= b C"},
        Case{"Iso2022JpQStartsWithEquals", "=?ISO-2022-JP?Q?=1B$B$F=1B(B?=", "1B$B$F=1B(B?="},
        Case{"UnterminatedWordDropsTheRest", "abc =?x?B?QUJD", "abc "},
        Case{"UnterminatedAfterWord", "=?x?Q?A?= tail =?x", "A tail "},
        Case{"OpenerOverlappingCloser", "a=?=b", "a"}),
    CaseName);

// Shows that the exception is not caught per word: the plain "Re: " before the word does not save
// the call.
TEST(DecodeMimeHeader, QErrorInAWordEndsTheDecoding) {
  try {
    DecodeMimeHeader("Re: =?x?Q?ab=G1?=");
    FAIL() << "no error";
  } catch (const BadQEscape& e) {
    // "$" followed by the two characters after the "=", here "G1".
    EXPECT_EQ(e.asNumber(), "$G1");
  }
}

// ---------------------------------------------------------------------------
// One word.

class WordCases : public ::testing::TestWithParam<Case> {};

TEST_P(WordCases, DecodesToTheExpectedBytes) {
  EXPECT_EQ(Hex(GetParam().expected), Hex(DecodeEncodedWord(GetParam().input)));
}

// A word without two question marks, or with an empty or unknown encoding letter, gives nothing.
// Only the first letter of the encoding field counts, so "Bogus" is read as B. Text after the
// second "?" is taken whole, question marks included.
INSTANTIATE_TEST_SUITE_P(
    Words, WordCases,
    ::testing::Values(Case{"NoQuestionMark", "QUJD", ""}, Case{"OneQuestionMark", "x?BQUJD", ""},
                      Case{"EmptyEncodingField", "x??QUJD", ""}, Case{"FirstLetterDecides", "x?Bogus?QUJD", "ABC"},
                      Case{"UnknownLetter", "x?U?QUJD", ""}, Case{"QuestionMarksInText", "x?Q?a?b?", "a?b?"},
                      Case{"EmptyEncodedText", "x?B?", ""}),
    CaseName);

// ---------------------------------------------------------------------------
// Base64.

class Base64Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Base64Cases, DecodesToTheExpectedBytes) {
  EXPECT_EQ(Hex(GetParam().expected), Hex(DecodeBase64(GetParam().input)));
}

// Example for PaddingInsideGroupIsZero: Q=16, "="=0, J=9, D=3 give the 24 bits 010000 000000
// 001001 000011, which are the bytes 0x40 0x02 0x43. Only whole groups of four decode, and a
// trailing "=" count from the end of the text cuts bytes from the last whole group.
INSTANTIATE_TEST_SUITE_P(
    Base64, Base64Cases,
    ::testing::Values(
        Case{"Empty", "", ""}, Case{"OneChar", "Q", ""}, Case{"ThreeChars", "QUJ", ""},
        Case{"OneGroup", "QUJD", "ABC"}, Case{"OnePadding", "QUI=", "AB"}, Case{"TwoPadding", "QQ==", "A"},
        Case{"WholeAlphabet", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==",
             [] {
               std::string all;
               // Bytes 0 to 255 in order, the expected decoding of the WholeAlphabet text.
               for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
               return all;
             }()},
        Case{"LeftoverCharsIgnored", "QUJDRA", "ABC"},
        // Five characters ending in "=": one group, one byte cut from it.
        Case{"FiveCharsLastIsPadding", "QUJD=", "AB"},
        Case{"PaddingCountsFromTheWholeText", "QUJDRA=", "AB"},
        Case{"PaddingInsideGroupIsZero", "Q=JD", "\x40\x02\x43"},
        // Characters outside the alphabet are 63 and keep their place.
        Case{"SpaceIs63", "QU D", "\x41\x4F\xC3"},
        Case{"LineBreakShiftsGroups", "QU\r\nJDRA", "\x41\x4F\xFF\x24\x34\x40"},
        Case{"OtherBadCharsAre63", "-_\x80\xFF", "\xFF\xFF\xFF"}),
    CaseName);

// ---------------------------------------------------------------------------
// Q.

class QCases : public ::testing::TestWithParam<Case> {};

TEST_P(QCases, DecodesToTheExpectedBytes) { EXPECT_EQ(Hex(GetParam().expected), Hex(DecodeQ(GetParam().input))); }

// EscapeToNul uses a std::string literal so the NUL byte stays in the expected value. Built from a
// plain char pointer, the expected text would end at "a". OneDigitAtEnd shows that a single hex
// digit at the end of the text is still accepted as an escape.
INSTANTIATE_TEST_SUITE_P(Q, QCases,
                         ::testing::Values(Case{"Empty", "", ""}, Case{"EscapeUpper", "=1B", "\x1B"},
                                           Case{"EscapeLower", "=4a", "\x4A"}, Case{"EscapeFF", "=fF", "\xFF"},
                                           Case{"Underscore", "a_b__", "a b  "},
                                           Case{"OthersUnchanged", "?a b\x82\xA0", "?a b\x82\xA0"},
                                           Case{"Consecutive", "=41=42C", "ABC"},
                                           Case{"EscapeToNul", "a=00b", "a\0b"s},
                                           Case{"OneDigitAtEnd", "x=A", "x\x0A"}),
                         CaseName);

class QFailures : public ::testing::TestWithParam<Case> {};

TEST_P(QFailures, ReportTheEscapeAsTheNumberItFailedToBe) {
  try {
    // Any input here that decodes without throwing is itself a failure; the decoded bytes are
    // printed to show what came out.
    std::string out = DecodeQ(GetParam().input);
    FAIL() << "decoded to " << Hex(out);
  } catch (const BadQEscape& e) {
    // Compared against the row's expected field, which holds the escape text rather than bytes.
    EXPECT_EQ(e.asNumber(), GetParam().expected);
  }
}

// "$" and the two characters after the "=", or as many as the text still has.
INSTANTIATE_TEST_SUITE_P(Q, QFailures,
                         ::testing::Values(Case{"NotHex", "a=G1b", "$G1"}, Case{"SecondNotHex", "=1Gb", "$1G"},
                                           Case{"SpaceAfterEquals", "= 1", "$ 1"},
                                           Case{"EqualsAtEnd", "abc=", "$"}, Case{"OneNonHexAtEnd", "abc=G", "$G"},
                                           Case{"LowerXIsNoPrefix", "=x1", "$x1"}),
                         CaseName);

}  // namespace
}  // namespace lw
