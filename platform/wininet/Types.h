// Basic types and shared constants of the WinInet-shaped layer, with WinInet's published
// names and values. The public header WinInet.h includes this; nothing here includes libcurl.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wininet {

using DWORD = uint32_t;
using WORD = uint16_t;
using BOOL = int32_t;
using LPVOID = void*;
using INTERNET_PORT = WORD;

// BOOL is a 32-bit integer, so any non-zero value counts as true; test a result against zero
// rather than comparing it with TRUE. These are typed constants, not macros: a header that defines
// TRUE or FALSE as a macro must not come before this one, or the declarations would not compile.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// An opaque, pointer-sized, non-zero handle id; never a raw object pointer.
struct InternetHandleTag;
using HINTERNET = InternetHandleTag*;

// Eight 16-bit fields, 16 bytes without padding. The order is part of the published layout, and
// the weekday stands between month and day, so a positional initialiser must give it third.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The signed, fixed underlying type lets a caller's record hold any 32-bit value without undefined
// behaviour. InternetCreateUrlA depends on that: it looks the code up and refuses one it does not
// know.
enum INTERNET_SCHEME : int32_t {
  INTERNET_SCHEME_PARTIAL = -2,
  // The result for a scheme name without a row in the scheme table. Cracking such a URL still
  // succeeds, with this code and, unless the URL names a port, port 0.
  INTERNET_SCHEME_UNKNOWN = -1,
  // Zero, so a zero-filled record means the default scheme, which is written as "http" when a URL
  // is built.
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_FTP = 1,
  INTERNET_SCHEME_GOPHER = 2,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
  INTERNET_SCHEME_FILE = 5,
  INTERNET_SCHEME_NEWS = 6,
  INTERNET_SCHEME_MAILTO = 7,
  INTERNET_SCHEME_SOCKS = 8,
  INTERNET_SCHEME_JAVASCRIPT = 9,
  INTERNET_SCHEME_VBSCRIPT = 10,
  INTERNET_SCHEME_RES = 11,
};

