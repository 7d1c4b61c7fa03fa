#include "platform/wininet/HttpDate.h"

#include "platform/rtl/System.h"

namespace wininet {

namespace detail {

bool ParseHttpDate(std::string_view, int64_t&) noexcept { return false; }
std::string FormatHttpDate(int64_t) { return {}; }
bool UnixToSystemTime(int64_t, SYSTEMTIME&) noexcept { return false; }
bool SystemTimeToUnix(const SYSTEMTIME&, int64_t&) noexcept { return false; }

}  // namespace detail

BOOL InternetTimeFromSystemTimeA(const SYSTEMTIME*, DWORD, char*, DWORD) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}
BOOL InternetTimeToSystemTimeA(const char*, SYSTEMTIME*, DWORD) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}

}  // namespace wininet
