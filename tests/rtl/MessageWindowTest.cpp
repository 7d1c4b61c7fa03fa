/*
 * Exercises message windows and the threads that own them. A window belongs to the thread that
 * allocated it, and its procedure runs there: at once for a send from the same thread, otherwise
 * when the owner processes messages or waits in a send of its own. Posted messages queue until the
 * owner processes them. Tests with a second thread therefore keep the owner pumping, or hold it
 * back on purpose to see the sender block. Handlers capture test locals by reference, so windows
 * are released and threads joined before those locals go.
 */
#include "platform/rtl/MessageWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Application.h"

namespace rtl {
namespace {

// WM_USER is 1024 and 0x3000 is 12288, which gives the 13312 in the expected strings below.
constexpr uint32_t kTestMessage = WM_USER + 0x3000;

// Handles messages until done is set; the calling thread is the windows' owner.
void PumpUntil(const std::atomic<bool>& done) {
  // The flag has to be atomic because another thread sets it while this loop polls. There is no
  // timeout, so a lost message shows up as a hang.
  while (!done) {
    Application->ProcessMessages();
    std::this_thread::yield();
  }
}

// Spins until something is queued for the calling thread, but handles nothing. Tests use it to be
// sure that a send from another thread has arrived before they go on.
void WaitForMessages() {
  while (!ThreadMessagesWaiting()) std::this_thread::yield();
}

TEST(MessageWindowTest, SameThreadSendCallsAtOnceAndPostWaitsForProcessing) {
  std::vector<std::string> seen;
  HWND w = AllocateHWnd([&](TMessage& m) {
    seen.push_back(std::to_string(m.Msg) + ":" + std::to_string(m.WParam) + ":" + std::to_string(m.LParam));
    m.Result = LRESULT(m.WParam) * 2;
  });
  // The procedure's Result is what the send returns: 21 * 2 = 42.
  EXPECT_EQ(SendMessage(w, kTestMessage, 21, -1), 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"13312:21:-1"}));

  EXPECT_TRUE(PostMessage(w, kTestMessage, 1, 0));
  EXPECT_TRUE(PostMessage(w, kTestMessage, 2, 0));
  // Still just the sent message, since posting alone does not run the procedure.
  EXPECT_EQ(seen.size(), 1u);
  // The return value counts the messages handled. They run in posting order, so the last one
  // recorded carries 2.
  EXPECT_EQ(ProcessThreadMessages(), 2u);
  EXPECT_EQ(seen.back(), "13312:2:0");
  EXPECT_EQ(ProcessThreadMessages(), 0u);
  DeallocateHWnd(w);
}

TEST(MessageWindowTest, CrossThreadSendRunsOnTheOwnerThreadWhileTheSenderWaits) {
  std::thread::id handledOn;
  HWND w = AllocateHWnd([&](TMessage& m) {
    handledOn = std::this_thread::get_id();
    m.Result = 7 + LRESULT(m.WParam);
  });
  // Atomic because the main thread polls it. The plain result needs no such care: it is read after
  // join, which orders it behind the sender's write.
  std::atomic<bool> returned{false};
  LRESULT result = 0;
  std::thread sender([&] {
    result = SendMessage(w, kTestMessage, 5, 0);
    returned = true;
  });
  WaitForMessages();
  EXPECT_FALSE(returned);  // the sender blocks until the owner has handled it
  PumpUntil(returned);
  sender.join();
  // 7 from the procedure plus the WParam of 5.
  EXPECT_EQ(result, 12);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  DeallocateHWnd(w);
}

