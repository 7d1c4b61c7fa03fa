#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "tests/support/ScopedEnv.h"

namespace rtl {
namespace {

TFormatSettings Settings(std::string shortDate, char dateSep, std::string longTime, char timeSep = ':') {
  TFormatSettings fs;
  fs.ShortDateFormat = std::move(shortDate);
  fs.DateSeparator = dateSep;
  fs.LongTimeFormat = std::move(longTime);
  fs.TimeSeparator = timeSep;
  return fs;
}

TEST(DateTimeTest, DatesEncodeAndDecode) {
  struct Row {
    uint16_t y, m, d;
    double value;
    int dayOfWeek;
  } rows[] = {
      {1899, 12, 30, 0, 7}, {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},      {1899, 12, 29, -1, 6},
      {2000, 2, 29, 36585, 3}, {2024, 12, 31, 45657, 3}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
      {1600, 3, 1, -109511, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.y << "-" << row.m << "-" << row.d);
    EXPECT_EQ(EncodeDate(row.y, row.m, row.d), row.value);
    uint16_t y, m, d;
    DecodeDate(row.value, y, m, d);
    EXPECT_EQ(y, row.y);
    EXPECT_EQ(m, row.m);
    EXPECT_EQ(d, row.d);
    EXPECT_EQ(DayOfWeek(row.value), row.dayOfWeek);
  }
  struct Bad {
    uint16_t y, m, d;
  } bad[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {2024, 1, 0}, {0, 1, 1}, {10000, 1, 1}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(::testing::Message() << row.y << "-" << row.m << "-" << row.d);
    TDateTime ignored;
    EXPECT_FALSE(TryEncodeDate(row.y, row.m, row.d, ignored));
    try {
      (void)EncodeDate(row.y, row.m, row.d);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to date encode");
    }
  }
}

TEST(DateTimeTest, TimesEncodeDecodeAndRound) {
  struct Row {
    const char* name;
    double value;
    uint16_t y, mo, d, h, mi, s, ms;
  } rows[] = {
      {"noon", 0.5, 1899, 12, 30, 12, 0, 0, 0},
      {"last millisecond", EncodeTime(23, 59, 59, 999), 1899, 12, 30, 23, 59, 59, 999},
      {"rounds into the next day", 45657 + 0.9999999999, 2025, 1, 1, 0, 0, 0, 0},
      {"before 1899 the fraction counts forward", -1.25, 1899, 12, 29, 6, 0, 0, 0},
      {"negative rounds into the day before", -1.9999999999, 1899, 12, 28, 0, 0, 0, 0},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0},
      {"past 9999", 3e6, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDate(row.value, y, mo, d);
    DecodeTime(row.value, h, mi, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}),
              (std::array{row.y, row.mo, row.d, row.h, row.mi, row.s, row.ms}));
  }
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  TDateTime t;
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, t));
  EXPECT_THROW((void)EncodeTime(0, 0, 60, 0), EConvertError);
}

TEST(DateTimeTest, SystemAndFileTimes) {
  TSystemTime st{2021, 6, 0, 9, 10, 18, 14, 250};
  TDateTime value = SystemTimeToDateTime(st);
  EXPECT_NEAR(value, EncodeDate(2021, 6, 9) + EncodeTime(10, 18, 14, 250), 1e-12);
  TSystemTime back{};
  DateTimeToSystemTime(value, back);
  EXPECT_EQ(back.wDayOfWeek, 3);  // a Wednesday
  EXPECT_EQ((std::array{back.wYear, back.wMonth, back.wDay, back.wHour, back.wMinute, back.wSecond, back.wMilliseconds}),
            (std::array<uint16_t, 7>{2021, 6, 9, 10, 18, 14, 250}));
  TSystemTime bad{2021, 2, 0, 30, 0, 0, 0, 0};
  TDateTime ignored;
  EXPECT_FALSE(TrySystemTimeToDateTime(bad, ignored));
  EXPECT_THROW((void)SystemTimeToDateTime(bad), EConvertError);

  // 1970-01-01 00:00 is 116444736000000000 intervals of 100 ns after 1601-01-01.
  TFileTime unixEpoch{uint32_t(116444736000000000ull), uint32_t(116444736000000000ull >> 32)};
  TSystemTime epoch{};
  ASSERT_TRUE(FileTimeToSystemTime(unixEpoch, epoch));
  EXPECT_EQ((std::array{epoch.wYear, epoch.wMonth, epoch.wDay, epoch.wDayOfWeek, epoch.wHour}),
            (std::array<uint16_t, 5>{1970, 1, 1, 4, 0}));
  TFileTime ft{};
  ASSERT_TRUE(SystemTimeToFileTime(st, ft));
  TSystemTime again{};
  ASSERT_TRUE(FileTimeToSystemTime(ft, again));
  EXPECT_EQ(SystemTimeToDateTime(again), value);
  EXPECT_EQ(again.wDayOfWeek, 3);

  TFileTime first{0, 0};
  ASSERT_TRUE(FileTimeToSystemTime(first, again));
  EXPECT_EQ((std::array{again.wYear, again.wMonth, again.wDay, again.wDayOfWeek}), (std::array<uint16_t, 4>{1601, 1, 1, 1}));
  EXPECT_FALSE(FileTimeToSystemTime(TFileTime{0, 0x80000000u}, again));
  TSystemTime tooEarly{1600, 12, 0, 31, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(tooEarly, ft));
}

