#include "inet/InternetComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "inet/InternetConnection.h"
#include "inet/InternetSession.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/HttpServer.h"

namespace inet {
namespace {

using namespace wininet;

struct Progress {
  uint32_t code;
  std::string text;
  uint32_t progress, max;
  std::thread::id thread;
};

// Records every OnProgress of a component.
struct ProgressLog {
  explicit ProgressLog(TCustomInternetComponent& c) {
    c.SetOnProgress([this](TObject* sender, HINTERNET, uint32_t progress, uint32_t max, uint32_t code,
                           const std::string& text, rtl::TDateTime elapsed, rtl::TDateTime estimated, long double speed,
                           const std::string& unit) {
      EXPECT_EQ(elapsed, 0);
      EXPECT_EQ(estimated, 0);
      EXPECT_EQ(speed, 0);
      EXPECT_EQ(unit, "");
      senders.push_back(sender);
      events.push_back({code, text, progress, max, std::this_thread::get_id()});
    });
  }
  [[nodiscard]] std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Progress& p : events) out.push_back(p.text);
    return out;
  }
  std::vector<Progress> events;
  std::vector<TObject*> senders;
};

TEST(InternetComponentTest, StatusTextsPerStatusCode) {
  TCustomInternetComponent component(nullptr);
  ProgressLog log(component);
  DWORD number250 = 250, number100 = 100, number7 = 7;
  char host[] = "127.0.0.1";
  char url[] = "http://127.0.0.1/new";
  struct Row {
    DWORD status;
    void* info;
    DWORD length;
    const char* text;  // nullptr: no event
  } rows[] = {
      {10, host, sizeof host, "Resolving Host 127.0.0.1."},
      {11, host, sizeof host, "Host Name Resolved as 127.0.0.1."},
      {20, host, sizeof host, "Trying to connect 127.0.0.1."},
      {21, host, sizeof host, "Contacted with Host 127.0.0.1."},
      {30, nullptr, 0, "Sending Request..."},
      {31, &number250, 4, "Request has been sent (250 bytes)."},
      {40, nullptr, 0, "Waiting for Response..."},
      {41, &number7, 4, "Response Received (7 bytes)."},
      {50, nullptr, 0, "Closing Connection..."},
      {51, nullptr, 0, "Connection Sucessfuly Closed."},
      {60, nullptr, 0, "Socket Initialized."},
      {70, nullptr, 0, nullptr},
      {80, nullptr, 0, "Trying to Detect Proxy Confiuration..."},
      {100, nullptr, 0, "Request has been successfully completed."},
      {110, url, sizeof url, "Redireting to :Redirecting to URL http://127.0.0.1/new."},
      {120, &number100, 4, "Response Received. (100)"},
      {200, &number7, 4, "State Changed (7)"},
      {320, &number7, 4, "Sending Cookies (7)"},
      {321, &number7, 4, "Receiving Cookies (7)"},
      {324, nullptr, 0, nullptr},
      {325, nullptr, 0, nullptr},
      {326, nullptr, 0, nullptr},
      {327, nullptr, 0, nullptr},
      {42, nullptr, 0, nullptr},
      {140, nullptr, 0, nullptr},
      // Missing information counts as 0 or as an empty text.
      {31, nullptr, 0, "Request has been sent (0 bytes)."},
      {10, nullptr, 0, "Resolving Host ."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    log.events.clear();
    component.StatusCallback(nullptr, 0, row.status, row.info, row.length);
    if (row.text == nullptr) {
      EXPECT_TRUE(log.events.empty());
    } else {
      ASSERT_EQ(log.events.size(), 1u);
      EXPECT_EQ(log.events[0].code, row.status);
      EXPECT_EQ(log.events[0].text, row.text);
      EXPECT_EQ(log.events[0].progress, 0u);
      EXPECT_EQ(log.events[0].max, 0u);
      EXPECT_EQ(log.senders[0], &component);
    }
  }
}

TEST(InternetComponentTest, TextsAreReadOnlyUpToTheGivenLength) {
  TCustomInternetComponent component(nullptr);
  ProgressLog log(component);
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  component.StatusCallback(nullptr, 0, 10, unterminated, sizeof unterminated);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].text, "Resolving Host abcd.");
}