// Used in both directions, and the lengths mean different things in each. When cracking, length 0
// skips a part, a null pointer with a non-zero length asks for a pointer into the URL, and a
// non-null pointer is a buffer of that length. When creating, a null pointer is an empty part and
// length 0 means NUL-terminated text.
struct URL_COMPONENTSA {
  // Must equal sizeof(URL_COMPONENTSA) or both calls fail with ERROR_INVALID_PARAMETER. The size
  // depends on the pointer width: 60 bytes with 4-byte pointers, 104 with 8-byte ones.
  DWORD dwStructSize;
  char* lpszScheme;
  DWORD dwSchemeLength;
  // Written on every successful crack. When creating, it is read only if the scheme text is empty.
  INTERNET_SCHEME nScheme;
  char* lpszHostName;
  DWORD dwHostNameLength;
  // After cracking, this holds the port in the URL or else the scheme's default. It alone does not
  // tell which of the two it was.
  INTERNET_PORT nPort;
  char* lpszUserName;
  DWORD dwUserNameLength;
  char* lpszPassword;
  DWORD dwPasswordLength;
  char* lpszUrlPath;
  DWORD dwUrlPathLength;
  // The query and fragment together, including the leading "?" or "#".
  char* lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

// Doubles as "no port": it is also the default port reported for schemes that have none, such as
// file and mailto.
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_GOPHER_PORT = 70;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_SOCKS_PORT = 1080;

// Operating-system error codes the layer sets.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
// When a URL is copied out, this comes with the length raised to the size needed, counting the
// terminating NUL, so the caller can allocate and call again.
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_IO_PENDING = 997;

// WinInet error codes (published values).
inline constexpr DWORD INTERNET_ERROR_BASE = 12000;
inline constexpr DWORD ERROR_INTERNET_OUT_OF_HANDLES = 12001;
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
// Reported for a malformed authority, such as a port of 70000 or an unclosed "[". A missing scheme
// gives ERROR_INTERNET_UNRECOGNIZED_SCHEME instead.
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
inline constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
inline constexpr DWORD ERROR_INTERNET_SHUTDOWN = 12012;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
inline constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPERATION = 12016;
inline constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_NOT_PROXY_REQUEST = 12020;
inline constexpr DWORD ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND = 12021;
inline constexpr DWORD ERROR_INTERNET_BAD_REGISTRY_PARAMETER = 12022;
inline constexpr DWORD ERROR_INTERNET_NO_DIRECT_ACCESS = 12023;
inline constexpr DWORD ERROR_INTERNET_NO_CONTEXT = 12024;
inline constexpr DWORD ERROR_INTERNET_NO_CALLBACK = 12025;
inline constexpr DWORD ERROR_INTERNET_REQUEST_PENDING = 12026;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_FORMAT = 12027;
inline constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_FORCE_RETRY = 12032;
inline constexpr DWORD ERROR_INTERNET_INVALID_PROXY_REQUEST = 12033;
inline constexpr DWORD ERROR_INTERNET_HANDLE_EXISTS = 12036;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
inline constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_REV_FAILED = 12056;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_DOWNLEVEL_SERVER = 12151;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
inline constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
inline constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
inline constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
inline constexpr DWORD ERROR_HTTP_NOT_REDIRECTED = 12160;
inline constexpr DWORD ERROR_HTTP_COOKIE_NEEDS_CONFIRMATION = 12161;
inline constexpr DWORD ERROR_HTTP_COOKIE_DECLINED = 12162;
inline constexpr DWORD ERROR_INTERNET_DISCONNECTED = 12163;
inline constexpr DWORD ERROR_INTERNET_SERVER_UNREACHABLE = 12164;
inline constexpr DWORD ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165;
inline constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_REVOKED = 12170;
inline constexpr DWORD ERROR_INTERNET_NOT_INITIALIZED = 12172;

// ---- Constants of the transfer engine (handles, flags, options, status, queries) ----

// ---- Constants of URLs, HTTP dates and cookies ----

// Flags of InternetCrackUrl, InternetCreateUrl, InternetCanonicalizeUrl, InternetCombineUrl.
inline constexpr DWORD ICU_ESCAPE = 0x80000000;
inline constexpr DWORD ICU_USERNAME = 0x40000000;  // obsolete: a record's user name is always used
// Canonicalizing tests ICU_DECODE first, so this flag has no effect when both are set.
inline constexpr DWORD ICU_NO_ENCODE = 0x20000000;
inline constexpr DWORD ICU_DECODE = 0x10000000;
// Keeps "." and ".." segments. InternetCombineUrlA always adds it for its second step, since
// resolving has already removed them.
inline constexpr DWORD ICU_NO_META = 0x08000000;
inline constexpr DWORD ICU_ENCODE_SPACES_ONLY = 0x04000000;
inline constexpr DWORD ICU_BROWSER_MODE = 0x02000000;
// Also escapes "%" itself, so an existing "%20" becomes "%2520".
inline constexpr DWORD ICU_ENCODE_PERCENT = 0x00001000;

inline constexpr DWORD INTERNET_MAX_HOST_NAME_LENGTH = 256;
inline constexpr DWORD INTERNET_MAX_USER_NAME_LENGTH = 128;
inline constexpr DWORD INTERNET_MAX_PASSWORD_LENGTH = 128;
// Checked before the digits are converted, which keeps the running value at 99999 or less, well
// inside 32 bits.
inline constexpr DWORD INTERNET_MAX_PORT_NUMBER_LENGTH = 5;
inline constexpr DWORD INTERNET_MAX_PORT_NUMBER_VALUE = 65535;
inline constexpr DWORD INTERNET_MAX_PATH_LENGTH = 2048;
inline constexpr DWORD INTERNET_MAX_SCHEME_LENGTH = 32;
// 32 + 3 + 2048 = 2083, where the 3 stands for "://". No byte is added for a terminating NUL.
inline constexpr DWORD INTERNET_MAX_URL_LENGTH = INTERNET_MAX_SCHEME_LENGTH + 3 + INTERNET_MAX_PATH_LENGTH;

// InternetTimeFromSystemTime: the one format, and the buffer it needs (29 characters + NUL).
inline constexpr DWORD INTERNET_RFC1123_FORMAT = 0;
inline constexpr DWORD INTERNET_RFC1123_BUFSIZE = 30;

}  // namespace wininet
