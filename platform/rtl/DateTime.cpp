/*
 * Converts between TDateTime values, calendar fields, system and file times, and text. A TDateTime
 * is a double whose whole part counts days from 30 December 1899 and whose fraction, taken without
 * its sign, is the time of day. Decoding goes through Split, which settles range and rounding.
 * Formatting decodes the value once and then walks the format string, while reading runs a Scanner
 * over the text, guided by the same format settings. Overloads without settings use the shared
 * ones from CurrentFormatSettings.
 */
#include "platform/rtl/DateTime.h"

#include <time.h>

#include <cmath>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Text.h"

namespace rtl {
namespace {

enum TDateTimeRes : uint8_t {
  SDateEncodeError,
  STimeEncodeError,
  SInvalidDateTime,
  SInvalidDate,
  SInvalidTime,
  kDateTimeResCount
};
// The texts stand in the order of TDateTimeRes, since LoadResString uses the id as the index.
constexpr TResourceTable<TDateTimeRes, kDateTimeResCount> kDateTimeRes{{
    "Invalid argument to date encode",
    "Invalid argument to time encode",
    "'%s' is not a valid date and time",
    "'%s' is not a valid date",
    "'%s' is not a valid time",
}};
[[nodiscard]] std::string_view LoadResString(TDateTimeRes id) { return kDateTimeRes[id]; }

using detail::Civil;
using detail::CivilFromDays;
using detail::DaysFromCivil;

constexpr int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr int64_t kMinDay = DaysFromCivil(1, 1, 1) - kEpoch;
constexpr int64_t kMaxDay = DaysFromCivil(9999, 12, 31) - kEpoch;
// File times count from 1 January 1601 in units of 100 nanoseconds, hence 10000 ticks to a
// millisecond.
constexpr int64_t kFileTimeEpoch = DaysFromCivil(1601, 1, 1);
constexpr uint64_t kFileTicksPerMSec = 10000;
constexpr uint64_t kFileTicksPerDay = uint64_t(MSecsPerDay) * kFileTicksPerMSec;
static_assert(kMinDay == -693593 && kMaxDay == 2958465);

// A value split into its day (since 1899-12-30) and the millisecond of that day.
bool Split(TDateTime value, int64_t& day, int64_t& msec) noexcept {
  // Refuses NaN and infinities and bounds the value before the integer cast. The bounds are a day
  // wider than the range because the first day's times lie below kMinDay, as -693593.5 does; the
  // exact day is tested at the end.
  if (!std::isfinite(value) || value < double(kMinDay - 1) || value > double(kMaxDay + 1)) return false;
  // Truncation goes towards zero and the fraction loses its sign, so -1.25 is day -1 at 06:00,
  // that is 29 December 1899 in the morning, not 18:00 the day before.
  double whole = std::trunc(value);
  day = int64_t(whole);
  msec = std::llround(std::fabs(value - whole) * MSecsPerDay);
  // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which becomes day 2 at 0 ms.
  if (msec >= MSecsPerDay) {
    msec -= MSecsPerDay;
    day += value < 0 ? -1 : 1;
  }
  return day >= kMinDay && day <= kMaxDay;
}

struct Parts {
  uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
  uint16_t hour = 0, min = 0, sec = 0, msec = 0;
};

// A value out of range decodes to all zeros; month 0 and dayOfWeek 0 then tell the formatter that
// there is no name to look up.
Parts Decode(TDateTime value) noexcept {
  Parts p;
  DecodeDateFully(value, p.year, p.month, p.day, p.dayOfWeek);
  DecodeTime(value, p.hour, p.min, p.sec, p.msec);
  return p;
}

// --- formatting ---

void AppendNumber(std::string& out, uint32_t value, int digits) {
  char buffer[16];
  int n = 0;
  do {
    buffer[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 16);
  // digits is a minimum width: 7 with width 2 gives 07, while 123 with width 1 stays 123. The
  // buffer holds the digits last first, so they are written out backwards.
  for (int i = n; i < digits; ++i) out.push_back('0');
  while (n > 0) out.push_back(buffer[--n]);
}

// Whether a format asks for a 12-hour clock (holds am/pm, a/p or ampm outside quotes).
bool UsesTwelveHours(std::string_view format) {
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (AsciiUpper(c) == 'A') {
      std::string_view rest = format.substr(i);
      if (StartsText("am/pm", rest) || StartsText("a/p", rest) || StartsText("ampm", rest)) return true;
    }
  }
  return false;
}

void AppendFormat(std::string& out, std::string_view format, const Parts& p, const TFormatSettings& fs, int depth);

// The caller's format has depth 0, so settings can nest three levels deep; a further level adds
// nothing.
void AppendNested(std::string& out, std::string_view format, const Parts& p, const TFormatSettings& fs, int depth) {
  // Settings that name themselves (a short date format holding "c") must not recurse forever.
  if (depth < 3) AppendFormat(out, format, p, fs, depth + 1);
}

void AppendFormat(std::string& out, std::string_view format, const Parts& p, const TFormatSettings& fs, int depth) {
  // Settled for the whole format in advance, because the hour usually comes before the marker, as
  // in "h:nn AMPM". A nested format decides for itself.
  const bool twelveHours = UsesTwelveHours(format);
  char lastToken = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    char token = AsciiUpper(c);
    if (token >= 'A' && token <= 'Z') {
      // An M whose last preceding letter token was an hour means minutes: in "hh:mm" the colon
      // does not touch lastToken, so mm is the minute. In "dd/mm" it stays the month.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    // A run holds one exact character, so "yyYY" is two tokens and prints the two-digit year
    // twice.
    size_t count = 1;
    while (i + count < format.size() && format[i + count] == c) ++count;
    switch (token) {
      case 'Y':
        if (count <= 2) AppendNumber(out, p.year % 100u, 2);
        else AppendNumber(out, p.year, 4);
        break;
      case 'M':
        if (count <= 2) AppendNumber(out, p.month, int(count));
        else if (p.month >= 1) out += count == 3 ? fs.ShortMonthNames[p.month - 1u] : fs.LongMonthNames[p.month - 1u];
        break;
      case 'D':
        if (count <= 2) AppendNumber(out, p.day, int(count));
        else if (count == 5) AppendNested(out, fs.ShortDateFormat, p, fs, depth);
        else if (count >= 6) AppendNested(out, fs.LongDateFormat, p, fs, depth);
        else if (p.dayOfWeek >= 1) out += count == 3 ? fs.ShortDayNames[p.dayOfWeek - 1u] : fs.LongDayNames[p.dayOfWeek - 1u];
        break;
      case 'H': {
        uint32_t h = p.hour;
        // Midnight shows as 12, noon stays 12 and 13 becomes 1.
        if (twelveHours) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        AppendNumber(out, h, count > 2 ? 2 : int(count));
        break;
      }
      case 'N': AppendNumber(out, p.min, count > 2 ? 2 : int(count)); break;
      case 'S': AppendNumber(out, p.sec, count > 2 ? 2 : int(count)); break;
      case 'Z': AppendNumber(out, p.msec, count > 3 ? 3 : int(count)); break;
      case 'T': AppendNested(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth); break;
      case 'C':
        AppendNested(out, fs.ShortDateFormat, p, fs, depth);
        // A time of exactly midnight is left out. Milliseconds are not looked at, so half a second
        // past midnight also shows the date alone.
        if (p.hour != 0 || p.min != 0 || p.sec != 0) {
          out.push_back(' ');
          AppendNested(out, fs.LongTimeFormat, p, fs, depth);
        }
        break;
      case 'A': {
        std::string_view rest = format.substr(i);
        const bool pm = p.hour >= 12;
        if (StartsText("am/pm", rest)) {
          // Copied from the format itself, which keeps its letter case: "AM/PM" at 15:00 yields
          // the two characters from position 3, "PM".
          out.append(rest.substr(pm ? 3 : 0, 2));
          // The run length counted above covers only equal letters, so each marker sets its own
          // length.
          count = 5;
        } else if (StartsText("a/p", rest)) {
          out.push_back(rest[pm ? 2 : 0]);
          count = 3;
        } else if (StartsText("ampm", rest)) {
          out += pm ? fs.TimePMString : fs.TimeAMString;
          count = 4;
        } else {
          out.push_back(c);
          count = 1;
        }
        break;
      }
      case '/':
      case ':':
        for (size_t k = 0; k < count; ++k) {
          char sep = c == '/' ? fs.DateSeparator : fs.TimeSeparator;
          // A separator of '\0' in the settings drops the character from the output.
          if (sep != '\0') out.push_back(sep);
        }
        break;
      case '"':
      case '\'': {
        size_t close = format.find(c, i + 1);
        // An unclosed quote runs to the end of the format. For a quote followed by abc, close is
        // 4, abc is copied, and count is cut from 5 to 4 so that i stops at the end.
        if (close == std::string_view::npos) close = format.size();
        out.append(format.substr(i + 1, close - i - 1));
        count = close + 1 - i;
        if (i + count > format.size()) count = format.size() - i;
        break;
      }
      // Other characters, including letters without a meaning here, are copied as they stand.
      default: out.append(format.substr(i, count)); break;
    }
    i += count;
  }
}

// --- reading ---

class Scanner {
public:
  explicit Scanner(std::string_view s) : s_(s) {}

