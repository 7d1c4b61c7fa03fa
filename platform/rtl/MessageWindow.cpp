#include "platform/rtl/MessageWindow.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Application.h"

namespace rtl {

namespace {

struct TThreadQueue;

// A cross-thread send on its way; it lives on the blocked sender's stack.
struct TSendState {
  LRESULT Result = 0;
  bool Done = false;
  TThreadQueue* Sender = nullptr;
};

struct TQueuedMessage {
  HWND Window;
  TMessage Message;
  TSendState* Send;  // nullptr for a posted message
};

struct TThreadQueue {
  std::deque<TQueuedMessage> Sent;
  std::deque<TQueuedMessage> Posted;
  std::condition_variable Wake;  // a sent message arrived, or a send of this thread is done
};

struct TWindow {
  std::thread::id Owner;
  TWndMethod Proc;
  int Busy = 0;  // procedure calls in progress
  bool Released = false;
};

// Every window and queue, under one lock; messages are few, so one lock keeps it simple.
struct TRegistry {
  std::mutex Lock;
  std::unordered_map<HWND, std::unique_ptr<TWindow>> Windows;
  std::unordered_map<std::thread::id, std::unique_ptr<TThreadQueue>> Queues;
  HWND Next = 0x1000;
};

// Kept for the whole run: threads may still send while static objects are destroyed.
TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;
  return *registry;
}

TThreadQueue& QueueOf(TRegistry& r, std::thread::id thread) {
  auto& q = r.Queues[thread];
  if (!q) q = std::make_unique<TThreadQueue>();
  return *q;
}

void CompleteSend(TSendState* send, LRESULT result) {
  send->Result = result;
  send->Done = true;
  send->Sender->Wake.notify_all();
}

// Marks the window released and frees its waiting senders; returns the window to be freed
// outside the lock when no procedure call is in progress.
std::unique_ptr<TWindow> ReleaseLocked(TRegistry& r, HWND id) {
  auto it = r.Windows.find(id);
  if (it == r.Windows.end() || it->second->Released) return nullptr;
  TWindow& w = *it->second;
  w.Released = true;
  auto q = r.Queues.find(w.Owner);
  if (q != r.Queues.end()) {
    auto drop = [&](std::deque<TQueuedMessage>& list) {
      std::erase_if(list, [&](const TQueuedMessage& m) {
        if (m.Window != id) return false;
        if (m.Send != nullptr) CompleteSend(m.Send, 0);
        return true;
      });
    };
    drop(q->second->Sent);
    drop(q->second->Posted);
  }
  if (w.Busy > 0) return nullptr;
  std::unique_ptr<TWindow> gone = std::move(it->second);
  r.Windows.erase(it);
  return gone;
}

// Releases the windows of a thread that ends, so that nobody waits for it for ever.
void ReleaseThread() {
  TRegistry& r = Registry();
  std::vector<std::unique_ptr<TWindow>> gone;
  {
    std::lock_guard lock(r.Lock);
    std::thread::id self = std::this_thread::get_id();
    std::vector<HWND> mine;
    for (auto& [id, w] : r.Windows)
      if (w->Owner == self) mine.push_back(id);
    for (HWND id : mine) gone.push_back(ReleaseLocked(r, id));
    r.Queues.erase(self);
  }
}

struct TThreadExit {
  bool Armed = false;
  ~TThreadExit() {
    if (Armed) ReleaseThread();
  }
};
thread_local TThreadExit tThreadExit;

// Calls the window's procedure on the calling (owner) thread.
LRESULT CallProc(HWND id, TMessage message) {
  TRegistry& r = Registry();
  TWndMethod* proc = nullptr;
  {
    std::lock_guard lock(r.Lock);
    auto it = r.Windows.find(id);
    if (it == r.Windows.end() || it->second->Released) return 0;
    ++it->second->Busy;
    proc = &it->second->Proc;  // stays put while Busy > 0
  }
  try {
    (*proc)(message);
  } catch (...) {
    message.Result = 0;
    // A shower that raises must not leave the window marked busy.
    try {
      Application->HandleException(nullptr);
    } catch (...) {
    }
  }
  std::unique_ptr<TWindow> gone;
  {
    std::lock_guard lock(r.Lock);
    auto it = r.Windows.find(id);
    if (--it->second->Busy == 0 && it->second->Released) {
      gone = std::move(it->second);
      r.Windows.erase(it);
    }
  }
  return message.Result;
}

void Dispatch(const TQueuedMessage& m) {
  LRESULT result = CallProc(m.Window, m.Message);
  if (m.Send != nullptr) {
    std::lock_guard lock(Registry().Lock);
    CompleteSend(m.Send, result);
  }
}

}  // namespace

