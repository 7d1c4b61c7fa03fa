// Handle ids, kinds and lifetime, argument checks, and options per handle kind.
#include "tests/wininet/WinInetFixture.h"

#include <cstring>

namespace wininet::testing {
namespace {

DWORD HandleType(HINTERNET h) {
  DWORD value = 0, length = sizeof value;
  if (!InternetQueryOptionA(h, INTERNET_OPTION_HANDLE_TYPE, &value, &length)) return 1000 + GetLastError();
  return value;
}

TEST(HandlesTest, KindsLifetimeAndDeadIds) {
  Handle session(InternetOpenA("", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  ASSERT_TRUE(session);
  Handle connection(InternetConnectA(session, "127.0.0.1", 1, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
  ASSERT_TRUE(connection);
  const char* accept[] = {"text/*", nullptr};
  Handle request(HttpOpenRequestA(connection, "GET", "", "HTTP/1.1", "", accept, 0, 1));
  ASSERT_TRUE(request);
  EXPECT_EQ(HandleType(session), INTERNET_HANDLE_TYPE_INTERNET);
  EXPECT_EQ(HandleType(connection), INTERNET_HANDLE_TYPE_CONNECT_HTTP);
  EXPECT_EQ(HandleType(request), INTERNET_HANDLE_TYPE_HTTP_REQUEST);
  EXPECT_EQ(HandleType(nullptr), 1000 + ERROR_INTERNET_INCORRECT_HANDLE_TYPE);

  // Closing the parents leaves the child usable and closable.
  HINTERNET deadSession = session.release();
  ASSERT_TRUE(InternetCloseHandle(deadSession));
  ASSERT_TRUE(InternetCloseHandle(connection.release()));
  EXPECT_EQ(HandleType(request), INTERNET_HANDLE_TYPE_HTTP_REQUEST);
  EXPECT_EQ(QueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS).substr(0, 20),
            "GET / HTTP/1.1\r\nHost");
  EXPECT_TRUE(InternetCloseHandle(request.release()));

  // Dead, null and made-up ids fail with 6, also after the slot was used again.
  Handle reuse(InternetOpenA("", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  for (HINTERNET bad : {deadSession, HINTERNET(nullptr), reinterpret_cast<HINTERNET>(uintptr_t(0xdeadbeef))}) {
    EXPECT_FALSE(InternetCloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(InternetSetStatusCallback(bad, &Recorder::Callback), INTERNET_INVALID_STATUS_CALLBACK);
    EXPECT_EQ(HttpOpenRequestA(bad, "GET", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // A session is not a connection.
  EXPECT_EQ(HttpOpenRequestA(reuse, "GET", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

TEST(HandlesTest, ArgumentChecks) {
  Handle session(InternetOpenA("", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  EXPECT_EQ(InternetOpenA("", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(InternetConnectA(session, "127.0.0.1", 21, nullptr, nullptr, INTERNET_SERVICE_FTP, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_PROTOCOL_NOT_FOUND);
  EXPECT_EQ(InternetConnectA(session, "127.0.0.1", 80, "user\r\nX: y", nullptr, INTERNET_SERVICE_HTTP, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  Handle connection(InternetConnectA(session, "127.0.0.1", 1, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
  const char* good[] = {"text/*", nullptr};
  const char* bad[] = {"text/*\r\nX: y", nullptr};
  struct Row {
    const char* verb;
    const char* object;
    const char* version;
    const char* referrer;
    const char** accept;
  } rows[] = {
      {"GET\r\n", "/", "HTTP/1.1", "", good},
      {"GET", "/a\r\nX: y", "HTTP/1.1", "", good},
      {"GET", "/", "HTTP/1.1\n", "", good},
      {"GET", "/", "HTTP/1.1", "http://x/\r\n", good},
      {"GET", "/", "HTTP/1.1", "", bad},
      {"GE T", "/", "HTTP/1.1", "", good},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.verb + std::string(" ") + row.object);
    EXPECT_EQ(HttpOpenRequestA(connection, row.verb, row.object, row.version, row.referrer, row.accept, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(HandlesTest, OptionProbesAndValuesPerKind) {
  Client c(1);
  ASSERT_TRUE(c.Open("/x"));
  const HINTERNET kinds[] = {nullptr, c.session, c.connection, c.request};
  // A probe of a known option gives 122 and its natural size on every kind of handle.
  for (HINTERNET h : kinds) {
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_HANDLE_TYPE, INTERNET_OPTION_OFFLINE_MODE,
                         INTERNET_OPTION_ERROR_MASK}) {
      SCOPED_TRACE(option);
      DWORD length = 0;
      EXPECT_FALSE(InternetQueryOptionA(h, option, nullptr, &length));
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      EXPECT_EQ(length, 4u);
    }
  }
  DWORD length = 0;
  EXPECT_FALSE(InternetQueryOptionA(c.session, INTERNET_OPTION_USER_AGENT, nullptr, &length));
  EXPECT_EQ(length, sizeof "TesselTest/1.0");
  EXPECT_FALSE(InternetQueryOptionA(c.session, INTERNET_OPTION_CACHE_TIMESTAMPS, nullptr, &length));
  EXPECT_EQ(length, 16u);

  struct Row {
    const char* name;
    HINTERNET handle;
    DWORD option;
    DWORD value;
    DWORD setError;  // 0: set and read back
  } rows[] = {
      {"timeout on the nil handle", nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 1234, 0},
      {"timeout on a request", c.request, INTERNET_OPTION_CONNECT_TIMEOUT, 777, 0},
      {"offline on a session", c.session, INTERNET_OPTION_OFFLINE_MODE, 1, 0},
      {"offline on a request", c.request, INTERNET_OPTION_OFFLINE_MODE, 1, ERROR_INTERNET_INCORRECT_HANDLE_TYPE},
      {"handle type is query only", c.request, INTERNET_OPTION_HANDLE_TYPE, 1, ERROR_INTERNET_OPTION_NOT_SETTABLE},
      {"no cache to name", c.request, INTERNET_OPTION_DATAFILE_NAME, 1, ERROR_INTERNET_INVALID_OPTION},
      {"unknown option", c.request, 9999, 1, ERROR_INTERNET_INVALID_OPTION},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DWORD value = row.value;
    const BOOL ok = InternetSetOptionA(row.handle, row.option, &value, sizeof value);
    EXPECT_EQ(ok != FALSE, row.setError == 0);
    if (!ok) {
      EXPECT_EQ(GetLastError(), row.setError);
      continue;
    }
    DWORD back = 0, size = sizeof back;
    ASSERT_TRUE(InternetQueryOptionA(row.handle, row.option, &back, &size));
    EXPECT_EQ(back, row.value);
  }
  DWORD value = 5;
  EXPECT_FALSE(InternetSetOptionA(c.request, INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);

  // Texts: set and read back, and 122 with the size when the buffer is short.
  const char user[] = "someone";
  ASSERT_TRUE(InternetSetOptionA(c.connection, INTERNET_OPTION_USERNAME, const_cast<char*>(user), sizeof user));
  char text[4];
  length = sizeof text;
  EXPECT_FALSE(InternetQueryOptionA(c.connection, INTERNET_OPTION_USERNAME, text, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, sizeof user);
  char url[128];
  length = sizeof url;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_URL, url, &length));
  EXPECT_STREQ(url, "http://127.0.0.1:1/x");
  EXPECT_EQ(length, std::strlen(url));
  length = sizeof url;
  EXPECT_FALSE(InternetQueryOptionA(c.request, INTERNET_OPTION_SECURITY_CERTIFICATE, url, &length));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

}  // namespace
}  // namespace wininet::testing