  void Blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool Number(uint32_t& value, int& digits) {
    Blanks();
    value = 0;
    digits = 0;
    // Nine digits at most, so the value cannot overflow 32 bits; a tenth digit stays unread for
    // the next step to meet. digits counts leading zeros too, which lets ScanDate tell "05" from
    // "0005".
    while (pos_ < s_.size() && digits < 9 && s_[pos_] >= '0' && s_[pos_] <= '9') {
      value = value * 10 + uint32_t(s_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    return digits > 0;
  }
  bool Char(char c) {
    Blanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Text(std::string_view t) {
    Blanks();
    // An empty text never matches; otherwise blank AM or PM strings in the settings would turn
    // each time into a 12-hour one.
    if (t.empty() || !StartsText(t, s_.substr(pos_))) return false;
    pos_ += t.size();
    return true;
  }
  bool AtEnd() {
    Blanks();
    return pos_ >= s_.size();
  }

private:
  std::string_view s_;
  size_t pos_ = 0;
};

enum TDateOrder : uint8_t { doMDY, doDMY, doYMD };

// The first d, m or y outside quotes decides the order, so "dd.mm.yyyy" is day first and
// "yyyy/mm/dd" year first. A format with none of them counts as month first.
TDateOrder DateOrder(std::string_view format) {
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    switch (AsciiUpper(c)) {
      case 'D': return doDMY;
      case 'M': return doMDY;
      case 'Y': return doYMD;
      default: break;
    }
  }
  return doMDY;
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& date) {
  uint32_t n1 = 0, n2 = 0, n3 = 0;
  int l1 = 0, l2 = 0, l3 = 0;
  if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
  const bool three = sc.Char(fs.DateSeparator);
  if (three && !sc.Number(n3, l3)) return false;
  const TDateOrder order = DateOrder(fs.ShortDateFormat);
  uint32_t y, m, d;
  // Four keeps the current year, used for a date of two numbers, out of the century rule below.
  int yearDigits = 4;
  if (three) {
    switch (order) {
      case doMDY: m = n1, d = n2, y = n3, yearDigits = l3; break;
      case doDMY: d = n1, m = n2, y = n3, yearDigits = l3; break;
      default: y = n1, m = n2, d = n3, yearDigits = l1; break;
    }
  } else {
    uint16_t cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    y = cy;
    // Without a year, year-first and month-first orders both read month, then day.
    if (order == doDMY) d = n1, m = n2;
    else m = n1, d = n2;
  }
  if (yearDigits <= 2) {
    uint16_t cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    // The window places a two-digit year in the hundred years that begin at base. In 2024 with a
    // window of 50, base is 1974 and the century 1900: 80 becomes 1980, while 30 gives 1930, lies
    // before base and moves to 2030. With a window of 0 the current century is kept.
    const int32_t base = int32_t(cy) - fs.TwoDigitYearCenturyWindow;
    y += uint32_t(base / 100 * 100);
    if (fs.TwoDigitYearCenturyWindow > 0 && int32_t(y) < base) y += 100;
  }
  // Tested before the casts to 16 bits, where a day of 65537 would turn into 1. TryEncodeDate then
  // checks the length of the month.
  if (y > 9999 || m > 12 || d > 31) return false;
  return TryEncodeDate(uint16_t(y), uint16_t(m), uint16_t(d), date);
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& time) {
  auto scanHalf = [&](int& base) {
    if (sc.Text(fs.TimeAMString) || sc.Text("AM")) base = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text("PM")) base = 12;
  };
  // -1 means that no marker has been seen. A marker is accepted before or after the digits, and
  // the second attempt is made only if the first found none.
  int base = -1;
  scanHalf(base);
  uint32_t h = 0, n = 0, s = 0, ms = 0;
  int digits = 0;
  if (!sc.Number(h, digits)) return false;
  const bool hasMinutes = sc.Char(fs.TimeSeparator);
  if (hasMinutes) {
    if (!sc.Number(n, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(s, digits)) return false;
      // The digits are taken as a count of milliseconds, so ".5" is 5 ms and ".500" is half a
      // second.
      if (sc.Char(fs.DecimalSeparator) && !sc.Number(ms, digits)) return false;
    }
  }
  if (base < 0) scanHalf(base);
  if (base >= 0) {
    if (h == 0 || h > 12) return false;
    // 12 counts as hour 0 of its half day: 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
    if (h == 12) h = 0;
    h += uint32_t(base);
  } else if (!hasMinutes) {
    return false;  // a lone number is no time
  }
  // As with dates, the range is tested before the values are narrowed to 16 bits.
  if (h > 23 || n > 59 || s > 59 || ms > 999) return false;
  return TryEncodeTime(uint16_t(h), uint16_t(n), uint16_t(s), uint16_t(ms), time);
}

// Fields not set here keep the defaults of TFormatSettings, which includes both time formats when
// usClock is false.
TFormatSettings Layout(std::string shortDate, char dateSeparator, std::string longDate, bool usClock) {
  TFormatSettings fs;
  fs.ShortDateFormat = std::move(shortDate);
  fs.DateSeparator = dateSeparator;
  fs.LongDateFormat = std::move(longDate);
  if (usClock) {
    fs.ShortTimeFormat = "h:nn AMPM";
    fs.LongTimeFormat = "h:nn:ss AMPM";
  }
  return fs;
}

}  // namespace

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeapYear(uint16_t year) noexcept { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint16_t DaysInAMonth(uint16_t year, uint16_t month) noexcept {
  static constexpr uint16_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return uint16_t(kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
}

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date) noexcept {
  // The month is tested before DaysInAMonth is asked about it. On failure date keeps its old
  // value.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  // 1 January 1900 gives 2, as the count starts at 30 December 1899.
  date = double(DaysFromCivil(year, month, day) - kEpoch);
  return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(std::string(LoadResString(SDateEncodeError)));
  return date;
}

bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& time) noexcept {
  if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
  // The sum is at most 86399999 and fits an int; 06:00 is 21600000 ms and gives 0.25.
  time = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time)) throw EConvertError(std::string(LoadResString(STimeEncodeError)));
  return time;
}

