// HTTP dates: the lenient parser and the RFC 1123 formatter, and the WinInet functions over them.
//
// Parsing accepts the three forms HTTP allows ("Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994") and the variants cookies use
// ("Sun, 06-Nov-1994 08:49:37 GMT", no weekday, "UTC", one-digit fields, a numeric zone such
// as "+0200"). A text must give a time of day, a day of the month, a month name and a year;
// the weekday is not checked. Two-digit years 70-99 are 19xx, 00-69 are 20xx. Dates from
// 1601 on are accepted, before 1970 too (nothing is clamped); the result is UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wininet/Types.h"

namespace wininet {

namespace detail {

// Seconds since 1970-01-01 00:00:00 UTC (negative before); false when the text is no date.
[[nodiscard]] bool ParseHttpDate(std::string_view text, int64_t& unixSeconds) noexcept;
// "Sun, 06 Nov 1994 08:49:37 GMT".
[[nodiscard]] std::string FormatHttpDate(int64_t unixSeconds);

// Conversions between seconds since 1970 and a SYSTEMTIME (weekday filled in, no
// milliseconds); false for a SYSTEMTIME that is no valid moment or lies outside 1601-30827.
[[nodiscard]] bool UnixToSystemTime(int64_t unixSeconds, SYSTEMTIME& out) noexcept;
[[nodiscard]] bool SystemTimeToUnix(const SYSTEMTIME& st, int64_t& unixSeconds) noexcept;

}  // namespace detail

// Only INTERNET_RFC1123_FORMAT; the buffer needs INTERNET_RFC1123_BUFSIZE bytes (else 122).
BOOL InternetTimeFromSystemTimeA(const SYSTEMTIME* pst, DWORD dwRFC, char* lpszTime, DWORD cbTime);
// dwReserved must be 0. A text that is no date fails with 87.
BOOL InternetTimeToSystemTimeA(const char* lpszTime, SYSTEMTIME* pst, DWORD dwReserved);

}  // namespace wininet
