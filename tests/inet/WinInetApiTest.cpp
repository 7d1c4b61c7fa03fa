#include "inet/WinInetApi.h"

#include <gtest/gtest.h>

#include <string>

#include "inet/InternetComponent.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/HttpServer.h"

namespace inet {
namespace {

using namespace wininet;

TEST(WinInetApiTest, SchemeFromWinInetFindsTheFirstEntry) {
  struct Row {
    int32_t code;
    TInternetSchemes scheme;
  } rows[] = {{-2, isPartial}, {-1, isUnknown}, {0, isDefault}, {1, isFTP},      {3, isHTTP},
              {4, isHTTPS},    {10, isVBScript}, {11, isUnknown}, {-3, isUnknown}, {1000, isUnknown}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(SchemeFromWinInet(row.code), row.scheme);
  }
}

TEST(WinInetApiTest, CrackURLSplitsEveryPart) {
  TURL_Components parts;
  parts.Reserved = 7;
  ASSERT_TRUE(CrackURL("https://us%65r:p%40ss@host.example:8443/a/b.html?x=%26&y=2#top", ufDecode, parts));
  EXPECT_EQ(parts.SchemeName, "https");
  EXPECT_EQ(parts.Scheme, isHTTPS);
  EXPECT_EQ(parts.HostName, "host.example");
  EXPECT_EQ(parts.Port, 8443);
  EXPECT_EQ(parts.Reserved, 0);
  EXPECT_EQ(parts.UserName, "user");
  EXPECT_EQ(parts.Password, "p@ss");
  EXPECT_EQ(parts.UrlPath, "/a/b.html");
  EXPECT_EQ(parts.ExtraInfo, "?x=%26&y=2#top");
}

TEST(WinInetApiTest, CrackURLFailureLeavesTheRecordAndTheError) {
  TURL_Components parts;
  parts.HostName = "kept";
  EXPECT_FALSE(CrackURL("www.example.com/no-scheme", ufDecode, parts));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  EXPECT_EQ(parts.HostName, "kept");
}

TEST(WinInetApiTest, LongURLsAreSplitAndBuiltWhole) {
  const std::string query = "?q=" + std::string(3000, 'x');
  TURL_Components parts;
  ASSERT_TRUE(CrackURL("http://host/path" + query, ufDecode, parts));
  EXPECT_EQ(parts.ExtraInfo, query);
  std::string url;
  ASSERT_TRUE(TINETApi_Intf::CreateUrl(parts, ufEscape | ufUserName, url));
  EXPECT_EQ(url, "http://host/path" + query);
}

TEST(WinInetApiTest, CreateUrlBuildsFromTheRecord) {
  struct Row {
    const char* name;
    TURL_Components parts;
    const char* url;
  } rows[] = {
      {"no user name", {"http", isHTTP, "host", 80, 0, "", "", "/p", "?q"}, "http://host/p?q"},
      {"user and password", {"http", isHTTP, "host", 8080, 0, "me", "pw", "/p", ""}, "http://me:pw@host:8080/p"},
      {"nothing but the scheme", {"http", isHTTP, "", 0, 0, "", "", "", ""}, "http://"},
      {"unsafe characters escaped", {"http", isHTTP, "host", 0, 0, "", "", "/a b", "?x=<1>"}, "http://host/a%20b?x=%3C1%3E"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string url = "unchanged";
    ASSERT_TRUE(TINETApi_Intf::CreateUrl(row.parts, ufEscape | ufUserName, url));
    EXPECT_EQ(url, row.url);
  }
  std::string url = "unchanged";
  TURL_Components unknown{"", isUnknown, "host", 0, 0, "", "", "/", ""};
  EXPECT_FALSE(TINETApi_Intf::CreateUrl(unknown, ufEscape, url));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  EXPECT_EQ(url, "unchanged");
}

TEST(WinInetApiTest, CrackedURLsBuildBackUnchanged) {
  for (const char* text : {"http://host/a/b?c=%26#f", "http://u:p@host:81/", "https://host/x%20y"}) {
    SCOPED_TRACE(text);
    TURL_Components parts;
    ASSERT_TRUE(CrackURL(text, ufDecode, parts));
    std::string url;
    ASSERT_TRUE(TINETApi_Intf::CreateUrl(parts, ufEscape | ufUserName, url));
    EXPECT_EQ(url, text);
  }
}

// A session and a connection opened through the call layer against the local server.
class CallLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    session_ = api_.Open("Tessel test", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    if (session_ != nullptr) api_.CloseHandle(session_);
  }
  HINTERNET Connect(const std::string& user, const std::string& password) {
    return api_.Connect(session_, "127.0.0.1", uint16_t(server_.Port()), user, password, INTERNET_SERVICE_HTTP, 0, 0);
  }
  // Sends GET path on a new request and gives its status code.
  DWORD Fetch(HINTERNET connection, const std::string& path, rtl::TStringList& accept, HINTERNET* keep = nullptr) {
    HINTERNET request = api_.HttpOpenRequest(connection, "GET", path, "HTTP/1.1", "", &accept, 0, 0);
    EXPECT_NE(request, nullptr);
    EXPECT_TRUE(api_.HttpSendRequest(request, nullptr, 0, nullptr, 0));
    DWORD status = 0, index = 0;
    EXPECT_TRUE(TINETApi_Intf::HttpQueryInfoDWORD(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, status, index));
    if (keep != nullptr) *keep = request;
    else api_.CloseHandle(request);
    return status;
  }

  testsupport::HttpServer server_;
  TINETApi_Intf api_;
  HINTERNET session_ = nullptr;
};

TEST_F(CallLayerTest, ConnectPassesCredentialsOnlyWhenGiven) {
  rtl::TStringList accept;
  HINTERNET without = Connect("", "");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(Fetch(without, "/auth", accept), 401u);
  HINTERNET with = Connect("user", "secret");
  ASSERT_NE(with, nullptr);
  EXPECT_EQ(Fetch(with, "/auth", accept), 200u);
  api_.CloseHandle(without);
  api_.CloseHandle(with);
}

TEST_F(CallLayerTest, HttpOpenRequestNeedsAnAcceptList) {
  HINTERNET connection = Connect("", "");
  EXPECT_THROW(
      {
        try {
          (void)api_.HttpOpenRequest(connection, "GET", "/page", "HTTP/1.1", "", nullptr, 0, 0);
        } catch (const rtl::Exception& e) {
          EXPECT_EQ(e.Message, "AcceptTypes expected.");
          throw;
        }
      },
      rtl::Exception);
  api_.CloseHandle(connection);
}

TEST_F(CallLayerTest, AnEmptyAcceptListSendsTextAndKeepsIt) {
  HINTERNET connection = Connect("", "");
  rtl::TStringList accept;
  HINTERNET request = nullptr;
  EXPECT_EQ(Fetch(connection, "/echo", accept, &request), 200u);
  ASSERT_EQ(accept.Count(), 1);
  EXPECT_EQ(accept.Strings(0), "text/*");
  std::string value;
  DWORD index = 0;
  ASSERT_TRUE(TINETApi_Intf::HttpQueryInfoString(request, HTTP_QUERY_ACCEPT | HTTP_QUERY_FLAG_REQUEST_HEADERS, value, index));
  EXPECT_EQ(value, "text/*");
  api_.CloseHandle(request);
  api_.CloseHandle(connection);
}

TEST_F(CallLayerTest, HeaderQueries) {
  server_.Routes().Get("/long", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Long", std::string(6000, 'v'));
    res.set_content("ok", "text/plain");
  });
  HINTERNET connection = Connect("", "");
  rtl::TStringList accept;
  HINTERNET request = nullptr;
  ASSERT_EQ(Fetch(connection, "/long", accept, &request), 200u);