TEST(MessageWindowTest, OwnerHandlesIncomingSendsWhileBlockedInItsOwnSend) {
  // The main thread sends to a worker's window, whose procedure sends back to a main-thread
  // window: the main thread must handle that while it waits.
  std::thread::id mainId = std::this_thread::get_id();
  std::thread::id backOn;
  HWND mainWindow = AllocateHWnd([&](TMessage& m) {
    backOn = std::this_thread::get_id();
    m.Result = 100;
  });
  // Hands the handle from the worker to the main thread; 0 means that it is not allocated yet.
  std::atomic<HWND> workerWindow{0};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    HWND w = AllocateHWnd([&](TMessage& m) { m.Result = SendMessage(mainWindow, kTestMessage, 0, 0) + 1; });
    workerWindow = w;
    // The worker has to process messages for as long as the main thread may send to it. It then
    // releases the window on the thread that owns it.
    PumpUntil(stop);
    DeallocateHWnd(w);
  });
  while (workerWindow == 0) std::this_thread::yield();
  // 100 from the main window plus 1 added by the worker. If waiting senders did not serve incoming
  // sends, both threads would wait for each other here.
  EXPECT_EQ(SendMessage(workerWindow, kTestMessage, 0, 0), 101);
  EXPECT_EQ(backOn, mainId);
  stop = true;
  worker.join();
  DeallocateHWnd(mainWindow);
}

TEST(MessageWindowTest, TwoThreadsSendingToEachOtherBothComplete) {
  constexpr int kRounds = 200;
  std::atomic<HWND> windows[2] = {0, 0};
  std::latch ready(2);
  std::atomic<int> finished{0};
  std::atomic<int> handled[2] = {0, 0};
  auto run = [&](int self) {
    windows[self] = AllocateHWnd([&, self](TMessage& m) {
      ++handled[self];
      m.Result = 1;
    });
    // Neither thread may send before both handles are stored, since a send to handle 0 answers 0
    // and would leave the sum short.
    ready.arrive_and_wait();
    int ok = 0;
    // Each handled send answers 1, so 200 rounds must add up to 200, even when both threads are
    // waiting on each other.
    for (int i = 0; i < kRounds; ++i) ok += int(SendMessage(windows[1 - self], kTestMessage, 0, 0));
    EXPECT_EQ(ok, kRounds);
    // A thread that left now would take its window with it, and the other thread's remaining sends
    // would answer 0.
    ++finished;
    // Keep serving the other thread until it is done too.
    while (finished < 2) {
      ProcessThreadMessages();
      std::this_thread::yield();
    }
  };
  std::thread a(run, 0);
  std::thread b(run, 1);
  a.join();
  b.join();
  EXPECT_EQ(handled[0], kRounds);
  EXPECT_EQ(handled[1], kRounds);
  EXPECT_FALSE(IsWindow(windows[0]));  // released when their threads ended
}

TEST(MessageWindowTest, ReleasedAndUnknownWindowsAnswerAtOnceAndHandlesAreNotReused) {
  int calls = 0;
  HWND w = AllocateHWnd([&](TMessage&) { ++calls; });
  EXPECT_TRUE(IsWindow(w));
  DeallocateHWnd(w);
  DeallocateHWnd(w);  // a second release is ignored
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessage(w, kTestMessage, 0, 0), 0);
  EXPECT_EQ(SendMessage(0, kTestMessage, 0, 0), 0);
  EXPECT_FALSE(PostMessage(w, kTestMessage, 0, 0));
  LRESULT fromThread = -1;
  // The owner sits in join and processes nothing, so this ends only because a send to a released
  // window does not wait.
  std::thread([&] { fromThread = SendMessage(w, kTestMessage, 0, 0); }).join();
  EXPECT_EQ(fromThread, 0);
  EXPECT_EQ(calls, 0);

  // A stale handle must not reach a newer window, so the new handle has to differ from the
  // released one.
  HWND again = AllocateHWnd([](TMessage&) {});
  EXPECT_NE(again, w);
  DeallocateHWnd(again);
}

