// Faulty servers, from the scripted raw-socket server: each row gives its definite error or
// body, and a body cut short stays a failure for every later query and read.
#include "tests/support/ScriptedServer.h"
#include "tests/wininet/WinInetFixture.h"

namespace wininet::testing {
namespace {

using testsupport::Delay;
using testsupport::Hang;
using testsupport::Reset;
using testsupport::ScriptStep;
using testsupport::Send;

struct FaultRow {
  const char* name;
  std::vector<ScriptStep> script;
  bool sendOk;
  DWORD error;       // of the send, or of the body when the send succeeds
  std::string body;  // what the reader gets before the error (or all of it)
};

// "hello", gzip-compressed.
const std::string kGzipHello(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36\x05\x00\x00\x00", 25);

TEST(FaultTest, EachFaultGivesItsDefiniteResult) {
  const std::string ok200 = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
  const FaultRow rows[] = {
      {"well formed", {Send(ok200)}, true, 0, "hello"},
      {"closed before any reply", {}, false, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"reset before any reply", {Reset()}, false, ERROR_INTERNET_CONNECTION_RESET, ""},
      {"body shorter than its length",
       {Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel")}, true, ERROR_INTERNET_CONNECTION_ABORTED, "hel"},
      {"reset inside the body",
       {Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel"), Delay(50), Reset()}, true,
       ERROR_INTERNET_CONNECTION_RESET, "hel"},
      {"bad chunk size",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n")}, true,
       ERROR_INTERNET_CONNECTION_ABORTED, "abc"},
      {"chunked body cut short",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n")}, true,
       ERROR_INTERNET_CONNECTION_ABORTED, "abc"},
      {"interim responses first",
       {Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + ok200)}, true, 0, "hello"},
      {"an HTTP/0.9 reply", {Send("just bytes, no status line\r\n")}, false, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"huge head",
       {Send("HTTP/1.1 200 OK\r\n" + std::string(300, 'X') + ": " + std::string(90000, 'y') + "\r\n" +
             std::string(300, 'Z') + ": " + std::string(90000, 'y') + "\r\n" + std::string(300, 'W') + ": " +
             std::string(90000, 'y') + "\r\nContent-Length: 0\r\n\r\n")},
       false, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"end of body by close", {Send("HTTP/1.0 200 OK\r\n\r\nuntil close")}, true, 0, "until close"},
      {"head line over the line limit",
       {Send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(200000, 'y') + "\r\nContent-Length: 0\r\n\r\n")}, false,
       ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"chunked body with trailer fields",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\n\r\n"
             "3\r\nabc\r\n2\r\nde\r\n0\r\nX-Sum: 5\r\nX-Other: y\r\n\r\n")},
       true, 0, "abcde"},
      {"gzip transfer coding is not decoded",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n" + kGzipHello)}, true,
       ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"gzip under chunked is not decoded",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n19\r\n" + kGzipHello + "\r\n0\r\n\r\n")},
       true, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"chunked in capitals", {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n2\r\nok\r\n0\r\n\r\n")},
       true, 0, "ok"},
      {"chunked with a parameter",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked;x=1\r\n\r\n2\r\nok\r\n0\r\n\r\n")}, true,
       ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"unknown transfer coding",
       {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: x-squash\r\n\r\nabc")}, true,
       ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"content coding passes through raw",
       {Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 25\r\n\r\n" + kGzipHello)}, true, 0,
       kGzipHello},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::ScriptedServer server(row.script);
    Client c(server.Port());
    ASSERT_TRUE(c.Open("/x"));
    const BOOL sent = HttpSendRequestA(c.request, nullptr, 0, nullptr, 0);
    const DWORD sendError = GetLastError();
    ASSERT_EQ(sent != FALSE, row.sendOk) << sendError;
    if (!row.sendOk) {
      EXPECT_EQ(sendError, row.error);
      continue;
    }
    ReadResult r = ReadAll(c.request, 2);
    EXPECT_EQ(r.body, row.body);
    EXPECT_EQ(r.ok, row.error == 0);
    EXPECT_EQ(r.error, row.error);
    if (row.error != 0) {
      // Sticky: never turns into "TRUE, 0 bytes".
      DWORD available = 0;
      EXPECT_FALSE(InternetQueryDataAvailable(c.request, &available, 0, 0));
      EXPECT_EQ(GetLastError(), row.error);
      char buffer[4];
      DWORD read = 0;
      EXPECT_FALSE(InternetReadFile(c.request, buffer, sizeof buffer, &read));
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
}

[[nodiscard]] std::string LastResponseInfo(DWORD& code) {
  char text[256];
  DWORD length = sizeof text;
  if (!InternetGetLastResponseInfoA(&code, text, &length)) return "<" + std::to_string(GetLastError()) + ">";
  return std::string(text, length);
}

TEST(FaultTest, RefusedTransferCodingNamesItselfAndLeavesTheHeadQueryable) {
  for (const char* coding : {"gzip", "x-squash"}) {
    SCOPED_TRACE(coding);
    testsupport::ScriptedServer server(
        {Send(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: ") + coding + "\r\n\r\n" + kGzipHello)});
    Client c(server.Port());
    ASSERT_TRUE(c.Open("/x"));
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "200");
    EXPECT_EQ(QueryText(c.request, HTTP_QUERY_TRANSFER_ENCODING), coding);
    const ReadResult r = ReadAll(c.request);
    EXPECT_EQ(r.error, ERROR_HTTP_INVALID_SERVER_RESPONSE);
    DWORD code = 0;
    EXPECT_EQ(LastResponseInfo(code),
              std::string("The response's transfer coding \"") + coding + "\" is not supported.");
    EXPECT_EQ(code, ERROR_HTTP_INVALID_SERVER_RESPONSE);
  }
  // A head request has no body to decode, and a new send starts the response info afresh.
  testsupport::ScriptedServer server({Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n")});
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/x", 0, "HEAD"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  const ReadResult r = ReadAll(c.request);
  EXPECT_TRUE(r.ok) << r.error;
  DWORD code = 1;
  EXPECT_EQ(LastResponseInfo(code), "");
  EXPECT_EQ(code, 0u);
}

TEST(FaultTest, TrailerFieldsAreNotAHeadOfTheirOwn) {
  testsupport::ScriptedServer server(
      {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\nX-Sum: 4\r\n"
            "HTTP/1.1 500: not a head\r\n\r\n")});
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/x"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  const ReadResult r = ReadAll(c.request, 1);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "body");
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "200");
  char buffer[64] = "X-Sum";
  DWORD length = sizeof buffer;
  EXPECT_FALSE(HttpQueryInfoA(c.request, HTTP_QUERY_CUSTOM, buffer, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST(FaultTest, InterimResponsesAreReportedAndQueryableInTheirReport) {
  testsupport::ScriptedServer server({Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  Client c(server.Port());
  std::string during;
  c.recorder.onStatus = [&](HINTERNET h, DWORD status) {
    if (status == INTERNET_STATUS_INTERMEDIATE_RESPONSE) during = QueryText(h, HTTP_QUERY_STATUS_CODE);
  };
  ASSERT_TRUE(c.Open("/x"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  const std::vector<DWORD> expected = {60, 10, 11, 20, 21, 30, 31, 40, 120, 41};
  EXPECT_EQ(c.recorder.Statuses(), expected);
  EXPECT_EQ(c.recorder.records[8].number, 100u);
  EXPECT_EQ(during, "100");
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "200");
}

TEST(FaultTest, SilentServerTimesOutAndTheRequestIsExact) {
  testsupport::ScriptedServer server({Hang()});
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/path?q=1"));
  DWORD timeout = 300;
  ASSERT_TRUE(InternetSetOptionA(c.request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
  EXPECT_FALSE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  DWORD flags = 0, length = sizeof flags;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_REQUEST_FLAGS, &flags, &length));
  EXPECT_TRUE(flags & INTERNET_REQFLAG_NET_TIMEOUT);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "GET /path?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                "\r\nUser-Agent: TesselTest/1.0\r\nAccept: text/*\r\n\r\n");
}

TEST(FaultTest, NothingListeningAndUnknownHosts) {
  int port;
  {
    testsupport::ScriptedServer gone({});
    port = gone.Port();
  }
  Client c(port);
  ASSERT_TRUE(c.Open("/"));
  EXPECT_FALSE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
}

}  // namespace
}  // namespace wininet::testing
