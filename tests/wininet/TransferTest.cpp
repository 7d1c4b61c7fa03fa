// Sending requests and pulling bodies against the local server: bodies through every read
// size, report sequences on fresh and reused connections, bounded buffering, methods.
#include "platform/wininet/Transfer.h"
#include "tests/support/HttpServer.h"
#include "tests/wininet/WinInetFixture.h"

#include <thread>

namespace wininet::testing {
namespace {

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  testsupport::HttpServer server;
};

TEST_F(TransferTest, BodyIsTheSameForEveryReadSize) {
  const std::string expected = testsupport::PatternBody(200000);
  // One byte, a size that does not divide 200000, a middling one, and 1 MiB, which asks for more
  // than the whole body holds.
  for (DWORD chunk : {1u, 7u, 4096u, 1u << 20}) {
    SCOPED_TRACE(chunk);
    Client c(server.Port());
    ASSERT_TRUE(c.Open("/large?size=200000"));
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0)) << GetLastError();
    ReadResult r = ReadAll(c.request, chunk);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, expected);
    // The end stays the end.
    DWORD available = 99;
    // The variable starts at 99 so that the 0 must have been written by the call. At the end the
    // call succeeds with nothing to read; it does not fail.
    EXPECT_TRUE(InternetQueryDataAvailable(c.request, &available, 0, 0));
    EXPECT_EQ(available, 0u);
  }
}

TEST_F(TransferTest, ReportSequencesOnFreshAndReusedConnections) {
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/page"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(ReadAll(c.request).body, "<html><body>hello</body></html>");
  // 60 is the new request handle, 10 and 11 the name lookup, 20 and 21 the connect, 30 and 31 the
  // sending, 40 and 41 the receiving. The positions matter below: records[1] and [2] are the
  // lookup, [6] is 31 and [8] is 41.
  const std::vector<DWORD> fresh = {60, 10, 11, 20, 21, 30, 31, 40, 41};
  EXPECT_EQ(c.recorder.Statuses(), fresh);
  EXPECT_EQ(c.recorder.records[1].text, "127.0.0.1");
  EXPECT_EQ(c.recorder.records[2].text, "127.0.0.1");
  EXPECT_GT(c.recorder.records[6].number, 20u);  // the request's bytes
  EXPECT_GT(c.recorder.records[8].number, 20u);  // the response head's bytes

  // Clearing before the close puts the old handle's 70 at the head of the next list.
  c.recorder.records.clear();
  ASSERT_TRUE(InternetCloseHandle(c.request.release()));
  ASSERT_TRUE(c.Open("/page"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(ReadAll(c.request).body.size(), 31u);
  // 10 to 21 are absent: the first body was read to its end, which left the connection free for
  // the second request.
  const std::vector<DWORD> reused = {70, 60, 30, 31, 40, 41};
  EXPECT_EQ(c.recorder.Statuses(), reused);
}

TEST_F(TransferTest, ErrorStatusesAreResponsesAndResendStartsAfresh) {
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/status/404"));
  // A 404 is a complete answer, so the send succeeds and the code is found by query, not through
  // the last error.
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "404");
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_TEXT), "Not Found");
  // Sending again on the same handle discards the first response unread.
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(ReadAll(c.request).body, "status body");
  EXPECT_EQ(server.Hits("/status/404"), 2);
}

TEST_F(TransferTest, MethodsBodiesAndRequestTargets) {
  // The rows cover how a target is written: a missing slash is put in front, %26 is not escaped a
  // second time, the fragment is not sent, and a blank becomes %20.
  struct Row {
    const char* verb;
    const char* object;
    std::string body;
    std::string expectedStart;
  } rows[] = {
      {"POST", "/echo", "a=1&b=2", "POST /echo\n"},
      {"PUT", "echo?x=%26", "data", "PUT /echo?x=%26\n"},
      {"DELETE", "/echo#frag", "", "DELETE /echo\n"},
      {"GET", "/echo?q=a b", "", "GET /echo?q=a%20b\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.verb);
    Client c(server.Port());
    ASSERT_TRUE(c.Open(row.object, 0, row.verb));
    // The send takes a non-const pointer, hence the cast. An empty body goes as null with length
    // 0.
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, row.body.empty() ? nullptr : const_cast<char*>(row.body.data()),
                                 DWORD(row.body.size())));
    const std::string echo = ReadAll(c.request).body;
    EXPECT_EQ(echo.substr(0, row.expectedStart.size()), row.expectedStart);
    EXPECT_EQ(echo.substr(echo.find("\n\n") + 2), row.body);
    // The layer adds no Expect and no Content-Type of its own.
    EXPECT_EQ(echo.find("Expect:"), std::string::npos);
    EXPECT_EQ(echo.find("Content-Type:"), std::string::npos);
    EXPECT_NE(echo.find("User-Agent: TesselTest/1.0"), std::string::npos);
    EXPECT_NE(echo.find("Accept: text/*"), std::string::npos);
  }
}

