// The log's two-digit-year dates turned into RFC 822 dates. The service
// writes yy/mm/dd and hh:mm; Datula wants English names and a zone, and the
// service only ever spoke Japan time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

struct MailDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "19" or "20" in front of a date whose first two bytes are the year: above
// 70 is the 1900s. Throws NotNumberOrDateError ("'%s' は整数ではありません" with the
// two bytes) when they are not a number.
std::string ExpandYear(std::string_view date);

// yyyy/mm/dd (one to four year digits, one or two for month and day), a real
// calendar date; nothing otherwise.
std::optional<MailDateTime> ReadDate(std::string_view text);
// yyyy/mm/dd, one space, hh:mm or hh:mm:ss on a 24-hour clock.
std::optional<MailDateTime> ReadDateTime(std::string_view text);

// 1 = Sunday ... 7 = Saturday, proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day);

// Three-letter English names; the empty text outside 1..7 and 1..12.
std::string_view DayName(int dayOfWeek);
std::string_view MonthName(int month);

// "Tue, 12 May 1998 21:34:00 +0900".
std::string FormatMailDate(const MailDateTime& when);
// The same appended to `out`.
void AppendMailDate(const MailDateTime& when, std::string& out);
// "Tue May 12 21:34:00 1998", the form of an mbox "From " line, appended to
// `out`.
void AppendAsctime(const MailDateTime& when, std::string& out);

// A room header's yy/mm/dd, at midnight. Throws NotNumberOrDateError: not an
// integer (the year bytes) or not a date (the expanded date).
MailDateTime RoomDate(std::string_view yymmdd);

// A message header's yy/mm/dd and hh:mm. Throws NotNumberOrDateError: not an
// integer (the year bytes) or not a date and time (the expanded date, a
// space and the time).
MailDateTime MessageDate(std::string_view yymmdd, std::string_view hhmm);

}  // namespace lw
