#include "platform/wininet/CookieJar.h"

#include "platform/rtl/System.h"

namespace wininet {

namespace detail {

std::string CookieHeaderFor(std::string_view, bool) { return {}; }
void StoreSetCookie(std::string_view, std::string_view) {}
void ClearCookieJar() {}

}  // namespace detail

BOOL InternetGetCookieA(const char*, const char*, char*, DWORD*) {
  rtl::SetLastError(ERROR_NO_MORE_ITEMS);
  return FALSE;
}
BOOL InternetSetCookieA(const char*, const char*, const char*) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}

}  // namespace wininet
