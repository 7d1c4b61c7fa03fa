/*
 * Checks the conversion between HTTP date text and time, first as signed seconds since 1970
 * through the detail functions, then as SYSTEMTIME records through the two InternetTime calls. The
 * tables pair a text with its seconds, so a row states both the spelling and the exact instant.
 * The last test carries one record and one text buffer from step to step, so the order of its
 * calls matters: the record filled by the first call feeds the formatting checks and then the
 * checks on failures.
 */
#include "platform/wininet/HttpDate.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/System.h"

namespace wininet {
namespace {

// Marks a row that must be refused. INT64_MIN lies far outside the accepted years 1601 to 9999, so
// it cannot clash with an expected time; 0 and -1 could not serve, as both are real rows.
constexpr int64_t kNoDate = INT64_MIN;
constexpr int64_t kSunday1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpDateTest, ParsesTheFormsAndRefusesNearMisses) {
  struct Row {
    const char* text;
    int64_t expected;
  };
  // An offset is taken off to reach GMT: +0200 gives 784111777 - 7200 = 784104577, and -0500 adds
  // 18000. Two-digit years turn at 70, so 70 is 1970 and 69 is 2069.
  const Row rows[] = {
      // The three HTTP forms and the cookie form.
      {"Sun, 06 Nov 1994 08:49:37 GMT", kSunday1994},
      {"Sunday, 06-Nov-94 08:49:37 GMT", kSunday1994},
      {"Sun Nov  6 08:49:37 1994", kSunday1994},
      {"Sun, 06-Nov-1994 08:49:37 GMT", kSunday1994},
      // Variants met in cookies and headers.
      {"06 Nov 1994 08:49:37 GMT", kSunday1994},
      {"Sun, 6 Nov 1994 8:49:37 GMT", kSunday1994},
      {"sun, 06 NOV 1994 08:49:37 utc", kSunday1994},
      {"Sun, 06 November 1994 08:49:37", kSunday1994},
      {"Mon, 06 Nov 1994 08:49:37 GMT", kSunday1994},  // a wrong weekday is not checked
      {"  Sun,  06   Nov 1994   08:49:37   GMT  ", kSunday1994},
      {"Sun, 06 Nov 1994 08:49:37 +0200", 784104577},
      {"Sun, 06 Nov 1994 08:49:37 -0500", 784129777},
      {"Sun, 06 Nov 1994 08:49:37 GMT+0000", kSunday1994},
      {"1994 Nov 06 08:49:37", kSunday1994},
      // Years: two digits, the epoch, before it, the far ends.
      {"Thu, 01 Jan 70 00:00:00 GMT", 0},
      {"Wed, 31 Dec 1969 23:59:59 GMT", -1},
      {"Thu, 01-Jan-69 00:00:00 GMT", 3124224000},
      {"Mon, 01 Jan 1601 00:00:00 GMT", -11644473600},
      {"Thu, 01 Mar 1900 00:00:00 GMT", -2203891200},
      {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648},
      {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
      {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
      // Near misses.
      {"", kNoDate},
      {"garbage", kNoDate},
      {"Sun, 06 Nov 1994 GMT", kNoDate},           // no time
      {"Sun, Nov 1994 08:49:37 GMT", kNoDate},     // no day
      {"Sun, 06 1994 08:49:37 GMT", kNoDate},      // no month
      {"Sun, 06 Nov 08:49:37 GMT", kNoDate},       // no year
      {"Sun, 32 Nov 1994 08:49:37 GMT", kNoDate},
      {"Sun, 31 Nov 1994 08:49:37 GMT", kNoDate},  // November has 30 days
      {"Sun, 29 Feb 1900 08:49:37 GMT", kNoDate},  // 1900 is no leap year
      {"Sun, 00 Nov 1994 08:49:37 GMT", kNoDate},
      {"Sun, 06 Nov 1994 24:00:00 GMT", kNoDate},
      {"Sun, 06 Nov 1994 08:60:00 GMT", kNoDate},
      {"Sun, 06 Nov 1994 08:49:60 GMT", kNoDate},
      {"Sun, 06 Nov 1600 08:49:37 GMT", kNoDate},
      {"Sun, 06 Nov 19945 08:49:37 GMT", kNoDate},
      {"Sun, 06 Nov 1994 08:49 GMT", kNoDate},
      {"Sun, 06 Nov 1994 08:49:37 +2460", kNoDate},
      {"Sun, 006 Nov 1994 08:49:37 GMT", kNoDate},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    int64_t seconds = kNoDate;
    const bool ok = detail::ParseHttpDate(r.text, seconds);
    // The return value alone tells success. The seconds are compared only then, so what a refused
    // text leaves in the output is not fixed here.
    EXPECT_EQ(ok, r.expected != kNoDate);
    if (ok) {
      EXPECT_EQ(seconds, r.expected);
    }
  }
}

TEST(HttpDateTest, FormatsRfc1123) {
  struct Row {
    int64_t seconds;
    const char* text;
  };
  // Times before 1970 need rounding down to the day, not toward zero: -1 belongs to 31 December
  // 1969 at 23:59:59.
  const Row rows[] = {
      {kSunday1994, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {-1, "Wed, 31 Dec 1969 23:59:59 GMT"},
      {-11644473600, "Mon, 01 Jan 1601 00:00:00 GMT"},
      {253402300799, "Fri, 31 Dec 9999 23:59:59 GMT"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(detail::FormatHttpDate(r.seconds), r.text);
    int64_t back = 0;
    ASSERT_TRUE(detail::ParseHttpDate(r.text, back));
    EXPECT_EQ(back, r.seconds);
  }
}

TEST(HttpDateTest, SystemTimeFunctions) {
  SYSTEMTIME st{};
  ASSERT_TRUE(InternetTimeToSystemTimeA("Sunday, 06-Nov-94 08:49:37 GMT", &st, 0));
  EXPECT_EQ(st.wYear, 1994);
  EXPECT_EQ(st.wMonth, 11);
  EXPECT_EQ(st.wDay, 6);
  EXPECT_EQ(st.wDayOfWeek, 0);
  EXPECT_EQ(st.wHour, 8);
  EXPECT_EQ(st.wMinute, 49);
  EXPECT_EQ(st.wSecond, 37);
  EXPECT_EQ(st.wMilliseconds, 0);

  // The text has 29 characters plus the NUL, 30 in all. Lengths of 31 and INTERNET_RFC1123_BUFSIZE
  // pass, and one less fails below.
  char text[31];
  ASSERT_TRUE(InternetTimeFromSystemTimeA(&st, INTERNET_RFC1123_FORMAT, text, sizeof(text)));
  EXPECT_STREQ(text, "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_TRUE(InternetTimeFromSystemTimeA(&st, INTERNET_RFC1123_FORMAT, text, INTERNET_RFC1123_BUFSIZE));

  // The weekday given is not trusted: the text names the date's own.
  st.wDayOfWeek = 3;
  ASSERT_TRUE(InternetTimeFromSystemTimeA(&st, INTERNET_RFC1123_FORMAT, text, sizeof(text)));
  EXPECT_STREQ(text, "Sun, 06 Nov 1994 08:49:37 GMT");

  // The filler shows whether a refused call writes to the buffer: the first byte must still be x.
  std::memset(text, 'x', sizeof(text));
  EXPECT_FALSE(InternetTimeFromSystemTimeA(&st, INTERNET_RFC1123_FORMAT, text, INTERNET_RFC1123_BUFSIZE - 1));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(text[0], 'x');

  // Failures leave the record as it was.
  const SYSTEMTIME before = st;
  EXPECT_FALSE(InternetTimeToSystemTimeA("not a date", &st, 0));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
  // SYSTEMTIME is eight 16-bit fields without padding, so comparing raw bytes compares the fields.
  EXPECT_EQ(std::memcmp(&st, &before, sizeof(st)), 0);
  EXPECT_FALSE(InternetTimeToSystemTimeA(nullptr, &st, 0));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);

  struct Bad {
    const char* name;
    SYSTEMTIME st;
    DWORD rfc;
  };
  // SYSTEMTIME puts the weekday third, before the day: {1994, 2, 0, 30, ...} is 30 February with
  // weekday 0. The last row is a good date with another format value.
  const Bad bad[] = {
      {"month 13", {1994, 13, 0, 6, 8, 49, 37, 0}, INTERNET_RFC1123_FORMAT},
      {"30 February", {1994, 2, 0, 30, 8, 49, 37, 0}, INTERNET_RFC1123_FORMAT},
      {"hour 24", {1994, 11, 0, 6, 24, 0, 0, 0}, INTERNET_RFC1123_FORMAT},
      {"year 1600", {1600, 11, 0, 6, 8, 49, 37, 0}, INTERNET_RFC1123_FORMAT},
      {"five-digit year", {10000, 1, 0, 1, 0, 0, 0, 0}, INTERNET_RFC1123_FORMAT},
      {"other format", {1994, 11, 0, 6, 8, 49, 37, 0}, 1},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(InternetTimeFromSystemTimeA(&b.st, b.rfc, text, sizeof(text)));
    EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

}  // namespace
}  // namespace wininet
