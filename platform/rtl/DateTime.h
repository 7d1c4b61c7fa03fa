// Date-time values, their conversions and their text forms.
//
// TDateTime counts days since 30 December 1899, 00:00, as a double: the whole part is the date,
// the fraction the time of day (0.5 is noon). Before that day the value is negative, the whole
// part still giving the date and the fraction, taken without its sign, the time: -1.25 is
// 29 December 1899, 06:00. Decoding rounds to the millisecond; a value that is not finite or
// lies outside years 1 to 9999 decodes as all zeros.
//
// TSystemTime has the layout of the system-time record (fields wYear to wMilliseconds, 16-bit
// words; wDayOfWeek 0 is Sunday). TFileTime is the file-time record: 100-nanosecond intervals
// since 1 January 1601, split into two 32-bit halves. Neither conversion shifts between
// universal and local time.
//
// Text forms follow a TFormatSettings. The current settings (CurrentFormatSettings) start from
// the user's locale: the first non-empty of LC_ALL, LC_TIME and LANG names it, and its language
// and territory pick one of a few known layouts (month/day/year for en_US; day/month/year with
// "/" for most of Europe, Latin America and the Commonwealth, with "." for German-, Slavic- and
// Nordic-language locales; year/month/day with "/" for Chinese, Japanese and Korean); any other
// locale, "C" and "POSIX" get "yyyy-mm-dd" and "hh:nn:ss". A program may change the current
// settings at start-up, before other threads use them; the text functions also take settings
// explicitly.
//
// FormatDateTime specifiers (letters in either case): c (short date, then a blank and the long
// time unless the time is exactly midnight to the second), d dd ddd dddd ddddd dddddd (day,
// day names, short and long date), m mm mmm mmmm (month, or the minute right after an hour
// specifier), yy yyyy, h hh (12-hour when the format holds am/pm, a/p or ampm), n nn, s ss,
// z zzz, t tt (short and long time), am/pm, a/p, ampm, "/" and ":" (the separators), and text in
// single or double quotes; everything else is copied. An empty format means "c".
//
// Reading text back (StrToDateTime and friends) takes up to three numbers separated by the date
// separator, in the order of the short date format (two numbers: day and month of this year;
// a year of one or two digits lands within 50 years of now), then optionally a time of hours and
// minutes, optionally seconds and milliseconds, and AM or PM (or the settings' own texts).
// Blanks around the parts are allowed. Text that does not read raises EConvertError
// "'%s' is not a valid date and time" (date: "... valid date", time: "... valid time").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

using TDateTime = double;

inline constexpr int32_t MSecsPerDay = 86400000;

struct TSystemTime {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

struct TFileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

namespace detail {

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back. No range checks:
// callers validate the fields first.
[[nodiscard]] constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) noexcept {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year, month, day;
};
[[nodiscard]] constexpr Civil CivilFromDays(int64_t z) noexcept {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace detail

[[nodiscard]] bool IsLeapYear(uint16_t year) noexcept;
[[nodiscard]] uint16_t DaysInAMonth(uint16_t year, uint16_t month) noexcept;

// Years 1 to 9999; EncodeDate raises EConvertError "Invalid argument to date encode".
[[nodiscard]] bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date) noexcept;
[[nodiscard]] TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
// EncodeTime raises EConvertError "Invalid argument to time encode".
[[nodiscard]] bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& time) noexcept;
[[nodiscard]] TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
// A date and a time of day joined into one value (also before 1899-12-30).
[[nodiscard]] TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept;

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) noexcept;
// As DecodeDate, with the day of the week (1 is Sunday); false when the value has no date.
bool DecodeDateFully(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) noexcept;
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) noexcept;
// 1 is Sunday, 7 Saturday.
[[nodiscard]] int32_t DayOfWeek(TDateTime value) noexcept;

// The local date and time, the date alone and the time alone.
[[nodiscard]] TDateTime Now();
[[nodiscard]] TDateTime Date();
[[nodiscard]] TDateTime Time();

// Raises EConvertError for fields that give no valid date or time.
[[nodiscard]] TDateTime SystemTimeToDateTime(const TSystemTime& st);
[[nodiscard]] bool TrySystemTimeToDateTime(const TSystemTime& st, TDateTime& value) noexcept;
void DateTimeToSystemTime(TDateTime value, TSystemTime& st) noexcept;
// False for file times of 2^63 and above, and for system times outside 1601 to 30827 or with
// fields out of range.
bool FileTimeToSystemTime(const TFileTime& ft, TSystemTime& st) noexcept;
bool SystemTimeToFileTime(const TSystemTime& st, TFileTime& ft) noexcept;

struct TFormatSettings {
  char DateSeparator = '-';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  std::string ShortDateFormat = "yyyy-mm-dd";
  std::string LongDateFormat = "dddd, d mmmm yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  // Two-digit years are read as lying within this many years before or after now.
  int32_t TwoDigitYearCenturyWindow = 50;

  // The layout for a locale name such as "de_DE.UTF-8" (see above); the fixed one for others.
  [[nodiscard]] static TFormatSettings ForLocale(std::string_view localeName);
  // The layout for the locale that LC_ALL, LC_TIME or LANG names.
  [[nodiscard]] static TFormatSettings FromEnvironment();
};

// The current settings, made from the environment on first use.
[[nodiscard]] TFormatSettings& CurrentFormatSettings();

[[nodiscard]] std::string FormatDateTime(std::string_view format, TDateTime value);
[[nodiscard]] std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs);
[[nodiscard]] std::string DateTimeToStr(TDateTime value);
[[nodiscard]] std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs);
[[nodiscard]] std::string DateToStr(TDateTime value);
[[nodiscard]] std::string DateToStr(TDateTime value, const TFormatSettings& fs);
[[nodiscard]] std::string TimeToStr(TDateTime value);
[[nodiscard]] std::string TimeToStr(TDateTime value, const TFormatSettings& fs);

[[nodiscard]] bool TryStrToDateTime(std::string_view s, TDateTime& value);
[[nodiscard]] bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& fs);
[[nodiscard]] TDateTime StrToDateTime(std::string_view s);
[[nodiscard]] TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs);
[[nodiscard]] bool TryStrToDate(std::string_view s, TDateTime& value);
[[nodiscard]] bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& fs);
[[nodiscard]] TDateTime StrToDate(std::string_view s);
[[nodiscard]] TDateTime StrToDate(std::string_view s, const TFormatSettings& fs);
[[nodiscard]] bool TryStrToTime(std::string_view s, TDateTime& value);
[[nodiscard]] bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& fs);
[[nodiscard]] TDateTime StrToTime(std::string_view s);
[[nodiscard]] TDateTime StrToTime(std::string_view s, const TFormatSettings& fs);

}  // namespace rtl
