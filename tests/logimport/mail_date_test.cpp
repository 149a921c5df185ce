/*
 * Checks the date helpers of the log import. ExpandYear turns a two-digit year into four digits.
 * ReadDate and ReadDateTime accept only real calendar values. FormatMailDate and AppendAsctime
 * render a MailDateTime as a mail header date or as the date of an mbox From line. RoomDate and
 * MessageDate chain these steps, and their failures surface as a NotNumberOrDateError whose
 * message quotes the rejected text; ConversionMessage captures that message for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "logimport/mail_date.h"
#include "run/errors.h"

namespace lw {
namespace {

// Runs `body` and returns the message of the NotNumberOrDateError it throws.
template <typename F>
std::string ConversionMessage(F body) {
  // Only NotNumberOrDateError is caught. Any other exception escapes and fails the test by itself,
  // so ADD_FAILURE is reached only when nothing was thrown.
  try {
    body();
  } catch (const NotNumberOrDateError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no NotNumberOrDateError";
  return {};
}

// Years 71 to 99 become 19xx and years 00 to 70 become 20xx, so "70" gives 2070 while "71" gives
// 1971. Text after the date, such as a time, is carried over unchanged.
TEST(ExpandYear, SeventyIsTheLastYearOfTheNextCentury) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"71/05/12", "1971/05/12"}, {"70/05/12", "2070/05/12"}, {"00/01/01", "2000/01/01"},
      {"99/12/31", "1999/12/31"}, {"98/05/12 21:34", "1998/05/12 21:34"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ExpandYear(in), out) << in;
}

// The error quotes at most the first two bytes, taken as the year field. "9/05/12" reports "9/"
// and " 9/05/12" reports " 9". An empty input reports an empty text.
TEST(ExpandYear, YearBytesThatAreNoNumberEndTheRun) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab/05/12", "ab"}, {"", ""}, {"9/05/12", "9/"}, {" 9/05/12", " 9"}};
  for (const auto& [in, bytes] : cases)
    EXPECT_EQ(ConversionMessage([&] { ExpandYear(in); }), FormatMessage(sjis::kErrNotInteger, bytes)) << in;
}

// Leap days follow the Gregorian rule, so 2000 has a 29 February and 1900 does not. One-digit
// months and days are allowed. A five-digit year, another separator, or trailing text or blank are
// rejected.
TEST(ReadDate, AcceptsRealCalendarDatesOnly) {
  EXPECT_TRUE(ReadDate("1998/05/12"));
  EXPECT_TRUE(ReadDate("2000/02/29"));
  EXPECT_TRUE(ReadDate("1998/5/1"));
  for (const char* bad : {"1998/02/29", "1900/02/29", "1998/13/01", "1998/00/10", "1998/05/32", "1998/05/00",
                          "1998/05", "1998/05/12x", "19980/05/12", "1998-05-12", "", "1998/05/12 "})
    EXPECT_FALSE(ReadDate(bad)) << bad;
}

// The hour may have one digit and seconds are optional. Hour 24, minute 60, second 60, a missing
// or bare time after the blank, and an impossible date all fail.
TEST(ReadDateTime, TakesMinutesAndOptionalSeconds) {
  auto when = ReadDateTime("1998/05/12 21:34:59");
  ASSERT_TRUE(when);
  EXPECT_EQ(when->hour, 21);
  EXPECT_EQ(when->minute, 34);
  EXPECT_EQ(when->second, 59);
  EXPECT_TRUE(ReadDateTime("1998/05/12 0:05"));
  for (const char* bad : {"1998/05/12", "1998/05/12 ", "1998/05/12 24:00", "1998/05/12 21:60", "1998/05/12 21",
                          "1998/05/12 21:34:60", "1998/05/12 21:34:", "1998/02/30 10:00", "1998/05/12 ab:cd"})
    EXPECT_FALSE(ReadDateTime(bad)) << bad;
}

// The zone is always written as +0900. The weekday is computed from the date: 10 May 1998 comes
// out as Sunday, two days before Tuesday 12 May.
TEST(FormatMailDate, EnglishNamesAndTheFixedZone) {
  const std::vector<std::pair<MailDateTime, std::string>> cases = {
      {{1998, 5, 12, 21, 34, 0}, "Tue, 12 May 1998 21:34:00 +0900"},
      {{1971, 1, 1, 0, 0, 0}, "Fri, 01 Jan 1971 00:00:00 +0900"},
      {{2000, 2, 29, 9, 5, 7}, "Tue, 29 Feb 2000 09:05:07 +0900"},
      {{2070, 12, 31, 23, 59, 59}, "Wed, 31 Dec 2070 23:59:59 +0900"},
      {{1998, 5, 10, 0, 0, 0}, "Sun, 10 May 1998 00:00:00 +0900"},
  };
  for (const auto& [when, text] : cases) EXPECT_EQ(FormatMailDate(when), text);
}

// AppendAsctime appends to what the string already holds, which the "From x " prefix checks. A
// one-digit day is padded with a blank, giving "Jan  1".
TEST(AppendAsctime, TheFormOfAnMboxFromLine) {
  const std::vector<std::pair<MailDateTime, std::string>> cases = {
      {{1998, 5, 11, 21, 34, 0}, "Mon May 11 21:34:00 1998"},
      {{2010, 1, 1, 0, 5, 9}, "Fri Jan  1 00:05:09 2010"},  // the day padded with a blank
      {{2000, 2, 29, 9, 5, 7}, "Tue Feb 29 09:05:07 2000"},
  };
  for (const auto& [when, text] : cases) {
    std::string out = "From x ";
    AppendAsctime(when, out);
    EXPECT_EQ(out, "From x " + text);
  }
}

// Day numbers run from 1 for Sunday to 7 for Saturday, and months from 1 to 12. Numbers out of
// range give an empty name instead of failing.
TEST(FormatMailDate, DayAndMonthNames) {
  EXPECT_EQ(DayName(1), "Sun");
  EXPECT_EQ(DayName(7), "Sat");
  EXPECT_EQ(DayName(0), "");
  EXPECT_EQ(DayName(8), "");
  EXPECT_EQ(MonthName(1), "Jan");
  EXPECT_EQ(MonthName(9), "Sep");
  EXPECT_EQ(MonthName(12), "Dec");
  EXPECT_EQ(MonthName(13), "");
}

// RoomDate gives midnight of the room's date, and MessageDate joins date and time with a blank. A
// bad date is quoted in expanded form, so "98/13/40" appears as "1998/13/40", while a bad year is
// quoted as its raw two bytes.
TEST(LogDates, RoomAndMessageDatesAndTheirErrors) {
  EXPECT_EQ(FormatMailDate(RoomDate("98/05/12")), "Tue, 12 May 1998 00:00:00 +0900");
  EXPECT_EQ(FormatMailDate(MessageDate("98/05/12", "21:34")), "Tue, 12 May 1998 21:34:00 +0900");
  EXPECT_EQ(FormatMailDate(MessageDate("70/01/01", "00:00")), "Wed, 01 Jan 2070 00:00:00 +0900");
  EXPECT_EQ(ConversionMessage([] { RoomDate("98/13/40"); }), FormatMessage(sjis::kErrNotDate, "1998/13/40"));
  EXPECT_EQ(ConversionMessage([] { RoomDate("x8/05/12"); }), FormatMessage(sjis::kErrNotInteger, "x8"));
  EXPECT_EQ(ConversionMessage([] { MessageDate("98/05/12", "25:00"); }),
            FormatMessage(sjis::kErrNotDateTime, "1998/05/12 25:00"));
  EXPECT_EQ(ConversionMessage([] { MessageDate("98/05/12", ""); }),
            FormatMessage(sjis::kErrNotDateTime, "1998/05/12 "));
  // A word too long for the stack copy takes the same century.
  const std::string longDate = "98/05/12" + std::string(60, '0');
  // Even with 60 extra zeros, making a 68-byte word, "19" is still prefixed. The century choice
  // therefore does not depend on the word's length.
  EXPECT_EQ(ConversionMessage([&] { MessageDate(longDate, "21:34"); }),
            FormatMessage(sjis::kErrNotDateTime, "19" + longDate + " 21:34"));
}

}  // namespace
}  // namespace lw