  std::string text = "kept";
  DWORD index = 0;
  EXPECT_FALSE(TINETApi_Intf::HttpQueryInfoString(request, HTTP_QUERY_LOCATION, text, index));
  EXPECT_EQ(rtl::GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  EXPECT_EQ(text, "kept");

  DWORD length = 0;
  index = 0;
  ASSERT_TRUE(TINETApi_Intf::HttpQueryInfoDWORD(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length, index));
  EXPECT_EQ(length, 2u);

  // A value longer than the first buffer is read whole.
  DWORD raw = 0;
  ASSERT_TRUE(TINETApi_Intf::HttpQueryInfoString(request, HTTP_QUERY_RAW_HEADERS_CRLF, text, raw));
  EXPECT_NE(text.find("X-Long: " + std::string(6000, 'v')), std::string::npos);
  api_.CloseHandle(request);
  api_.CloseHandle(connection);
}

void OtherCallback(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) {}

TEST_F(CallLayerTest, StatusCallbackInstallAndRemove) {
  HINTERNET connection = Connect("", "");
  EXPECT_TRUE(TINETApi_Intf::InstallStatusCallback(connection));
  EXPECT_TRUE(TINETApi_Intf::RemoveStatusCallback(connection));
  EXPECT_FALSE(TINETApi_Intf::RemoveStatusCallback(connection));  // nothing installed any more
  InternetSetStatusCallback(connection, &OtherCallback);
  EXPECT_FALSE(TINETApi_Intf::RemoveStatusCallback(connection));
  EXPECT_EQ(InternetSetStatusCallback(connection, nullptr), nullptr);  // removed all the same
  EXPECT_FALSE(TINETApi_Intf::InstallStatusCallback(nullptr));
  api_.CloseHandle(connection);
}

TEST(WinInetApiTest, DoStatusCallbackCallsTheMethodWhenSet) {
  TINETApi_Intf api;
  api.DoStatusCallback(nullptr, 1, 2, nullptr, 0);
  DWORD seen = 0;
  api.OnStatusCallback = [&](HINTERNET, DWORD_PTR context, DWORD status, void*, DWORD) { seen = DWORD(context) + status; };
  api.DoStatusCallback(nullptr, 40, 2, nullptr, 0);
  EXPECT_EQ(seen, 42u);
}

}  // namespace
}  // namespace inet
