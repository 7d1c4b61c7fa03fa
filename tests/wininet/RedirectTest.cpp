// Redirects followed by the layer: codes and methods, relative and cross-host Locations,
// refusals, the hop limit, and a cancel from inside the redirect report.
#include "tests/support/HttpServer.h"
#include "tests/wininet/WinInetFixture.h"

namespace wininet::testing {
namespace {

class RedirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start();
    other.Start();
  }
  testsupport::HttpServer server;
  testsupport::HttpServer other;  // another port: another origin
};

TEST_F(RedirectTest, CodesAndMethods) {
  // 301, 302 and 303 turn a POST into a GET without its body; 307 and 308 repeat the method and
  // the seven bytes of payload. A GET stays a GET with all five codes.
  struct Row {
    int code;
    const char* verb;
    const char* expectedMethod;
    bool bodyKept;
  } rows[] = {
      {301, "GET", "GET", false},  {302, "GET", "GET", false},  {303, "GET", "GET", false},
      {307, "GET", "GET", false},  {308, "GET", "GET", false},  {301, "POST", "GET", false},
      {302, "POST", "GET", false}, {303, "POST", "GET", false}, {307, "POST", "POST", true},
      {308, "POST", "POST", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " " + row.verb);
    Client c(server.Port());
    const std::string path = "/redirect/" + std::to_string(row.code) + "?to=/echo";
    ASSERT_TRUE(c.Open(path.c_str(), 0, row.verb));
    char body[] = "payload";
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, std::string(row.verb) == "POST" ? body : nullptr,
                                 std::string(row.verb) == "POST" ? 7 : 0))
        << GetLastError();
    const std::string echo = ReadAll(c.request).body;
    // The echoed text begins with the method and a blank and has the request body after the first
    // empty line, so the second hop is judged by what the server received.
    EXPECT_EQ(echo.substr(0, echo.find(' ')), row.expectedMethod);
    EXPECT_EQ(echo.substr(echo.find("\n\n") + 2), row.bodyKept ? "payload" : "");
    const std::vector<StatusRecord>& recs = c.recorder.records;
    // Status 110 is INTERNET_STATUS_REDIRECT. Its text must be the absolute target, though the
    // Location held only /echo.
    auto redirect = std::find_if(recs.begin(), recs.end(), [](const StatusRecord& r) { return r.status == 110; });
    ASSERT_NE(redirect, recs.end());
    EXPECT_EQ(redirect->text, server.Url("/echo"));
    EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "200");
  }
}

TEST_F(RedirectTest, SecondHopReusesTheConnectionAndTheThreeHundredIsQueryableDuringTheReport) {
  Client c(server.Port());
  std::string seenStatus;
  // The report arrives while the send is still running, so a query on the handle must find the 302
  // here and not yet the final response.
  c.recorder.onStatus = [&](HINTERNET h, DWORD status) {
    if (status == INTERNET_STATUS_REDIRECT) seenStatus = QueryText(h, HTTP_QUERY_STATUS_CODE);
  };
  ASSERT_TRUE(c.Open("/redirect/302?to=../page"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(seenStatus, "302");
  // After 110 the list goes straight to 30, 31, 40, 41. The name lookup and connect reports 10 to
  // 21 do not come again, as the second hop uses the open connection.
  const std::vector<DWORD> expected = {60, 10, 11, 20, 21, 30, 31, 40, 41, 110, 30, 31, 40, 41};
  EXPECT_EQ(c.recorder.Statuses(), expected);
  EXPECT_EQ(ReadAll(c.request).body.size(), 31u);
  char url[256];
  DWORD length = sizeof url;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_URL, url, &length));
  // ../page against /redirect/302 drops the 302 and climbs out of /redirect, giving /page. The URL
  // option names this last hop.
  EXPECT_EQ(std::string(url), server.Url("/page"));
}

TEST_F(RedirectTest, CrossHostHopDropsTheCallersCredentials) {
  Client c(server.Port());
  const std::string path = "/redirect/302?to=" + other.Url("/echo");
  ASSERT_TRUE(c.Open(path.c_str()));
  const char lines[] = "Authorization: Basic abc\r\nCookie: k=v\r\nX-Kept: yes";
  ASSERT_TRUE(HttpAddRequestHeadersA(c.request, lines, DWORD(sizeof lines - 1), HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  const std::string echo = ReadAll(c.request).body;
  // A different port on the same address is enough to drop Authorization and Cookie, while the
  // other added line travels on and Host names the new server.
  EXPECT_EQ(echo.find("Authorization"), std::string::npos);
  EXPECT_EQ(echo.find("Cookie"), std::string::npos);
  EXPECT_NE(echo.find("X-Kept: yes"), std::string::npos);
  EXPECT_NE(echo.find("Host: 127.0.0.1:" + std::to_string(other.Port())), std::string::npos);
}

TEST_F(RedirectTest, RefusalsAndLimits) {
  // The report counts show the order of the checks. The hop limit is tested before the report, so
  // /chain/11 gives ten reports and not eleven, while the ftp target is reported once and then
  // refused.
  struct Row {
    const char* name;
    std::string path;
    DWORD flags;
    bool ok;
    DWORD error;
    int redirectReports;
  } rows[] = {
      {"ten hops are followed", "/chain/10", 0, true, 0, 10},
      {"the eleventh is refused", "/chain/11", 0, false, ERROR_HTTP_REDIRECT_FAILED, 10},
      {"other scheme", "/redirect/302?to=ftp://127.0.0.1/x", 0, false, ERROR_HTTP_REDIRECT_FAILED, 1},
      {"not followed when asked", "/redirect/301?to=/page", INTERNET_FLAG_NO_AUTO_REDIRECT, true, 0, 0},
      {"no Location", "/status/302", 0, true, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Client c(server.Port());
    ASSERT_TRUE(c.Open(row.path.c_str(), row.flags));
    const BOOL ok = HttpSendRequestA(c.request, nullptr, 0, nullptr, 0);
    // Read at once, before another call can replace the last error.
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, row.ok);
    if (!row.ok) {
      EXPECT_EQ(error, row.error);
    }
    const auto s = c.recorder.Statuses();
    EXPECT_EQ(std::count(s.begin(), s.end(), 110u), row.redirectReports);
  }
}

TEST_F(RedirectTest, ClosingInsideTheRedirectReportCancels) {
  Client c(server.Port());
  c.recorder.onStatus = [&](HINTERNET h, DWORD status) {
    if (status == INTERNET_STATUS_REDIRECT) {
      EXPECT_TRUE(InternetCloseHandle(h));
    }
  };
  ASSERT_TRUE(c.Open("/redirect/302?to=/echo"));
  EXPECT_FALSE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  const auto s = c.recorder.Statuses();
  // Guards the index below: with fewer than two reports, size() - 2 would wrap round or point at
  // nothing.
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[s.size() - 2], 110u);
  // The closing report 70 comes last, after 110, and the server sees no request for the target.
  EXPECT_EQ(s.back(), 70u);
  EXPECT_EQ(server.Hits("/echo"), 0);
  // The handle is dead now.
  EXPECT_FALSE(InternetCloseHandle(c.request.release()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace wininet::testing
