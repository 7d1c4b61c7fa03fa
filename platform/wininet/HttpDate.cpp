#include "platform/wininet/HttpDate.h"

#include <cstring>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace wininet {

namespace detail {

namespace {

constexpr int kMinYear = 1601;   // the first year a SYSTEMTIME can hold
constexpr int kMaxYear = 30827;  // the last
constexpr int kMaxHttpYear = 9999;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int64_t FloorDiv(int64_t a, int64_t b) noexcept { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A count of seconds since 1970-01-01 00:00 split into its date, weekday (0 is Sunday) and the
// second of that day.
struct UnixParts {
  rtl::detail::Civil date;
  int64_t weekday;
  int64_t secs;
};
UnixParts SplitUnixSeconds(int64_t unixSeconds) noexcept {
  const int64_t days = FloorDiv(unixSeconds, 86400);
  return {rtl::detail::CivilFromDays(days), ((days % 7) + 11) % 7,  // 1970-01-01 was a Thursday
          unixSeconds - days * 86400};
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The delimiters that separate the tokens of a date: every byte but digits, letters, ":"
// and control bytes other than tab.
bool IsDelimiter(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
         (u >= 0x7B && u <= 0x7E);
}

// 1 to maxDigits digits at the start of s, followed by the end or a non-digit.
bool LeadingNumber(std::string_view s, size_t minDigits, size_t maxDigits, int& value, size_t& used) noexcept {
  size_t i = 0;
  value = 0;
  while (i < s.size() && IsDigit(s[i])) {
    if (++i > maxDigits) return false;
    value = value * 10 + (s[i - 1] - '0');
  }
  used = i;
  return i >= minDigits;
}

bool MatchTime(std::string_view t, int& h, int& m, int& s) noexcept {
  size_t used = 0;
  if (!LeadingNumber(t, 1, 2, h, used) || used >= t.size() || t[used] != ':') return false;
  t.remove_prefix(used + 1);
  if (!LeadingNumber(t, 1, 2, m, used) || used >= t.size() || t[used] != ':') return false;
  t.remove_prefix(used + 1);
  return LeadingNumber(t, 1, 2, s, used);
}

bool MatchMonth(std::string_view t, int& month) noexcept {
  if (t.size() < 3) return false;
  for (int i = 0; i < 12; ++i)
    if (rtl::SameText(t.substr(0, 3), kMonths[i])) {
      month = i + 1;
      return true;
    }
  return false;
}

}  // namespace

bool ParseHttpDate(std::string_view text, int64_t& unixSeconds) noexcept {
  bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  int zoneMinutes = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
    if (start == i) break;
    const std::string_view token = text.substr(start, i - start);
    int value = 0;
    size_t used = 0;
    if (!foundTime && MatchTime(token, hour, minute, second)) {
      foundTime = true;
    } else if (foundTime && foundYear && start >= 2 && (text[start - 1] == '+' || text[start - 1] == '-') &&
               text[start - 2] == ' ' && token.size() == 4 && LeadingNumber(token, 4, 4, value, used)) {
      // A numeric zone after the time of day, as in "08:49:37 +0200".
      zoneMinutes = (value / 100) * 60 + value % 100;
      if (value % 100 > 59 || value / 100 > 23) return false;
      if (text[start - 1] == '-') zoneMinutes = -zoneMinutes;
    } else if (!foundDay && LeadingNumber(token, 1, 2, value, used)) {
      foundDay = true;
      day = value;
    } else if (!foundMonth && MatchMonth(token, month)) {
      foundMonth = true;
    } else if (!foundYear && LeadingNumber(token, 2, 4, value, used)) {
      foundYear = true;
      year = value;
    }
  }
  if (!foundTime || !foundDay || !foundMonth || !foundYear) return false;
  if (year >= 70 && year <= 99) year += 1900;
  else if (year >= 0 && year <= 69) year += 2000;
  if (year < kMinYear || day < 1 || day > rtl::DaysInAMonth(uint16_t(year), uint16_t(month)) || hour > 23 || minute > 59 || second > 59)
    return false;
  unixSeconds = rtl::detail::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - zoneMinutes * 60;
  return true;
}

std::string FormatHttpDate(int64_t unixSeconds) {
  const UnixParts t = SplitUnixSeconds(unixSeconds);
  return rtl::Format("%s, %.2d %s %.4d %.2d:%.2d:%.2d GMT", kWeekdays[t.weekday], t.date.day,
                     kMonths[t.date.month - 1], t.date.year, t.secs / 3600, (t.secs / 60) % 60, t.secs % 60);
}

bool UnixToSystemTime(int64_t unixSeconds, SYSTEMTIME& out) noexcept {
  const UnixParts t = SplitUnixSeconds(unixSeconds);
  if (t.date.year < kMinYear || t.date.year > kMaxYear) return false;
  out.wYear = WORD(t.date.year);
  out.wMonth = WORD(t.date.month);
  out.wDayOfWeek = WORD(t.weekday);
  out.wDay = WORD(t.date.day);
  out.wHour = WORD(t.secs / 3600);
  out.wMinute = WORD((t.secs / 60) % 60);
  out.wSecond = WORD(t.secs % 60);
  out.wMilliseconds = 0;
  return true;
}

bool SystemTimeToUnix(const SYSTEMTIME& st, int64_t& unixSeconds) noexcept {
  if (st.wYear < kMinYear || st.wYear > kMaxYear || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > rtl::DaysInAMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  unixSeconds = rtl::detail::DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  return true;
}

}  // namespace detail

BOOL InternetTimeFromSystemTimeA(const SYSTEMTIME* pst, DWORD dwRFC, char* lpszTime, DWORD cbTime) {
  int64_t seconds = 0;
  if (pst == nullptr || lpszTime == nullptr || dwRFC != INTERNET_RFC1123_FORMAT ||
      !detail::SystemTimeToUnix(*pst, seconds) || pst->wYear > detail::kMaxHttpYear) {
    rtl::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (cbTime < INTERNET_RFC1123_BUFSIZE) {
    rtl::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const std::string text = detail::FormatHttpDate(seconds);
  std::memcpy(lpszTime, text.c_str(), text.size() + 1);
  return TRUE;
}

BOOL InternetTimeToSystemTimeA(const char* lpszTime, SYSTEMTIME* pst, DWORD /*dwReserved*/) {
  int64_t seconds = 0;
  SYSTEMTIME st{};
  if (lpszTime == nullptr || pst == nullptr || !detail::ParseHttpDate(lpszTime, seconds) ||
      !detail::UnixToSystemTime(seconds, st)) {
    rtl::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pst = st;
  return TRUE;
}

}  // namespace wininet