TEST(InternetComponentTest, HandlerFailuresAndMissingHandlersStayInside) {
  TCustomInternetComponent component(nullptr);
  EXPECT_NO_THROW(component.StatusCallback(nullptr, 0, 30, nullptr, 0));
  component.SetOnProgress([](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t, const std::string&, rtl::TDateTime,
                             rtl::TDateTime, long double, const std::string&) { throw rtl::Exception("boom"); });
  EXPECT_NO_THROW(component.StatusCallback(nullptr, 0, 30, nullptr, 0));
  component.SetOnProgress([](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t, const std::string&, rtl::TDateTime,
                             rtl::TDateTime, long double, const std::string&) { rtl::Abort(); });
  EXPECT_NO_THROW(InternetStatusCallback(nullptr, component.WindowHandle(), 30, nullptr, 0));
  EXPECT_FALSE(StatusBusy());
}

TEST(InternetComponentTest, NoReportReachesAComponentBeingDestroyed) {
  TCustomInternetComponent component(nullptr);
  ProgressLog log(component);
  component.Destroying();
  InternetStatusCallback(nullptr, component.WindowHandle(), 30, nullptr, 0);
  EXPECT_TRUE(log.events.empty());
}

TEST(InternetComponentTest, TheHiddenWindow) {
  TCustomInternetComponent component(nullptr);
  ProgressLog log(component);
  ASSERT_TRUE(rtl::IsWindow(component.WindowHandle()));
  EXPECT_EQ(rtl::SendMessage(component.WindowHandle(), WM_INTERNET_STATUS, 0, 0), 0);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(rtl::SendMessage(component.WindowHandle(), rtl::WM_QUERYENDSESSION, 0, 0), 1);
  TInternetStatusReport report{nullptr, component.WindowHandle(), 30, nullptr, 0};
  rtl::SendMessage(component.WindowHandle(), WM_INTERNET_STATUS, reinterpret_cast<rtl::WPARAM>(&report), 0);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Sending Request..."});

  // A report for a window that is gone is dropped by the callback.
  rtl::HWND gone = 0;
  {
    TCustomInternetComponent other(nullptr);
    gone = other.WindowHandle();
  }
  InternetStatusCallback(nullptr, gone, 30, nullptr, 0);
  InternetStatusCallback(nullptr, 0, 30, nullptr, 0);
  EXPECT_FALSE(StatusBusy());
}

TEST(InternetComponentTest, TheCallbackKeepsTheCallersLastError) {
  TCustomInternetComponent component(nullptr);
  component.SetOnProgress([](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t, const std::string&, rtl::TDateTime,
                             rtl::TDateTime, long double, const std::string&) { rtl::SetLastError(5); });
  rtl::SetLastError(12029);
  InternetStatusCallback(nullptr, component.WindowHandle(), 30, nullptr, 0);
  EXPECT_EQ(rtl::GetLastError(), 12029u);
}

TEST(InternetComponentTest, AReportRaisedWhileOneIsDeliveredIsDeliveredAtOnce) {
  TCustomInternetComponent outer(nullptr), inner(nullptr);
  std::vector<std::string> order;
  outer.SetOnProgress([&](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t code, const std::string&, rtl::TDateTime,
                          rtl::TDateTime, long double, const std::string&) {
    order.push_back("outer begins " + std::to_string(code));
    if (code == 30) {
      InternetStatusCallback(nullptr, inner.WindowHandle(), 40, nullptr, 0);
      InternetStatusCallback(nullptr, outer.WindowHandle(), 50, nullptr, 0);  // its own window again
    }
    order.push_back("outer ends " + std::to_string(code));
  });
  inner.SetOnProgress([&](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t code, const std::string&, rtl::TDateTime,
                          rtl::TDateTime, long double, const std::string&) {
    order.push_back("inner " + std::to_string(code));
  });
  InternetStatusCallback(nullptr, outer.WindowHandle(), 30, nullptr, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"outer begins 30", "inner 40", "outer begins 50", "outer ends 50",
                                             "outer ends 30"}));
  EXPECT_FALSE(StatusBusy());
}