TEST(DateTimeTest, FormatSpecifiers) {
  TFormatSettings fs = Settings("yyyy/mm/dd", '.', "hh:nn:ss", '-');
  fs.ShortTimeFormat = "hh:nn";
  fs.LongDateFormat = "dddd d mmmm yyyy";
  const TDateTime afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  const TDateTime morning = EncodeDate(2024, 3, 5) + EncodeTime(0, 7, 0, 0);
  struct Row {
    const char* format;
    TDateTime value;
    const char* expected;
  } rows[] = {
      {"c", afternoon, "2024.03.05 14-07-09"},
      {"", afternoon, "2024.03.05 14-07-09"},
      {"c", EncodeDate(2024, 3, 5), "2024.03.05"},
      {"c", EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 0, 500), "2024.03.05"},  // milliseconds do not count
      {"d/m/yy", afternoon, "5.3.24"},
      {"ddd dddd mmm mmmm", afternoon, "Tue Tuesday Mar March"},
      {"ddddd | dddddd", afternoon, "2024.03.05 | Tuesday 5 March 2024"},
      {"hh:mm", afternoon, "14-07"},      // m after an hour is the minute
      {"h:nn:ss.zzz", afternoon, "14-07-09.045"},
      {"h:nn am/pm", afternoon, "2-07 pm"},
      {"h:nn AM/PM", morning, "12-07 AM"},
      {"h a/p", afternoon, "2 p"},
      {"hh ampm", morning, "12 AM"},
      {"t | tt", afternoon, "14-07 | 14-07-09"},
      {"'yyyy' \"d\"x", afternoon, "yyyy dx"},
      {"'open", afternoon, "open"},
      {"Q", afternoon, "Q"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(FormatDateTime(row.format, row.value, fs), row.expected);
  }
  TFormatSettings loop = fs;
  loop.ShortDateFormat = "c";  // names itself: ends, does not recurse forever
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), loop), "");
}

TEST(DateTimeTest, TextRoundTripsUnderSetFormats) {
  const TFormatSettings settings[] = {
      TFormatSettings{},
      Settings("m/d/yyyy", '/', "h:nn:ss AMPM"),
      Settings("dd.mm.yyyy", '.', "hh:nn:ss"),
      Settings("dd/mm/yyyy", '/', "hh.nn.ss", '.'),
      Settings("yyyy/mm/dd", '/', "hh:nn:ss"),
  };
  const TDateTime values[] = {
      EncodeDate(2021, 6, 9) + EncodeTime(10, 18, 14, 0),
      EncodeDate(2038, 1, 19),  // midnight: date only
      EncodeDate(1999, 12, 31) + EncodeTime(0, 0, 1, 0),
      EncodeDate(2000, 2, 29) + EncodeTime(12, 30, 0, 0),
      EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0),
      EncodeDate(1850, 1, 2) + EncodeTime(6, 0, 0, 0),
  };
  for (const TFormatSettings& fs : settings) {
    for (TDateTime value : values) {
      std::string text = DateTimeToStr(value, fs);
      SCOPED_TRACE(fs.ShortDateFormat + " " + fs.LongTimeFormat + ": " + text);
      TDateTime back = -1;
      ASSERT_TRUE(TryStrToDateTime(text, back, fs));
      EXPECT_NEAR(back, value, 1e-9);
      EXPECT_EQ(DateTimeToStr(back, fs), text);
      EXPECT_NEAR(StrToDate(DateToStr(value, fs), fs), std::trunc(value), 1e-9);
    }
  }
  EXPECT_EQ(DateTimeToStr(values[0], settings[1]), "6/9/2021 10:18:14 AM");
  EXPECT_EQ(DateTimeToStr(values[1], settings[2]), "19.01.2038");
}

