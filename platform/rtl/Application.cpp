/*
 * Holds the one application object, through which events are pumped, exceptions are reported and
 * the main thread is woken when a message is queued for it. The pump, the shower and the wake-up
 * hook are functions plugged in from outside, and the code works without them. lock_ guards
 * mainThread_, shower_ and wakeUp_, while the pump is announced through an atomic flag.
 */
#include "platform/rtl/Application.h"

#include <cstdio>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MessageWindow.h"

namespace rtl {

namespace {
TApplication gApplication;
}  // namespace

TApplication* const Application = &gApplication;

TApplication::TApplication() : TComponent(nullptr), mainThread_(std::this_thread::get_id()) {}

TApplication::~TApplication() { Destroying(); }

void TApplication::Initialize() {
  std::lock_guard lock(lock_);
  mainThread_ = std::this_thread::get_id();
}

std::thread::id TApplication::MainThreadID() const {
  std::lock_guard lock(lock_);
  return mainThread_;
}

void TApplication::ProcessMessages() {
  (void)ProcessThreadMessages();
  (void)PumpEvents();
}

bool TApplication::PumpEvents() {
  if (!hasPump_.load(std::memory_order_acquire) || std::this_thread::get_id() != MainThreadID()) return false;
  // pumping_ stops a handler run by the pump from entering it again; the nested call returns
  // false.
  if (!pump_ || pumping_) return false;
  pumping_ = true;
  try {
    pump_();
  } catch (...) {
    pumping_ = false;
    throw;
  }
  pumping_ = false;
  return true;
}

void TApplication::SetEventPump(std::function<void()> pump) {
  pump_ = std::move(pump);
  // Set after pump_, so a thread that sees the flag also sees the function.
  hasPump_.store(bool(pump_), std::memory_order_release);
}

void TApplication::HandleException(TObject* sender) {
  (void)sender;
  // Works only inside a catch block; with no exception being handled it returns silently.
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const EAbort&) {
    // The silent exception shows nothing.
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  std::string message = own != nullptr ? own->Message : std::string(e.what());
  TShowExceptionProc shower;
  {
    std::lock_guard lock(lock_);
    // Copied so that the shower runs with lock_ released and may call back into this object.
    shower = shower_;
  }
  if (shower) {
    shower(message);
    return;
  }
  message.push_back('\n');
  std::fwrite(message.data(), 1, message.size(), stderr);
}

void TApplication::SetExceptionShower(TShowExceptionProc shower) {
  std::lock_guard lock(lock_);
  shower_ = std::move(shower);
}

void TApplication::SetWakeUpHook(std::function<void()> hook) {
  std::lock_guard lock(lock_);
  wakeUp_ = std::move(hook);
}

void TApplication::MessageQueued(std::thread::id thread) {
  std::function<void()> hook;
  {
    std::lock_guard lock(lock_);
    if (thread != mainThread_ || !wakeUp_) return;
    hook = wakeUp_;
  }
  hook();
}

}  // namespace rtl