TEST_F(TransferTest, HeadHasNoBody) {
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/page", 0, "HEAD"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  // HEAD reports the length the page would have, 31, yet the read must end with nothing rather
  // than wait for those bytes.
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_CONTENT_LENGTH), "31");
  ReadResult r = ReadAll(c.request);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "");
}

TEST_F(TransferTest, ChunkedAndSlowBodiesArriveWhole) {
  // With reads of 3 bytes the 30 digits take at least ten calls, and no chunk framing may show in
  // the joined result.
  for (const char* path : {"/chunked", "/slow?ms=30"}) {
    SCOPED_TRACE(path);
    Client c(server.Port());
    ASSERT_TRUE(c.Open(path));
    ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
    ReadResult r = ReadAll(c.request, 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, std::string(path) == "/chunked" ? "012345678901234567890123456789" : "xxxxx");
  }
}

TEST_F(TransferTest, BufferStaysBoundedWhileTheReaderPauses) {
  constexpr size_t kSize = 8 * 1024 * 1024;
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/large?size=8388608"));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0));
  // Looks behind the handle to watch the buffer itself. The downcast holds because c.request was
  // opened as a request.
  auto object = detail::FindHandle(c.request);
  auto& request = static_cast<detail::Request&>(*object);
  std::string body;
  std::vector<char> chunk(4096);
  size_t largest = 0;
  for (;;) {
    DWORD read = 0;
    ASSERT_TRUE(InternetReadFile(c.request, chunk.data(), 4096, &read));
    if (read == 0) break;
    body.append(chunk.data(), read);
    largest = std::max(largest, request.buffer.Capacity());
    // At 256 KiB, which is 64 full reads of 4096, the reader rests for 100 ms with nearly all of
    // the 8 MiB still to come. A layer that went on storing data meanwhile would show a growing
    // capacity.
    if (body.size() == 256 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(body.size(), kSize);
  EXPECT_TRUE(body == testsupport::PatternBody(kSize));
  EXPECT_LE(largest, 256u * 1024);
}

TEST_F(TransferTest, ReadsBeforeSendAreRefused) {
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/page"));
  DWORD available = 0, read = 0;
  char buffer[8];
  EXPECT_FALSE(InternetQueryDataAvailable(c.request, &available, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(InternetReadFile(c.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // 12150 is ERROR_HTTP_HEADER_NOT_FOUND: before sending there is no response to look in.
  EXPECT_EQ(QueryText(c.request, HTTP_QUERY_STATUS_CODE), "<12150>");
}

TEST_F(TransferTest, AsynchronousSessionCompletesOnTheCallingThread) {
  Client c(server.Port(), INTERNET_FLAG_ASYNC);
  ASSERT_TRUE(c.Open("/page"));
  ASSERT_TRUE(HttpSendRequestExA(c.request, nullptr, nullptr, HSR_ASYNC, c.recorder.Context()));
  // The completion report is already the last record when the call returns, so nothing has to be
  // waited for, even in an asynchronous session.
  EXPECT_EQ(c.recorder.Statuses().back(), INTERNET_STATUS_REQUEST_COMPLETE);
  EXPECT_TRUE(HttpEndRequestA(c.request, nullptr, 0, 0));
  EXPECT_EQ(ReadAll(c.request).body.size(), 31u);

  Client offline(server.Port(), INTERNET_FLAG_OFFLINE);
  ASSERT_TRUE(offline.Open("/page"));
  EXPECT_FALSE(HttpSendRequestA(offline.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(HttpEndRequestA(offline.request, nullptr, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

TEST_F(TransferTest, SessionsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 4; ++i) {
    // Each round has its own Client; the server and the atomic counter are shared. A round whose
    // open or send fails ends its thread, so the total stays under 20, which is 4 threads times 5
    // rounds.
    threads.emplace_back([&] {
      for (int n = 0; n < 5; ++n) {
        Client c(server.Port());
        if (!c.Open("/large?size=100000") || !HttpSendRequestA(c.request, nullptr, 0, nullptr, 0)) return;
        if (ReadAll(c.request, 1000).body == testsupport::PatternBody(100000)) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 20);
}

}  // namespace
}  // namespace wininet::testing
