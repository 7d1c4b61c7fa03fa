// Hidden message windows: a window procedure that other code reaches by window handle, on
// the thread that made the window.
//
// A window belongs to the thread that called AllocateHWnd. SendMessage from that thread calls
// the window procedure at once. From another thread it queues the message for the owner
// thread and blocks until the owner has handled it, then returns the procedure's result. The
// owner thread handles queued messages in ProcessThreadMessages (TApplication::
// ProcessMessages) and also while it is itself blocked in a SendMessage to another thread's
// window, so two threads sending to each other cannot deadlock; while blocked, a thread
// handles only sent messages, never posted ones. Sent messages are handled before posted ones,
// each kind in arrival order. A send to an unknown or released window returns 0 at once.
// DeallocateHWnd releases the window: senders still waiting for it return 0, posted messages
// for it are dropped, and a procedure call in progress finishes first. When a thread ends,
// its windows are released. Handles are never reused. A procedure that raises has its
// exception handed to Application->HandleException and the message's result is 0.
// Every function may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace rtl {

using HWND = uintptr_t;  // 0 is no window
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr uint32_t WM_USER = 0x0400;

struct TMessage {
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& message)>;

// A new hidden window whose procedure is windowProc; it belongs to the calling thread.
[[nodiscard]] HWND AllocateHWnd(TWndMethod windowProc);
// Releases the window; an unknown or released handle is ignored.
void DeallocateHWnd(HWND window);
[[nodiscard]] bool IsWindow(HWND window);

LRESULT SendMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread and returns at once; false for an unknown or
// released window, or when the thread already has kMaxPostedMessages waiting.
bool PostMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
// The answers of the system's default procedure: 1 (yes) to the query whether the session
// may end, 0 to everything else.
[[nodiscard]] LRESULT DefWindowProc(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);

// A thread's posted messages are bounded so that a flood cannot exhaust memory; the same
// bound as the system's per-thread queue.
inline constexpr size_t kMaxPostedMessages = 10000;

// Handles the messages waiting for the calling thread: the posted messages that wait when it
// is called (so a procedure that posts to itself cannot keep it running) and every sent
// message, also those that arrive meanwhile. Returns how many were handled.
size_t ProcessThreadMessages();
// Whether messages wait for the calling thread.
[[nodiscard]] bool ThreadMessagesWaiting();

}  // namespace rtl
