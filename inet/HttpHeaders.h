// HTTPHeaderNames: the header names of the HTTP request's header operations, by WinInet query
// code (the HTTP_QUERY_* values, the same numbers for adding a header as for querying one).
//
// The table is searched from its first pair; the last pair (empty name, 65535) only ends it and
// never matches. Three names share the code -1, and a search finds the first, "Keep-Alive".
// The codes 19 and 20 (status code and status text) have empty names, so a header added by one
// of them is a line with an empty name, which WinInet refuses.
//
// The operations that use the table (AddHeaderByCode, StoreRequestHeader, QueryRequestHeader,
// QueryResponseHeader, QueryResponseNumber) are members of TInternetHTTPRequest; their contract
// is stated in HttpRequest.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace inet {

struct THTTPHeaderName {
  std::string_view Name;
  int32_t Code;
};

inline constexpr int kHTTPHeaderNamesCount = 62;

inline constexpr THTTPHeaderName HTTPHeaderNames[kHTTPHeaderNamesCount] = {
    {"Accept", 24},
    {"Accept-Charset", 25},
    {"Accept-Encoding", 26},
    {"Accept-Language", 27},
    {"Accept-Ranges", 42},
    {"Age", 48},
    {"Allow", 7},
    {"Authorization", 28},
    {"Cache-Control", 49},
    {"Connection", 23},
    {"Content-Base", 50},
    {"Content-Encoding", 29},
    {"Content-Id", 3},
    {"Content-Language", 6},
    {"Content-Length", 5},
    {"Content-Location", 51},
    {"Content-MD5", 52},
    {"Content-Range", 53},
    {"Content-Transfer-Encoding", 2},
    {"Content-Type", 1},
    {"Cookie", 44},
    {"Date", 9},
    {"ETag", 54},
    {"Expect", 68},
    {"Expires", 10},
    {"From", 31},
    {"Host", 55},
    {"If-Match", 56},
    {"If-Modified-Since", 32},
    {"If-None-Match", 57},
    {"If-Range", 58},
    {"If-Unmodified-Since", 59},
    {"Keep-Alive", -1},
    {"Last-Modified", 11},
    {"Location", 33},
    {"Max-Forwards", 60},
    {"Method", 45},
    {"MIME-Version", 0},
    {"Pragma", 17},
    {"Proxy-Connection", 69},
    {"Proxy-Authenticate", 41},
    {"Proxy-Authorization", 61},
    {"Public", 8},
    {"Range", 62},
    {"Referer", 35},
    {"Retry-After", 36},
    {"Server", 37},
    {"Set-Cookie", 43},
    {"", 19},
    {"", 20},
    {"TE", -1},
    {"Trailer", -1},
    {"Transfer-Encoding", 63},
    {"Upgrade", 64},
    {"Unless-Modified-Since", 70},
    {"User-Agent", 39},
    {"Vary", 65},
    {"HTTP/", 18},
    {"Via", 66},
    {"Warning", 67},
    {"WWW-Authenticate", 40},
    {"", 65535},
};
static_assert(HTTPHeaderNames[32].Code == -1 && HTTPHeaderNames[32].Name == "Keep-Alive");
static_assert(HTTPHeaderNames[kHTTPHeaderNamesCount - 1].Code == 65535);

// The first pair before the end pair whose code is Code; nullptr when there is none.
[[nodiscard]] const THTTPHeaderName* FindHTTPHeaderName(int32_t Code) noexcept;

}  // namespace inet