// Before the epoch the time has to move the value away from zero, because Split reads the fraction
// without its sign: day -1 with 0.25 must become -1.25, not -0.75.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept { return date >= 0 ? date + time : date - time; }

bool DecodeDateFully(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) noexcept {
  int64_t d, ms;
  if (!Split(value, d, ms)) {
    year = month = day = dayOfWeek = 0;
    return false;
  }
  Civil c = CivilFromDays(d + kEpoch);
  year = uint16_t(c.year);
  month = uint16_t(c.month);
  day = uint16_t(c.day);
  // Sunday is 1 and Saturday 7. Day 0 was a Saturday: 6 % 7 + 1 is 7. The extra + 7 brings the
  // negative remainders of days before the epoch back into range.
  dayOfWeek = uint16_t(((d + 6) % 7 + 7) % 7 + 1);
  return true;
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) noexcept {
  uint16_t dow;
  DecodeDateFully(value, year, month, day, dow);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) noexcept {
  int64_t d, ms;
  // A value out of range decodes as midnight.
  if (!Split(value, d, ms)) ms = 0;
  hour = uint16_t(ms / 3600000);
  min = uint16_t(ms / 60000 % 60);
  sec = uint16_t(ms / 1000 % 60);
  msec = uint16_t(ms % 1000);
}

