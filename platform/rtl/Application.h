// TApplication: the one application object (Application) of the program: processing the
// calling thread's waiting messages, showing an exception's message, and the wake-up hook
// through which a GUI event loop learns that messages wait for the main thread.
//
// The main thread is the thread that started the program (or the one that last called
// Initialize). ProcessMessages and HandleException may be called from any thread; the hook
// and the shower are called on the thread that queues the message or handles the exception.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/Component.h"

namespace rtl {

// Shows an exception's message to the user.
using TShowExceptionProc = std::function<void(const std::string& message)>;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  // Makes the calling thread the main thread.
  void Initialize();
  [[nodiscard]] std::thread::id MainThreadID() const;

  // Handles every message waiting for the calling thread (see MessageWindow.h); on the main
  // thread it then runs the event pump once, so that a GUI toolkit's pending events are
  // handled too (a pump that is already running is not entered again).
  void ProcessMessages();
  // The pump is called on the main thread by ProcessMessages; an empty pump removes it.
  void SetEventPump(std::function<void()> pump);
  // Runs the event pump once, without the thread's messages, for a call that waits on the
  // main thread (a synchronous transfer), so that the window repaints and takes input while
  // it waits. Returns false without running it on another thread, without a pump, or while the
  // pump already runs (a wait inside a handler that the pump called); true once it ran. An
  // exception from the pump passes on.
  bool PumpEvents();

  // Called inside a catch block: shows the caught exception's message through the shower;
  // the silent abort (EAbort) shows nothing. sender is the object that caught it, if any.
  void HandleException(TObject* sender);
  // Shows e's message; for an exception of another kind than rtl::Exception, its what().
  void ShowException(const std::exception& e);
  // Replaces the shower; an empty one restores the default, which writes the message and a
  // line break to standard error.
  void SetExceptionShower(TShowExceptionProc shower);

  // The hook is called whenever a message is queued for the main thread, from the thread
  // that queues it; it must only wake the event loop, which then calls ProcessMessages on
  // the main thread. An empty hook removes it.
  void SetWakeUpHook(std::function<void()> hook);
  // Tells the hook that a message was queued for thread; does nothing for other threads.
  void MessageQueued(std::thread::id thread);

  void Terminate() { terminated_ = true; }
  [[nodiscard]] bool Terminated() const { return terminated_; }

private:
  mutable std::mutex lock_;
  std::thread::id mainThread_;
  TShowExceptionProc shower_;
  std::function<void()> wakeUp_;
  std::function<void()> pump_;
  std::atomic<bool> hasPump_{false};  // read by waits on any thread before touching pump_
  bool pumping_ = false;
  std::atomic<bool> terminated_{false};
};

extern TApplication* const Application;

}  // namespace rtl