HWND AllocateHWnd(TWndMethod windowProc) {
  TRegistry& r = Registry();
  tThreadExit.Armed = true;
  std::lock_guard lock(r.Lock);
  HWND id = r.Next++;
  auto w = std::make_unique<TWindow>();
  w->Owner = std::this_thread::get_id();
  w->Proc = std::move(windowProc);
  r.Windows.emplace(id, std::move(w));
  (void)QueueOf(r, std::this_thread::get_id());
  return id;
}

void DeallocateHWnd(HWND window) {
  TRegistry& r = Registry();
  std::unique_ptr<TWindow> gone;
  {
    std::lock_guard lock(r.Lock);
    gone = ReleaseLocked(r, window);
  }
}

bool IsWindow(HWND window) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  auto it = r.Windows.find(window);
  return it != r.Windows.end() && !it->second->Released;
}

LRESULT SendMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TRegistry& r = Registry();
  TMessage message{msg, wParam, lParam, 0};
  std::unique_lock lock(r.Lock);
  auto it = r.Windows.find(window);
  if (it == r.Windows.end() || it->second->Released) return 0;
  std::thread::id owner = it->second->Owner;
  std::thread::id self = std::this_thread::get_id();
  if (owner == self) {
    lock.unlock();
    return CallProc(window, message);
  }
  tThreadExit.Armed = true;
  TThreadQueue& mine = QueueOf(r, self);
  TThreadQueue& target = QueueOf(r, owner);
  TSendState state;
  state.Sender = &mine;
  target.Sent.push_back({window, message, &state});
  target.Wake.notify_all();
  lock.unlock();
  Application->MessageQueued(owner);
  lock.lock();
  // While waiting, handle what other threads send to this thread's windows.
  while (!state.Done) {
    if (!mine.Sent.empty()) {
      TQueuedMessage m = mine.Sent.front();
      mine.Sent.pop_front();
      lock.unlock();
      Dispatch(m);
      lock.lock();
      continue;
    }
    mine.Wake.wait(lock);
  }
  return state.Result;
}

bool PostMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TRegistry& r = Registry();
  std::thread::id owner;
  {
    std::lock_guard lock(r.Lock);
    auto it = r.Windows.find(window);
    if (it == r.Windows.end() || it->second->Released) return false;
    owner = it->second->Owner;
    TThreadQueue& target = QueueOf(r, owner);
    if (target.Posted.size() >= kMaxPostedMessages) return false;
    target.Posted.push_back({window, TMessage{msg, wParam, lParam, 0}, nullptr});
  }
  Application->MessageQueued(owner);
  return true;
}

LRESULT DefWindowProc(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)wParam;
  (void)lParam;
  return msg == WM_QUERYENDSESSION ? 1 : 0;
}

size_t ProcessThreadMessages() {
  TRegistry& r = Registry();
  std::thread::id self = std::this_thread::get_id();
  size_t handled = 0;
  size_t postedLeft = 0;
  {
    std::lock_guard lock(r.Lock);
    auto q = r.Queues.find(self);
    if (q == r.Queues.end()) return 0;
    postedLeft = q->second->Posted.size();
  }
  for (;;) {
    TQueuedMessage m{};
    {
      std::lock_guard lock(r.Lock);
      auto q = r.Queues.find(self);
      if (q == r.Queues.end()) break;
      TThreadQueue& queue = *q->second;
      if (!queue.Sent.empty()) {
        m = queue.Sent.front();
        queue.Sent.pop_front();
      } else if (postedLeft > 0 && !queue.Posted.empty()) {
        m = queue.Posted.front();
        queue.Posted.pop_front();
        --postedLeft;
      } else {
        break;
      }
    }
    Dispatch(m);
    ++handled;
  }
  return handled;
}

bool ThreadMessagesWaiting() {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  auto q = r.Queues.find(std::this_thread::get_id());
  return q != r.Queues.end() && (!q->second->Sent.empty() || !q->second->Posted.empty());
}

}  // namespace rtl