int32_t DayOfWeek(TDateTime value) noexcept {
  uint16_t y, m, d, dow;
  DecodeDateFully(value, y, m, d, dow);
  return dow;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second, reported as 60, is held at 59: TryEncodeTime refuses 60 and would leave time at
  // 0, showing midnight.
  TDateTime date = 0, time = 0;
  (void)TryEncodeDate(uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1), uint16_t(local.tm_mday), date);
  (void)TryEncodeTime(uint16_t(local.tm_hour), uint16_t(local.tm_min), uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec),
                      uint16_t(ts.tv_nsec / 1000000), time);
  return date + time;
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime now = Now();
  return now - std::trunc(now);
}

// wDayOfWeek is ignored, and value is written only when both halves are valid.
bool TrySystemTimeToDateTime(const TSystemTime& st, TDateTime& value) noexcept {
  TDateTime date, time;
  if (!TryEncodeDate(st.wYear, st.wMonth, st.wDay, date) ||
      !TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, time))
    return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime SystemTimeToDateTime(const TSystemTime& st) {
  // The date is encoded first, so when both halves are bad the date error is the one raised.
  TDateTime date = EncodeDate(st.wYear, st.wMonth, st.wDay);
  return ComposeDateTime(date, EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

void DateTimeToSystemTime(TDateTime value, TSystemTime& st) noexcept {
  Parts p = Decode(value);
  st.wYear = p.year;
  st.wMonth = p.month;
  st.wDay = p.day;
  // A system time counts the weekday from Sunday as 0, one less than here. A value out of range
  // also gives 0, but with month 0 beside it.
  st.wDayOfWeek = p.dayOfWeek > 0 ? uint16_t(p.dayOfWeek - 1) : 0;
  st.wHour = p.hour;
  st.wMinute = p.min;
  st.wSecond = p.sec;
  st.wMilliseconds = p.msec;
}

bool FileTimeToSystemTime(const TFileTime& ft, TSystemTime& st) noexcept {
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The limit of 2^63 ticks falls in the year 30828, so the year fits 16 bits.
  if (ticks >= (uint64_t(1) << 63)) return false;
  const auto days = int64_t(ticks / kFileTicksPerDay);
  // Ticks below a full millisecond are dropped, so converting back can give a slightly earlier
  // file time.
  const uint64_t ms = ticks % kFileTicksPerDay / kFileTicksPerMSec;
  Civil c = CivilFromDays(kFileTimeEpoch + days);
  st.wYear = uint16_t(c.year);
  st.wMonth = uint16_t(c.month);
  st.wDay = uint16_t(c.day);
  st.wDayOfWeek = uint16_t((days + 1) % 7);  // 1 January 1601 was a Monday
  st.wHour = uint16_t(ms / 3600000);
  st.wMinute = uint16_t(ms / 60000 % 60);
  st.wSecond = uint16_t(ms / 1000 % 60);
  st.wMilliseconds = uint16_t(ms % 1000);
  return true;
}

bool SystemTimeToFileTime(const TSystemTime& st, TFileTime& ft) noexcept {
  // Years before 1601 would make the day count negative, and 30827 is the last year that lies
  // wholly below the limit in FileTimeToSystemTime. The weekday is not checked.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInAMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  const auto days = uint64_t(DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kFileTimeEpoch);
  const uint64_t ms = ((uint64_t(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  const uint64_t ticks = days * kFileTicksPerDay + ms * kFileTicksPerMSec;
  ft.dwLowDateTime = uint32_t(ticks);
  ft.dwHighDateTime = uint32_t(ticks >> 32);
  return true;
}

TFormatSettings TFormatSettings::ForLocale(std::string_view localeName) {
  // Cuts off the character set and modifier: "de_DE.UTF-8@euro" leaves "de_DE", then language "de"
  // and territory "DE".
  std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
  size_t underscore = name.find('_');
  std::string lang = LowerCase(name.substr(0, underscore));
  std::string territory = underscore == std::string_view::npos ? std::string() : UpperCase(name.substr(underscore + 1));

  auto in = [&lang](std::initializer_list<std::string_view> langs) {
    for (std::string_view l : langs)
      if (lang == l) return true;
    return false;
  };
  // Must come before the general "en" row, which would give American settings the day-first
  // layout.
  if (lang == "en" && territory == "US") return Layout("m/d/yyyy", '/', "dddd, mmmm d, yyyy", true);
  if (in({"en", "fr", "es", "it", "pt", "el", "ca"})) return Layout("dd/mm/yyyy", '/', "d mmmm yyyy", false);
  if (in({"de", "ru", "pl", "cs", "sk", "uk", "bg", "hr", "sl", "sr", "tr", "ro", "fi", "nb", "nn", "no", "da"}))
    return Layout("dd.mm.yyyy", '.', "d. mmmm yyyy", false);
  if (in({"zh", "ja", "ko"})) return Layout("yyyy/mm/dd", '/', "yyyy/mm/dd dddd", false);
  // Names that match no row, such as "C" or "POSIX", get the defaults.
  return TFormatSettings{};
}

TFormatSettings TFormatSettings::FromEnvironment() {
  // The first variable that is set and not empty wins, in the usual POSIX order of precedence.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return ForLocale(value);
  }
  return TFormatSettings{};
}

TFormatSettings& CurrentFormatSettings() {
  // The environment is read once, at the first call. Callers receive the object itself, so a
  // change to it affects each later conversion that names no settings.
  static TFormatSettings settings = TFormatSettings::FromEnvironment();
  return settings;
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
  std::string out;
  // Decoded once here, so nested formats print parts of the same value.
  AppendFormat(out, format.empty() ? std::string_view("c") : format, Decode(value), fs, 0);
  return out;
}
std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, CurrentFormatSettings());
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("c", value, fs); }
std::string DateTimeToStr(TDateTime value) { return DateTimeToStr(value, CurrentFormatSettings()); }
std::string DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("ddddd", value, fs); }
std::string DateToStr(TDateTime value) { return DateToStr(value, CurrentFormatSettings()); }
std::string TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("tt", value, fs); }
std::string TimeToStr(TDateTime value) { return TimeToStr(value, CurrentFormatSettings()); }

