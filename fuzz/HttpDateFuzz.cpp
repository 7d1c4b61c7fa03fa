// HTTP dates: whatever the parser accepts formats as a date it reads back to the same moment,
// and the SYSTEMTIME functions agree with it.
//
// Input: the date text (any bytes; InternetTimeToSystemTimeA sees it up to its first NUL).
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/wininet/HttpDate.h"

namespace {

using namespace wininet;

constexpr int64_t kFirstSecondOf1601 = -11644473600;   // 1601-01-01 00:00:00
constexpr int64_t kFirstSecondOf10000 = 253402300800;  // 10000-01-01 00:00:00

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));

  int64_t seconds = 0;
  if (detail::ParseHttpDate(text, seconds)) {
    // A numeric zone can carry an accepted date just outside the years a SYSTEMTIME or a
    // four-digit year can hold; inside them everything must agree.
    if (seconds >= kFirstSecondOf1601 && seconds < kFirstSecondOf10000) {
      const std::string formatted = detail::FormatHttpDate(seconds);
      int64_t again = 0;
      fuzz::Check(detail::ParseHttpDate(formatted, again) && again == seconds,
                  "a formatted date does not read back to its moment", formatted);

      SYSTEMTIME st{};
      fuzz::Check(detail::UnixToSystemTime(seconds, st), "no SYSTEMTIME for an accepted date", formatted);
      int64_t back = 0;
      fuzz::Check(detail::SystemTimeToUnix(st, back) && back == seconds,
                  "SYSTEMTIME does not convert back to its moment", formatted);
      char buffer[INTERNET_RFC1123_BUFSIZE];
      fuzz::Check(InternetTimeFromSystemTimeA(&st, INTERNET_RFC1123_FORMAT, buffer, sizeof buffer) == TRUE &&
                      formatted == buffer,
                  "InternetTimeFromSystemTimeA and FormatHttpDate disagree", formatted);
    }
  }

  SYSTEMTIME st{};
  if (InternetTimeToSystemTimeA(text.c_str(), &st, 0)) {
    int64_t fromText = 0, fromSystemTime = 0;
    fuzz::Check(detail::ParseHttpDate(text.c_str(), fromText) && detail::SystemTimeToUnix(st, fromSystemTime) &&
                    fromText == fromSystemTime,
                "InternetTimeToSystemTimeA and ParseHttpDate disagree", text);
  }
  return 0;
}