TEST(MessageWindowTest, ReleasingAWindowFreesItsWaitingSendersAndDropsPostedMessages) {
  int calls = 0;
  HWND w = AllocateHWnd([&](TMessage& m) {
    ++calls;
    m.Result = 5;
  });
  std::atomic<bool> returned{false};
  LRESULT result = -1;
  std::thread sender([&] {
    result = SendMessage(w, kTestMessage, 0, 0);
    returned = true;
  });
  // Once the send is known to be queued, the post joins it, and both are pending when the window
  // is released.
  WaitForMessages();
  ASSERT_TRUE(PostMessage(w, kTestMessage, 0, 0));
  EXPECT_FALSE(returned);
  DeallocateHWnd(w);
  sender.join();
  // Neither the starting -1 nor the procedure's 5: the sender was let go without its message being
  // handled.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ThreadMessagesWaiting());
  EXPECT_EQ(ProcessThreadMessages(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST(MessageWindowTest, WindowMayReleaseItselfFromItsOwnProcedure) {
  // Declared ahead of the procedure, which captures it by reference and so sees the handle
  // assigned after the lambda is made.
  HWND w = 0;
  int calls = 0;
  w = AllocateHWnd([&](TMessage& m) {
    ++calls;
    DeallocateHWnd(w);
    m.Result = 3;  // the procedure's own state is still there
  });
  // The call in progress still delivers its Result, while the next send finds the window gone.
  EXPECT_EQ(SendMessage(w, kTestMessage, 0, 0), 3);
  EXPECT_EQ(SendMessage(w, kTestMessage, 0, 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST(MessageWindowTest, ProcessingEndsEvenWhenAProcedurePostsToItself) {
  HWND w = 0;
  int calls = 0;
  w = AllocateHWnd([&](TMessage&) {
    ++calls;
    PostMessage(w, kTestMessage, 0, 0);
  });
  PostMessage(w, kTestMessage, 0, 0);
  // One pass handles what was waiting when it began. The message posted during the pass is left
  // for the next one, or the loop would not end.
  EXPECT_EQ(ProcessThreadMessages(), 1u);
  EXPECT_EQ(ProcessThreadMessages(), 1u);
  EXPECT_EQ(calls, 2);
  // The second pass left one more message queued, and releasing the window has to drop it.
  DeallocateHWnd(w);
  EXPECT_FALSE(ThreadMessagesWaiting());
}

TEST(MessageWindowTest, PostedMessagesAreBounded) {
  HWND w = AllocateHWnd([](TMessage&) {});
  // ASSERT stops at the first refusal, so a limit that is too low does not produce a flood of
  // failures.
  for (size_t i = 0; i < kMaxPostedMessages; ++i) ASSERT_TRUE(PostMessage(w, kTestMessage, 0, 0));
  EXPECT_FALSE(PostMessage(w, kTestMessage, 0, 0));
  EXPECT_EQ(ProcessThreadMessages(), kMaxPostedMessages);
  // Processing the queue makes room again.
  EXPECT_TRUE(PostMessage(w, kTestMessage, 0, 0));
  DeallocateHWnd(w);
}

TEST(MessageWindowTest, RaisingProcedureIsReportedAndAnswersZero) {
  std::vector<std::string> shown;
  Application->SetExceptionShower([&](const std::string& m) { shown.push_back(m); });
  HWND w = AllocateHWnd([](TMessage& m) {
    // Set before the throw to show that a Result from a failed procedure is discarded and the
    // sender gets 0.
    m.Result = 9;
    throw std::runtime_error("proc failed");
  });
  EXPECT_EQ(SendMessage(w, kTestMessage, 0, 0), 0);
  LRESULT fromThread = -1;
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    fromThread = SendMessage(w, kTestMessage, 0, 0);
    returned = true;
  });
  PumpUntil(returned);
  sender.join();
  EXPECT_EQ(fromThread, 0);
  // One report for the direct send and one for the send from the other thread; neither sender sees
  // the exception itself.
  EXPECT_EQ(shown, (std::vector<std::string>{"proc failed", "proc failed"}));
  // The handler refers to a local vector, so it has to be removed before the test returns.
  Application->SetExceptionShower(nullptr);
  DeallocateHWnd(w);
}

TEST(MessageWindowTest, DefaultProcedureSaysYesOnlyToTheEndOfSessionQuery) {
  // Answering 1 agrees to the end of the session, as on the platform. Other messages get 0, and no
  // real window is needed.
  EXPECT_EQ(DefWindowProc(0, WM_QUERYENDSESSION, 0, 0), 1);
  for (uint32_t msg : {WM_NULL, WM_USER, kTestMessage, 0x0016u /* end of session */})
    EXPECT_EQ(DefWindowProc(0, msg, 1, 1), 0) << msg;
}

}  // namespace
}  // namespace rtl
