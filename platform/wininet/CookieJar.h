// The layer's cookie jar: process-wide, thread-safe, in memory.
//
// Requests without INTERNET_FLAG_NO_COOKIES send what CookieHeaderFor gives and pass every
// Set-Cookie line they receive to StoreSetCookie; InternetGetCookieA and InternetSetCookieA
// work on the same jar. Matching follows the cookie rules of HTTP state management:
// host-only cookies go back to their host alone, domain cookies to the domain and its
// subdomains; a cookie's path must be a prefix of the request path at a "/" boundary; secure
// cookies go only over https; expired cookies (Expires or Max-Age, Max-Age winning) are
// dropped. HttpOnly cookies are sent with requests but never shown to InternetGetCookieA,
// and InternetSetCookieA can neither set nor overwrite one.
//
// Refused: a Domain that is not the host or a suffix of it at a label boundary, a Domain of
// a single label or a public suffix (co.uk, github.io: the public suffix list, through libpsl)
// other than the host itself, a Domain on a host that is an IP address (other than the address
// itself), cookies with an empty name, and lines or cookies over the size limits below. A
// Domain that names the host makes a host-only cookie when the host is a single label, a
// public suffix or an IP address. When the jar is full, the cookies used least recently go first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/wininet/Types.h"

namespace wininet {

namespace detail {

inline constexpr size_t kMaxSetCookieLineLength = 8192;  // a longer Set-Cookie line is ignored
inline constexpr size_t kMaxCookieNameValueLength = 4096;  // name plus value of one cookie
inline constexpr size_t kMaxCookiesPerDomain = 50;
inline constexpr size_t kMaxCookies = 3000;
inline constexpr size_t kMaxCookieHeaderLength = 8190;  // cookies past this are not sent

// The Cookie header value ("a=1; b=2") for a request to url; "" when none match.
[[nodiscard]] std::string CookieHeaderFor(std::string_view url, bool includeHttpOnly);
// Stores one Set-Cookie header value received in a response from url.
void StoreSetCookie(std::string_view url, std::string_view setCookieValue);
// For tests: forget every cookie.
void ClearCookieJar();

}  // namespace detail

// lpszCookieName is not used. No cookie for the URL: FALSE with 259. A NULL buffer gives TRUE
// with the size needed; a buffer that is too small FALSE with 122 and the size needed.
BOOL InternetGetCookieA(const char* lpszUrl, const char* lpszCookieName, char* lpszCookieData,
                        DWORD* lpdwSize);
// lpszCookieData is a Set-Cookie line ("n=v; path=/; expires=..."); with lpszCookieName it
// is the value of that cookie. A line without "=" fails with 87, a refused cookie with 12162.
BOOL InternetSetCookieA(const char* lpszUrl, const char* lpszCookieName, const char* lpszCookieData);

}  // namespace wininet
