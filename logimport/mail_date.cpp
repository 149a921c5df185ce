/*
 * Parses the log's dates into calendar fields and writes them back out as RFC 822 header dates or
 * asctime-style "From " line dates. Two-digit years get a century from CenturyOf before parsing.
 * RoomDate and MessageDate put together the four-digit text that ReadDate or ReadDateTime checks,
 * and throw NotNumberOrDateError when it fails. DayOfWeek feeds DayName, and the Append helpers
 * build every fixed-width number in the output.
 */
#include "logimport/mail_date.h"

#include <cstring>

#include "encoding/sjis_literals.h"
#include "encoding/ascii_text.h"
#include "run/errors.h"

namespace lw {

namespace {

// Three bytes per name, Sunday first, so name n starts at byte 3n-3.
constexpr std::string_view kDayNames = "SunMonTueWedThuFriSat";
constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Digits only, between one and `maxDigits` of them.
std::optional<int> ReadField(std::string_view text, std::size_t maxDigits) {
  // The digit limit keeps the value small: four digits stay at or below 9999, so the int cannot
  // overflow.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1..12. ReadDate checks the range before it gets here, because its ||
  // stops at a bad month before it reaches the call.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void AppendTwoDigits(std::string& out, int value) {
  // Only the last two digits are written: 123 gives "23".
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Four digits, as both date forms write the year.
void AppendYear(std::string& out, int year) {
  // 1998 gives "19" then "98"; year 5 gives "0005".
  AppendTwoDigits(out, year / 100);
  AppendTwoDigits(out, year % 100);
}

// "hh:mm:ss".
void AppendClock(std::string& out, const MailDateTime& when) {
  AppendTwoDigits(out, when.hour);
  out.push_back(':');
  AppendTwoDigits(out, when.minute);
  out.push_back(':');
  AppendTwoDigits(out, when.second);
}

// The century of a date whose first two bytes are its year: "19" above 70,
// "20" otherwise; throws when the two bytes are not a number.
std::string_view CenturyOf(std::string_view date) {
  std::string_view yearBytes = CopyBytes(date, 1, 2);
  std::optional<int> year = ParseDecimal(yearBytes);
  if (!year) ThrowNotNumberOrDate(sjis::kErrNotInteger, yearBytes);
  // Exactly 70 goes to the 2000s: "70/01/01" becomes 2070, while "71/01/01" becomes 1971.
  return *year > 70 ? "19" : "20";
}

}  // namespace

// "98/05/12" gives "1998/05/12"; the input is appended unchanged after the century.
std::string ExpandYear(std::string_view date) {
  std::string out(CenturyOf(date));
  out.append(date);
  return out;
}

std::optional<MailDateTime> ReadDate(std::string_view text) {
  std::size_t slash1 = text.find('/');
  if (slash1 == std::string_view::npos) return std::nullopt;
  std::size_t slash2 = text.find('/', slash1 + 1);
  if (slash2 == std::string_view::npos) return std::nullopt;
  auto year = ReadField(text.substr(0, slash1), 4);
  auto month = ReadField(text.substr(slash1 + 1, slash2 - slash1 - 1), 2);
  auto day = ReadField(text.substr(slash2 + 1), 2);
  if (!year || !month || !day) return std::nullopt;
  // Hour, minute and second stay 0 from MailDateTime's defaults. February 29 passes only in a leap
  // year, so 1900/02/29 is refused and 2000/02/29 is accepted.
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  MailDateTime when;
  when.year = *year;
  when.month = *month;
  when.day = *day;
  return when;
}

// Anything after the first space is the time. Any stray blank, such as a second space, makes a
// field non-numeric and the whole text is refused.
std::optional<MailDateTime> ReadDateTime(std::string_view text) {
  std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<MailDateTime> when = ReadDate(text.substr(0, space));
  if (!when) return std::nullopt;
  std::string_view time = text.substr(space + 1);
  std::size_t colon1 = time.find(':');
  if (colon1 == std::string_view::npos) return std::nullopt;
  std::size_t colon2 = time.find(':', colon1 + 1);
  auto hour = ReadField(time.substr(0, colon1), 2);
  std::optional<int> minute;
  // Seconds start at 0, so "21:34" reads as 21:34:00. In the three-field form a bad seconds field
  // turns this into nullopt.
  std::optional<int> second = 0;
  if (colon2 == std::string_view::npos) {
    minute = ReadField(time.substr(colon1 + 1), 2);
  } else {
    minute = ReadField(time.substr(colon1 + 1, colon2 - colon1 - 1), 2);
    second = ReadField(time.substr(colon2 + 1), 2);
  }
  // No lower-bound test is needed, because ReadField yields only non-negative values.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  when->hour = *hour;
  when->minute = *minute;
  when->second = *second;
  return when;
}

int DayOfWeek(int year, int month, int day) {
  // Sakamoto's method; 0 = Sunday.
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  // Traced for 1998/05/12: 1998+499-19+4+0+12 = 2494, and 2494 % 7 = 2 (Tuesday). The function
  // returns 3, the 1-based index that DayName expects.
  int weekday = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  return weekday + 1;
}

std::string_view DayName(int dayOfWeek) {
  if (dayOfWeek < 1 || dayOfWeek > 7) return {};
  // DayName(3) takes bytes 6..8, "Tue".
  return kDayNames.substr(static_cast<std::size_t>(3 * dayOfWeek - 3), 3);
}

std::string_view MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames.substr(static_cast<std::size_t>(3 * month - 3), 3);
}

std::string FormatMailDate(const MailDateTime& when) {
  std::string out;
  AppendMailDate(when, out);
  return out;
}

void AppendMailDate(const MailDateTime& when, std::string& out) {
  out.append(DayName(DayOfWeek(when.year, when.month, when.day)));
  out.append(", ");
  AppendTwoDigits(out, when.day);
  out.push_back(' ');
  out.append(MonthName(when.month));
  out.push_back(' ');
  AppendYear(out, when.year);
  out.push_back(' ');
  AppendClock(out, when);
  // The zone is written as a constant; nothing in MailDateTime carries an offset.
  out.append(" +0900");
}

void AppendAsctime(const MailDateTime& when, std::string& out) {
  out.append(DayName(DayOfWeek(when.year, when.month, when.day)));
  out.push_back(' ');
  out.append(MonthName(when.month));
  out.push_back(' ');
  // Days below 10 are padded with a space, not a zero: day 5 gives " 5".
  out.push_back(when.day < 10 ? ' ' : static_cast<char>('0' + when.day / 10 % 10));
  out.push_back(static_cast<char>('0' + when.day % 10));
  out.push_back(' ');
  AppendClock(out, when);
  out.push_back(' ');
  AppendYear(out, when.year);
}

// A failed ExpandYear throws the not-integer error first. A failed ReadDate reports the whole
// expanded text, such as "1998/02/30".
MailDateTime RoomDate(std::string_view yymmdd) {
  std::string expanded = ExpandYear(yymmdd);
  std::optional<MailDateTime> when = ReadDate(expanded);
  if (!when) ThrowNotNumberOrDate(sjis::kErrNotDate, expanded);
  return *when;
}

MailDateTime MessageDate(std::string_view yymmdd, std::string_view hhmm) {
  // The century is taken first, so a non-numeric year reports the not-integer error with its two
  // bytes before any date check.
  const std::string_view century = CenturyOf(yymmdd);
  auto convert = [](std::string_view text) {
    std::optional<MailDateTime> when = ReadDateTime(text);
    if (!when) ThrowNotNumberOrDate(sjis::kErrNotDateTime, text);
    return *when;
  };
  // "yyyy/mm/dd hh:mm" as ExpandYear would give it, built on the stack for
  // the usual short words. (The long form has a scope of its own: GCC 12 at
  // -O3 otherwise takes the unused string for uninitialised.)
  char stackText[64];
  // "98/05/12" and "21:34" need 2+8+1+5 = 16 bytes. The view over stackText is used only inside
  // convert, which returns a copy.
  const std::size_t length = 2 + yymmdd.size() + 1 + hhmm.size();
  if (length <= sizeof stackText) {
    char* p = stackText;
    std::memcpy(p, century.data(), 2);
    // An empty word may have no data pointer at all, which memcpy must not see.
    if (!yymmdd.empty()) std::memcpy(p + 2, yymmdd.data(), yymmdd.size());
    p[2 + yymmdd.size()] = ' ';
    if (!hhmm.empty()) std::memcpy(p + 3 + yymmdd.size(), hhmm.data(), hhmm.size());
    return convert(std::string_view(stackText, length));
  }
  std::string longText(century);
  longText.append(yymmdd);
  longText.push_back(' ');
  longText.append(hhmm);
  return convert(longText);
}

}  // namespace lw