TEST(InternetComponentTest, ReportsFromOtherThreadsAreDeliveredOnTheCreatingThreadOneAtATime) {
  TCustomInternetComponent component(nullptr);
  std::atomic<int> inside{0};
  std::atomic<int> delivered{0};
  bool overlapped = false;
  bool otherThread = false;
  const std::thread::id self = std::this_thread::get_id();
  component.SetOnProgress([&](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t, const std::string&, rtl::TDateTime,
                              rtl::TDateTime, long double, const std::string&) {
    if (inside.fetch_add(1) != 0) overlapped = true;
    if (std::this_thread::get_id() != self) otherThread = true;
    inside.fetch_sub(1);
    delivered.fetch_add(1);
  });
  constexpr int kThreads = 4, kReports = 25;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&] {
      DWORD bytes = 1;
      for (int i = 0; i < kReports; ++i) InternetStatusCallback(nullptr, component.WindowHandle(), 31, &bytes, 4);
    });
  while (delivered.load() < kThreads * kReports) {
    rtl::ProcessThreadMessages();
    std::this_thread::yield();
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(delivered.load(), kThreads * kReports);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(otherThread);
}

TEST(InternetComponentTest, AThreadWaitingForTheFlagServesTheDeliveryInProgress) {
  // A worker's report to a window of this thread holds the flag while this thread raises a
  // report of its own: the wait must handle the worker's message instead of blocking on it.
  TCustomInternetComponent first(nullptr), second(nullptr);
  ProgressLog firstLog(first), secondLog(second);
  std::thread worker([&] { InternetStatusCallback(nullptr, first.WindowHandle(), 30, nullptr, 0); });
  while (!StatusBusy()) std::this_thread::yield();
  InternetStatusCallback(nullptr, second.WindowHandle(), 40, nullptr, 0);
  worker.join();
  EXPECT_EQ(firstLog.Texts(), std::vector<std::string>{"Sending Request..."});
  EXPECT_EQ(secondLog.Texts(), std::vector<std::string>{"Waiting for Response..."});
}

// A connection to the local server whose reports reach its own window.
class BridgeTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    session_.SetUserAgent("Bridge test");
    connection_.SetSession(&session_);
    connection_.SetServer("127.0.0.1");
    connection_.SetPort(uint32_t(server_.Port()));
  }
  // Opens a request under the connection with the connection's window as context and sends it.
  void Send(bool asynchronous) {
    rtl::TStringList accept;
    HINTERNET request = connection_.INETApi().HttpOpenRequest(connection_.GetHandle(), "GET", "/page", "HTTP/1.1", "",
                                                              &accept, 0, connection_.WindowHandle());
    ASSERT_NE(request, nullptr);
    if (asynchronous)
      EXPECT_TRUE(connection_.INETApi().HttpSendRequestEx(request, nullptr, nullptr, HSR_ASYNC, connection_.WindowHandle()));
    else
      EXPECT_TRUE(connection_.INETApi().HttpSendRequest(request, nullptr, 0, nullptr, 0));
    connection_.INETApi().CloseHandle(request);
  }

  testsupport::HttpServer server_;
  TInternetSession session_{nullptr};
  TInternetConnection connection_{nullptr};
};

TEST_F(BridgeTransferTest, ATransferReportsItsPhasesToTheConnection) {
  ProgressLog log(connection_);
  connection_.SetConnected(true);
  Send(false);
  std::vector<uint32_t> codes;
  for (const Progress& p : log.events) codes.push_back(p.code);
  ASSERT_GE(codes.size(), 5u);
  EXPECT_EQ(codes[0], 60u);  // the request handle
  EXPECT_NE(std::find(codes.begin(), codes.end(), 30u), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 41u), codes.end());
  const std::vector<std::string> texts = log.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Sending Request..."), texts.end());
  for (const Progress& p : log.events) EXPECT_EQ(p.thread, std::this_thread::get_id());
}

TEST_F(BridgeTransferTest, AnAsynchronousSessionsWorkerReportsOnTheCreatingThread) {
  session_.SetAsynchronous(true);
  ProgressLog log(connection_);
  connection_.SetConnected(true);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    Send(true);
    done = true;
  });
  while (!done.load()) {
    rtl::ProcessThreadMessages();
    std::this_thread::yield();
  }
  worker.join();
  rtl::ProcessThreadMessages();
  const std::vector<std::string> texts = log.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Request has been successfully completed."), texts.end());
  for (const Progress& p : log.events) EXPECT_EQ(p.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace inet
