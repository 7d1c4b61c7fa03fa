// The main loop: Qt's events reached from handlers through ProcessMessages, messages of other
// threads handled by the running loop, exceptions from handlers, and the main form's closing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "platform/rtl/Application.h"
#include "platform/rtl/MessageWindow.h"
#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;

// The exception shower captures this fixture, so TearDown must take it out of the global
// Application before the fixture and its shown vector are destroyed.
class EventLoopTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = guitest::ReadForm();
    // A fatal failure here leaves SetUp at once, so the lookups below never dereference a null
    // form, and gtest skips the test body.
    ASSERT_NE(form, nullptr);
    button1 = static_cast<QPushButton*>(guitest::Find<TButton>(*form, "Button1")->Widget());
    button2 = static_cast<QPushButton*>(guitest::Find<TButton>(*form, "Button2")->Widget());
    rtl::Application->SetExceptionShower([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override { rtl::Application->SetExceptionShower(nullptr); }

public:
  // These are public because the trigger lambdas reach them through a plain EventLoopTest&, and
  // protected access from the derived test class would not allow that.
  std::unique_ptr<guitest::TGuiForm> form;
  QPushButton* button1 = nullptr;
  QPushButton* button2 = nullptr;
  std::vector<std::string> shown;
};

TEST_F(EventLoopTest, ProcessMessagesInAHandlerDispatchesQtEventsAndNestedClicks) {
  struct Trigger {
    const char* name;
    std::function<void(EventLoopTest&)> click;
  };
  // The same handler is reached in two ways: through the Qt button's click, and through the
  // control's own Click() with no Qt signal at the start. Both must give the same log.
  const Trigger triggers[] = {
      {"pressed", [](EventLoopTest& t) { t.button1->click(); }},
      {"called", [](EventLoopTest& t) { guitest::Find<TButton>(*t.form, "Button1")->Click(); }},
  };
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    form->Log.clear();
    bool queuedRan = false;
    form->OnButton1 = [&] {
      QMetaObject::invokeMethod(
          qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
      // Queued calls wait until events are dispatched, so Button2's click runs inside
      // ProcessMessages while Button1's handler is still on the stack. That puts its log entry
      // between Button1's entry, written before the hook runs, and the final "queued event ran".
      QMetaObject::invokeMethod(button2, [this] { button2->click(); }, Qt::QueuedConnection);
      rtl::Application->ProcessMessages();
      form->Log.push_back(queuedRan ? "queued event ran" : "queued event waits");
    };
    trigger.click(*this);
    EXPECT_EQ(form->Log, (std::vector<std::string>{"Button1Click Button1", "Button2Click Button2", "queued event ran"}));
  }

  // Once no handler runs, nothing keeps the queue busy: the loop settles.
  for (int i = 0; i < 5 && rtl::ThreadMessagesWaiting(); ++i) QCoreApplication::processEvents();
  // The wait above stops after five passes, so a queue that keeps refilling itself fails here
  // instead of hanging the test.
  EXPECT_FALSE(rtl::ThreadMessagesWaiting());
  // Outside handlers ProcessMessages handles Qt's pending events as well.
  bool queuedRan = false;
  QMetaObject::invokeMethod(qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
  rtl::Application->ProcessMessages();
  EXPECT_TRUE(queuedRan);
}

TEST_F(EventLoopTest, ExceptionFromAHandlerIsShownAndTheFormGoesOn) {
  form->OnButton1 = [] { throw rtl::Exception("Sucessfuly failed"); };
  form->OnButton2 = [] { rtl::Abort(); };
  button1->click();
  button2->click();
  EXPECT_EQ(shown, (std::vector<std::string>{"Sucessfuly failed"}));  // the silent abort shows nothing
  // Called by the program, the click passes the exception on.
  EXPECT_THROW(guitest::Find<TButton>(*form, "Button1")->Click(), rtl::Exception);
  // With the hook cleared, Button1Click only logs, so the last entry shows that clicks still
  // arrive after the earlier throws.
  form->OnButton1 = nullptr;
  button1->click();
  EXPECT_EQ(form->Log.back(), "Button1Click Button1");
}

TEST_F(EventLoopTest, RunningLoopHandlesOtherThreadsMessagesAndEndsWhenTheMainFormCloses) {
  constexpr uint32_t kAskClose = rtl::WM_USER + 10;
  constexpr uint32_t kUserCloses = rtl::WM_USER + 11;
  std::thread::id main = std::this_thread::get_id();
  std::atomic<int> onMain{0};
  // Whatever the handler stores in m.Result comes back as SendMessage's return value in the
  // worker, which is how the 1 and 2 checked below get there.
  rtl::HWND window = rtl::AllocateHWnd([&](rtl::TMessage& m) {
    if (std::this_thread::get_id() == main) ++onMain;
    if (m.Msg == kAskClose) {
      form->CloseAnswer = caNone;  // refused: the loop goes on
      form->Close();
      m.Result = form->GetVisible() ? 1 : 0;
    } else if (m.Msg == kUserCloses) {
      form->CloseAnswer = caHide;
      form->Widget()->close();  // the window's close box
      m.Result = 2;
    }
  });
  // A broken loop ends the test instead of hanging it.
  bool timedOut = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    // Quitting makes RunApplication return, and the timedOut flag then fails the test.
    QuitLoop();
  });
  watchdog.start(20000);

  rtl::LRESULT first = 0;
  rtl::LRESULT second = 0;
  // SendMessage returns only once the loop has handled the message, so the refused close is over
  // before the second one is asked for.
  std::thread worker([&] {
    first = rtl::SendMessage(window, kAskClose, 0, 0);
    second = rtl::SendMessage(window, kUserCloses, 0, 0);
  });
  EXPECT_EQ(RunApplication(*form), 0);
  // The join comes before the window is released and before first and second are read: the worker
  // needs the window until its last send, and it writes both results without a lock.
  worker.join();
  rtl::DeallocateHWnd(window);

  EXPECT_FALSE(timedOut);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(onMain, 2);
  // One entry is from Close() and one from the widget's close(), so both ways of closing ask the
  // same handler.
  EXPECT_EQ(form->Log, (std::vector<std::string>{"FormClose", "FormClose"}));
  EXPECT_FALSE(form->GetVisible());
  EXPECT_EQ(MainForm(), nullptr);
}

TEST_F(EventLoopTest, OtherFormsHideOrStayOpenOnClosing) {
  struct Row {
    TCloseAction answer;
    bool visibleAfter;
  };
  for (Row row : {Row{caNone, true}, Row{caHide, false}, Row{caFree, false}}) {
    SCOPED_TRACE(int(row.answer));
    // The rows share one form, and a row may leave it hidden, so each starts by showing it again.
    // The log is not cleared, hence three entries at the end.
    form->Show();
    form->CloseAnswer = row.answer;
    form->Close();
    EXPECT_EQ(form->GetVisible(), row.visibleAfter);
    EXPECT_EQ(form->Widget()->isVisible(), row.visibleAfter);
  }
  EXPECT_EQ(form->Log.size(), 3u);
}

}  // namespace
