#include "platform/wininet/Url.h"

#include "platform/rtl/System.h"

namespace wininet {

namespace detail {

bool SplitUrl(std::string_view url, UrlParts& out) { return SplitUrlWithError(url, out) == ERROR_SUCCESS; }
DWORD SplitUrlWithError(std::string_view, UrlParts&) { return ERROR_INTERNET_INVALID_URL; }
std::string JoinUrl(const UrlParts&) { return {}; }
std::string ResolveUrl(std::string_view, std::string_view) { return {}; }
INTERNET_SCHEME SchemeFromName(std::string_view) noexcept { return INTERNET_SCHEME_UNKNOWN; }
INTERNET_PORT DefaultPortOf(INTERNET_SCHEME) noexcept { return 0; }

}  // namespace detail

BOOL InternetCrackUrlA(const char*, DWORD, DWORD, URL_COMPONENTSA*) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}
BOOL InternetCreateUrlA(URL_COMPONENTSA*, DWORD, char*, DWORD*) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}
BOOL InternetCanonicalizeUrlA(const char*, char*, DWORD*, DWORD) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}
BOOL InternetCombineUrlA(const char*, const char*, char*, DWORD*, DWORD) {
  rtl::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
  return FALSE;
}

}  // namespace wininet
