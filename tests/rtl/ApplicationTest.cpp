#include "platform/rtl/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MessageWindow.h"

namespace rtl {
namespace {

TEST(ApplicationTest, HandleExceptionShowsMessagesButNotTheSilentAbort) {
  std::vector<std::string> shown;
  Application->SetExceptionShower([&](const std::string& m) { shown.push_back(m); });
  auto handle = [](auto&& raise) {
    try {
      raise();
    } catch (...) {
      Application->HandleException(nullptr);
    }
  };
  handle([] { throw EConvertError("'x' is not a valid integer value"); });
  handle([] { Abort(); });
  handle([] { throw std::runtime_error("plain"); });
  handle([] { throw 42; });
  Application->HandleException(nullptr);  // outside a catch block: nothing to show
  EXPECT_EQ(shown, (std::vector<std::string>{"'x' is not a valid integer value", "plain", "Unknown exception"}));

  Application->SetExceptionShower(nullptr);
  testing::internal::CaptureStderr();
  handle([] { throw Exception("to standard error"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
}

TEST(ApplicationTest, WakeUpHookIsCalledForMessagesQueuedForTheMainThreadOnly) {
  std::atomic<int> wakes{0};
  Application->SetWakeUpHook([&] { ++wakes; });
  HWND mainWindow = AllocateHWnd([](TMessage& m) { m.Result = 1; });
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    PostMessage(mainWindow, WM_USER, 0, 0);
    HWND own = AllocateHWnd([](TMessage&) {});
    PostMessage(own, WM_USER, 0, 0);  // for the worker itself: no wake-up
    DeallocateHWnd(own);
    sent = SendMessage(mainWindow, WM_USER, 0, 0) == 1;
  });
  while (!sent) {
    Application->ProcessMessages();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(wakes, 2);
  Application->SetWakeUpHook(nullptr);
  DeallocateHWnd(mainWindow);
}

TEST(ApplicationTest, EventPumpRunsOnTheMainThreadAndNeverInsideItself) {
  EXPECT_FALSE(Application->PumpEvents());  // no pump yet
  int runs = 0;
  bool inner = true;
  Application->SetEventPump([&] {
    ++runs;
    inner = Application->PumpEvents();
  });
  EXPECT_TRUE(Application->PumpEvents());
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(inner);
  bool onWorker = true;
  std::thread([&] { onWorker = Application->PumpEvents(); }).join();
  EXPECT_FALSE(onWorker);
  Application->ProcessMessages();
  EXPECT_EQ(runs, 2);

  // A pump that throws can run again afterwards.
  Application->SetEventPump([&] {
    ++runs;
    throw Exception("from the pump");
  });
  EXPECT_THROW((void)Application->PumpEvents(), Exception);
  EXPECT_THROW((void)Application->PumpEvents(), Exception);
  EXPECT_EQ(runs, 4);
  Application->SetEventPump(nullptr);
  EXPECT_FALSE(Application->PumpEvents());
}

}  // namespace
}  // namespace rtl
