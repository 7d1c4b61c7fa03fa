// URLs of the layer: splitting, building, resolving and canonicalising, and the WinInet
// functions over them.
//
// A URL is split as written. Path and extra information keep every byte and every "%XX"
// exactly as they stand, so that what the caller gave reaches the server unchanged; only the
// user name and password are decoded when asked (ICU_DECODE), because they never travel in
// the request line. Building escapes blanks, control bytes, bytes from 0x80 and the
// characters " < > \ ^ ` { | } in path and extra information (ICU_ESCAPE) and never encodes
// "%" there, so a URL survives crack and create unchanged and "%26" stays "%26".
//
// The WinInet functions never throw. On failure they return FALSE and set the thread's last
// error: 87 for a bad argument, 122 for a buffer that is too small (its length argument then
// holds the size needed, NUL included), 12005 for a URL that cannot be read, 12006 for a
// missing or unknown scheme where one is required.
#pragma once

#include <string>
#include <string_view>

#include "platform/wininet/Types.h"

namespace wininet {

namespace detail {

// A URL in pieces: user and password decoded, everything else as written.
struct UrlParts {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  // path starts with "/" (or is empty); extra is "?..." and/or "#..."
  std::string schemeName, host, user, password, path, extra;
  INTERNET_PORT port = 0;  // the scheme's default when the URL has none
  bool hasExplicitPort = false;
};

// False: not an absolute URL we understand.
[[nodiscard]] bool SplitUrl(std::string_view url, UrlParts& out);
// The same with the reason: ERROR_SUCCESS, 12005 (malformed) or 12006 (no scheme).
[[nodiscard]] DWORD SplitUrlWithError(std::string_view url, UrlParts& out);
// Inverse of SplitUrl (user and password escaped again): JoinUrl(SplitUrl(u)) == u for the
// URLs SplitUrl accepts, apart from blanks around them and needless escapes in the user name.
[[nodiscard]] std::string JoinUrl(const UrlParts& parts);
// Reference resolution against an absolute base URL, with "." and ".." segments removed;
// "" when the base has no scheme.
[[nodiscard]] std::string ResolveUrl(std::string_view base, std::string_view reference);

// The scheme code for a scheme name, without regard to letter case; UNKNOWN when not known.
[[nodiscard]] INTERNET_SCHEME SchemeFromName(std::string_view name) noexcept;
// The scheme's default port; 0 when it has none.
[[nodiscard]] INTERNET_PORT DefaultPortOf(INTERNET_SCHEME scheme) noexcept;

}  // namespace detail

// Each wanted part goes into its caller buffer (length = buffer size in, text length out), or,
// when the record gives a length but no buffer, is pointed at inside lpszUrl as written. The
// port is the URL's, else the scheme's default. Every buffer is checked before any is written.
BOOL InternetCrackUrlA(const char* lpszUrl, DWORD dwUrlLength, DWORD dwFlags,
                       URL_COMPONENTSA* lpUrlComponents);
// The scheme from lpszScheme, else from nScheme (0 is http); ":port" only when it is not the
// scheme's default; "http://" for a record with nothing but the scheme. On success the length
// is the text length without the NUL.
BOOL InternetCreateUrlA(URL_COMPONENTSA* lpUrlComponents, DWORD dwFlags, char* lpszUrl,
                        DWORD* lpdwUrlLength);
// Removes dot segments (unless ICU_NO_META) and escapes path and extra information (ICU_DECODE
// decodes them instead; ICU_NO_ENCODE, ICU_ENCODE_SPACES_ONLY, ICU_ENCODE_PERCENT as named).
// InternetCombineUrlA resolves the relative URL against the base, then does the same.
BOOL InternetCanonicalizeUrlA(const char* lpszUrl, char* lpszBuffer, DWORD* lpdwBufferLength,
                              DWORD dwFlags);
BOOL InternetCombineUrlA(const char* lpszBaseUrl, const char* lpszRelativeUrl, char* lpszBuffer,
                         DWORD* lpdwBufferLength, DWORD dwFlags);

}  // namespace wininet
