// Request header additions and header queries: modifiers, index enumeration, whole values,
// absent headers, number reads and buffer sizes.
#include "platform/wininet/CookieJar.h"
#include "tests/support/ScriptedServer.h"
#include "tests/wininet/WinInetFixture.h"

#include <cstring>

namespace wininet::testing {
namespace {

// A request on a connection to nowhere: enough for request-header work.
struct Offline : Client {
  Offline() : Client(1) { Open("/a?b=1"); }
};

BOOL Add(HINTERNET request, const char* text, DWORD modifiers) {
  return HttpAddRequestHeadersA(request, text, DWORD(std::strlen(text)), modifiers);
}

TEST(HeadersTest, AddReplaceAndRemoveRequestHeaders) {
  struct Row {
    const char* name;
    const char* text;
    DWORD modifiers;
    DWORD error;  // 0: accepted
    const char* raw;  // request headers afterwards, without the request line and Host
  } rows[] = {
      {"add", "X-One: 1", HTTP_ADDREQ_FLAG_ADD, 0, "User-Agent: TesselTest/1.0|Accept: text/*|X-One: 1"},
      {"several lines", "X-A: 1\r\nX-B: 2\r\n", HTTP_ADDREQ_FLAG_ADD, 0,
       "User-Agent: TesselTest/1.0|Accept: text/*|X-A: 1|X-B: 2"},
      {"value trimmed", "X-T:   padded  ", HTTP_ADDREQ_FLAG_ADD, 0, "User-Agent: TesselTest/1.0|Accept: text/*|X-T: padded"},
      {"own header replaced by the caller's", "Accept: image/png", HTTP_ADDREQ_FLAG_ADD, 0,
       "User-Agent: TesselTest/1.0|Accept: image/png"},
      {"remove", "accept: ", HTTP_ADDREQ_FLAG_REPLACE, 0, "User-Agent: TesselTest/1.0"},
      {"remove absent", "X-None: ", HTTP_ADDREQ_FLAG_REPLACE, ERROR_HTTP_HEADER_NOT_FOUND,
       "User-Agent: TesselTest/1.0|Accept: text/*"},
      {"replace", "User-Agent: Other", HTTP_ADDREQ_FLAG_REPLACE, 0, "User-Agent: Other|Accept: text/*"},
      {"add if new refused", "Accept: x", HTTP_ADDREQ_FLAG_ADD_IF_NEW, ERROR_HTTP_HEADER_ALREADY_EXISTS,
       "User-Agent: TesselTest/1.0|Accept: text/*"},
      {"coalesce", "Accept: text/html", HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA, 0,
       "User-Agent: TesselTest/1.0|Accept: text/*, text/html"},
      {"empty name", ": 200", HTTP_ADDREQ_FLAG_ADD, ERROR_HTTP_INVALID_HEADER, "User-Agent: TesselTest/1.0|Accept: text/*"},
      {"name outside the token set", "HTTP/: 1.1", HTTP_ADDREQ_FLAG_ADD, ERROR_HTTP_INVALID_HEADER,
       "User-Agent: TesselTest/1.0|Accept: text/*"},
      {"line break inside a value", "X-Bad: a\nInjected: b", HTTP_ADDREQ_FLAG_ADD, ERROR_HTTP_INVALID_HEADER,
       "User-Agent: TesselTest/1.0|Accept: text/*"},
      {"no colon", "garbage", HTTP_ADDREQ_FLAG_ADD, ERROR_HTTP_INVALID_HEADER, "User-Agent: TesselTest/1.0|Accept: text/*"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Offline c;
    const BOOL ok = Add(c.request, row.text, row.modifiers);
    EXPECT_EQ(ok != FALSE, row.error == 0);
    if (!ok) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    std::string raw = QueryText(c.request, HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS);
    ASSERT_EQ(raw.substr(0, raw.find("\r\n")), "GET /a?b=1 HTTP/1.1");
    raw = raw.substr(raw.find("\r\n", raw.find("Host:")) + 2);  // after the Host line
    ASSERT_GE(raw.size(), 4u);
    ASSERT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
    raw.resize(raw.size() - 4);
    for (size_t at; (at = raw.find("\r\n")) != std::string::npos;) raw.replace(at, 2, "|");
    EXPECT_EQ(raw, row.raw);
  }
}

TEST(HeadersTest, RepeatedRequestHeadersEnumerateAndWholeValuesKeepTheIndex) {
  Offline c;
  ASSERT_TRUE(Add(c.request, "X-Rep: one", HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(Add(c.request, "X-Rep: two", HTTP_ADDREQ_FLAG_ADD));
  std::vector<std::string> seen;
  DWORD index = 0;
  for (;;) {
    char buffer[64];
    std::strcpy(buffer, "X-Rep");
    DWORD length = sizeof buffer;
    if (!HttpQueryInfoA(c.request, HTTP_QUERY_CUSTOM | HTTP_QUERY_FLAG_REQUEST_HEADERS, buffer, &length, &index)) {
      EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
      break;
    }
    seen.emplace_back(buffer, length);
    ASSERT_LE(seen.size(), 2u);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(index, 2u);

  index = 0;
  char buffer[64];
  DWORD length = sizeof buffer;
  ASSERT_TRUE(HttpQueryInfoA(c.request, HTTP_QUERY_REQUEST_METHOD | HTTP_QUERY_FLAG_REQUEST_HEADERS, buffer, &length, &index));
  EXPECT_EQ(std::string(buffer), "GET");
  EXPECT_EQ(index, 0u);  // a whole value leaves the index alone
  index = 1;
  EXPECT_FALSE(HttpQueryInfoA(c.request, HTTP_QUERY_REQUEST_METHOD | HTTP_QUERY_FLAG_REQUEST_HEADERS, buffer, &length, &index));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST(HeadersTest, ResponseQueries) {
  testsupport::ScriptedServer server({testsupport::Send(
      "HTTP/1.1 200 Fine Thanks\r\nContent-Length: 4\r\nX-Big: 99999999999\r\nX-Word: abc\r\n"
      "Set-Cookie: s1=a\r\nSet-Cookie: s2=b\r\nX-Fold: first\r\n  second\r\n\r\nbody")});
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/", INTERNET_FLAG_NO_COOKIES));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));

  struct Row {
    DWORD level;
    DWORD index;
    std::string expected;  // "<code>" for a failure
  } rows[] = {
      {HTTP_QUERY_STATUS_CODE, 0, "200"},
      {HTTP_QUERY_STATUS_TEXT, 0, "Fine Thanks"},
      {HTTP_QUERY_VERSION, 0, "HTTP/1.1"},
      {HTTP_QUERY_VERSION, 1, "<12150>"},
      {HTTP_QUERY_CONTENT_LENGTH, 0, "4"},
      {HTTP_QUERY_SET_COOKIE, 0, "s1=a"},
      {HTTP_QUERY_SET_COOKIE, 1, "s2=b"},
      {HTTP_QUERY_SET_COOKIE, 2, "<12150>"},
      {HTTP_QUERY_LOCATION, 0, "<12150>"},
      {HTTP_QUERY_ECHO_REPLY, 0, "<12150>"},
      {79, 0, "<12154>"},
      {HTTP_QUERY_DATE | HTTP_QUERY_FLAG_SYSTEMTIME, 0, "<12154>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    EXPECT_EQ(QueryText(c.request, row.level, row.index), row.expected);
  }
  const std::string raw = QueryText(c.request, HTTP_QUERY_RAW_HEADERS_CRLF);
  EXPECT_EQ(raw.substr(0, 26), "HTTP/1.1 200 Fine Thanks\r\n");
  EXPECT_NE(raw.find("X-Fold: first second\r\n"), std::string::npos);
  EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");

  // Number reads: leading digits, saturated, 0 for words.
  for (auto [name, expected] : {std::pair{"Content-Length", 4u}, {"X-Big", 0xFFFFFFFFu}, {"X-Word", 0u}}) {
    SCOPED_TRACE(name);
    char buffer[32];
    std::strcpy(buffer, name);
    DWORD length = sizeof buffer;
    ASSERT_TRUE(HttpQueryInfoA(c.request, HTTP_QUERY_CUSTOM | HTTP_QUERY_FLAG_NUMBER, buffer, &length, nullptr));
    DWORD value;
    std::memcpy(&value, buffer, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(length, 4u);
  }

  // Too small a buffer: 122 with the size needed, NUL included, and the text untouched.
  char small[4] = "zzz";
  DWORD length = sizeof small;
  EXPECT_FALSE(HttpQueryInfoA(c.request, HTTP_QUERY_STATUS_TEXT, small, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, 12u);
  EXPECT_STREQ(small, "zzz");
}

TEST(HeadersTest, CookieJarIsUsedOnlyWithoutNoCookies) {
  detail::ClearCookieJar();
  testsupport::ScriptedServer server(
      {testsupport::Send("HTTP/1.1 200 OK\r\nSet-Cookie: jar=1; Path=/\r\nContent-Length: 0\r\n\r\n")}, true);
  for (DWORD flags : {DWORD(INTERNET_FLAG_NO_COOKIES), 0u, 0u, DWORD(INTERNET_FLAG_NO_COOKIES)}) {
    Client c(server.Port());
    ASSERT_TRUE(c.Open("/", flags));
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
    const auto s = c.recorder.Statuses();
    EXPECT_EQ(std::count(s.begin(), s.end(), 321u), flags ? 0 : 1);
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos);  // NO_COOKIES stored nothing
  EXPECT_EQ(requests[1].find("Cookie:"), std::string::npos);
  EXPECT_NE(requests[2].find("Cookie: jar=1\r\n"), std::string::npos);
  EXPECT_EQ(requests[3].find("Cookie:"), std::string::npos);  // NO_COOKIES sends none
  detail::ClearCookieJar();
}

}  // namespace
}  // namespace wininet::testing