// value may already hold the date when text left over at the end makes the result false, so use it
// only after true.
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  return ScanDate(sc, fs, value) && sc.AtEnd();
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  return ScanTime(sc, fs, value) && sc.AtEnd();
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime date = 0, time = 0;
  // Accepts a date alone or a date followed by a time, with nothing left over.
  if (ScanDate(sc, fs, date) && (sc.AtEnd() || (ScanTime(sc, fs, time) && sc.AtEnd()))) {
    value = ComposeDateTime(date, time);
    return true;
  }
  // Starts again from the first character, since the date attempt may have consumed digits: with
  // '/' as date separator, "10:30" loses its 10 before the date fails.
  return TryStrToTime(s, value, fs);
}

bool TryStrToDate(std::string_view s, TDateTime& value) { return TryStrToDate(s, value, CurrentFormatSettings()); }
bool TryStrToTime(std::string_view s, TDateTime& value) { return TryStrToTime(s, value, CurrentFormatSettings()); }
bool TryStrToDateTime(std::string_view s, TDateTime& value) {
  return TryStrToDateTime(s, value, CurrentFormatSettings());
}

// The raising forms put the whole input into the message and read v only after a successful
// conversion.
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, fs)) throw EConvertError(Format(LoadResString(SInvalidDateTime), s));
  return v;
}
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDate(s, v, fs)) throw EConvertError(Format(LoadResString(SInvalidDate), s));
  return v;
}
TDateTime StrToTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(s, v, fs)) throw EConvertError(Format(LoadResString(SInvalidTime), s));
  return v;
}
TDateTime StrToDateTime(std::string_view s) { return StrToDateTime(s, CurrentFormatSettings()); }
TDateTime StrToDate(std::string_view s) { return StrToDate(s, CurrentFormatSettings()); }
TDateTime StrToTime(std::string_view s) { return StrToTime(s, CurrentFormatSettings()); }

}  // namespace rtl