TEST(DateTimeTest, ReadingText) {
  const TFormatSettings dmy = Settings("dd/mm/yyyy", '/', "hh:nn:ss");
  uint16_t thisYear, m, d;
  DecodeDate(Date(), thisYear, m, d);
  struct Row {
    const char* text;
    bool ok;
    TDateTime value;
  } rows[] = {
      {"31/12/2024", true, EncodeDate(2024, 12, 31)},
      {"  31 / 12 / 2024   13:05  ", true, EncodeDate(2024, 12, 31) + EncodeTime(13, 5, 0, 0)},
      {"1/2/2024 1:02:03.4", true, EncodeDate(2024, 2, 1) + EncodeTime(1, 2, 3, 4)},
      {"1/2/2024 12:00 am", true, EncodeDate(2024, 2, 1)},
      {"1/2/2024 PM 12:30", true, EncodeDate(2024, 2, 1) + EncodeTime(12, 30, 0, 0)},
      {"3/4", true, EncodeDate(thisYear, 4, 3)},
      {"08:15", true, EncodeTime(8, 15, 0, 0)},
      {"7 pm", true, EncodeTime(19, 0, 0, 0)},
      {"30/02/2024", false, 0},
      {"31/12/2024 24:00", false, 0},
      {"31/12/2024 13 pm", false, 0},
      {"31/12/2024 x", false, 0},
      {"31-12-2024", false, 0},
      {"31/12/", false, 0},
      {"1899", false, 0},
      {"", false, 0},
      {"99999999999/1/1", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TDateTime value = -7;
    EXPECT_EQ(TryStrToDateTime(row.text, value, dmy), row.ok);
    if (row.ok) {
      EXPECT_NEAR(value, row.value, 1e-9);
    }
  }

  // Two-digit years land within 50 years of now.
  TDateTime near;
  ASSERT_TRUE(TryStrToDate("1/1/" + std::to_string((thisYear + 10) % 100), near, dmy));
  uint16_t y;
  DecodeDate(near, y, m, d);
  EXPECT_EQ(y, thisYear + 10);
  ASSERT_TRUE(TryStrToDate("1/1/" + std::to_string((thisYear - 60 + 200) % 100), near, dmy));
  DecodeDate(near, y, m, d);
  EXPECT_EQ(y, thisYear + 40);

  struct Error {
    std::function<void()> call;
    const char* message;
  } errors[] = {
      {[&] { (void)StrToDateTime("soon", dmy); }, "'soon' is not a valid date and time"},
      {[&] { (void)StrToDate("10:00", dmy); }, "'10:00' is not a valid date"},
      {[&] { (void)StrToTime("1/1/2000", dmy); }, "'1/1/2000' is not a valid time"},
  };
  for (const Error& e : errors) {
    try {
      e.call();
      ADD_FAILURE() << "no error for " << e.message;
    } catch (const EConvertError& ex) {
      EXPECT_EQ(ex.Message, e.message);
    }
  }
}

TEST(DateTimeTest, DefaultsFollowTheLocale) {
  struct Row {
    const char* locale;
    const char* shortDate;
    char dateSeparator;
    const char* longTime;
  } rows[] = {
      {"en_US.UTF-8", "m/d/yyyy", '/', "h:nn:ss AMPM"},
      {"en_GB.UTF-8", "dd/mm/yyyy", '/', "hh:nn:ss"},
      {"fr_CA@euro", "dd/mm/yyyy", '/', "hh:nn:ss"},
      {"de_AT", "dd.mm.yyyy", '.', "hh:nn:ss"},
      {"ja_JP.eucJP", "yyyy/mm/dd", '/', "hh:nn:ss"},
      {"sv_SE.UTF-8", "yyyy-mm-dd", '-', "hh:nn:ss"},
      {"C", "yyyy-mm-dd", '-', "hh:nn:ss"},
      {"POSIX", "yyyy-mm-dd", '-', "hh:nn:ss"},
      {"", "yyyy-mm-dd", '-', "hh:nn:ss"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    TFormatSettings fs = TFormatSettings::ForLocale(row.locale);
    EXPECT_EQ(fs.ShortDateFormat, row.shortDate);
    EXPECT_EQ(fs.DateSeparator, row.dateSeparator);
    EXPECT_EQ(fs.LongTimeFormat, row.longTime);
  }
  {
    testsupport::ScopedEnv all("LC_ALL", "");
    testsupport::ScopedEnv time("LC_TIME", "de_DE.UTF-8");
    testsupport::ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(TFormatSettings::FromEnvironment().DateSeparator, '.');
    testsupport::ScopedEnv allSet("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(TFormatSettings::FromEnvironment().DateSeparator, '/');
  }
  testsupport::ScopedEnv all("LC_ALL", nullptr);
  testsupport::ScopedEnv time("LC_TIME", nullptr);
  testsupport::ScopedEnv lang("LANG", nullptr);
  EXPECT_EQ(TFormatSettings::FromEnvironment().ShortDateFormat, "yyyy-mm-dd");

  // The current settings can be changed by the program.
  CurrentFormatSettings() = TFormatSettings::ForLocale("de_DE");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05.03.2024");
}

}  // namespace
}  // namespace rtl
