// The GUI side of the application object: the Qt application, the main loop, and how events
// of controls reach their handlers.
//
// InitializeGui makes Qt's application object (once; it then lives until the program ends),
// registers the control classes for form descriptions, and plugs the loop into the
// application object's wake-up hook: a message queued for the main thread by any thread wakes
// the loop, which handles it through Application->ProcessMessages.
//
// Application->ProcessMessages() on the main thread also dispatches Qt's pending events (the
// application object's event pump), so a handler that works for a long time and calls it on
// every progress report keeps the window painted and responsive. A synchronous transfer that
// waits on the main thread for a slow server runs the same pump (Application->PumpEvents)
// between its polls of at most 20 ms, so the window also stays alive between reports.
// Other clicks can then arrive before the handler returns; their handlers run inside it, and
// code that cannot be entered twice refuses the second entry (the demo's form refuses a second
// transfer, a request handle a second send or read). A pump that runs does not run again
// inside itself.
//
// An exception that leaves a handler called by the loop goes to Application->HandleException
// and the loop goes on. RunApplication, unless Qt runs without a screen (the offscreen and
// minimal platforms), shows such messages in a message box.
// Main thread only.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/rtl/Object.h"

namespace gui {

class TForm;

// argc and argv are the program's own; Qt keeps them, so they must outlive the program's run.
void InitializeGui(int& argc, char** argv);
// With the program name "tessel" and no arguments; does nothing once Qt runs.
void InitializeGui();

// Shows mainForm and runs the loop until mainForm closes or Application->Terminate() is
// called from a handler. Returns 0. A second call while the loop runs raises EInvalidOperation.
int RunApplication(TForm& mainForm);
// The form that RunApplication runs, nullptr outside it.
[[nodiscard]] TForm* MainForm();
// Ends the running loop once control returns to it; without a running loop it does nothing.
void QuitLoop();

// Shows text in a message box with the application's name as title (in standard error when Qt
// runs without a screen).
void ShowMessage(std::string_view text);

namespace detail {

// Calls handler for an event that the loop delivers, with an escaping
// exception shown through Application->HandleException(sender), and ending the loop
// afterwards if the handler asked the application to terminate.
void DeliverEvent(rtl::TObject* sender, const std::function<void()>& handler);

// A new widget of a control, made once Qt runs.
template <class W, class... A>
[[nodiscard]] W* NewWidget(A&&... args) {
  InitializeGui();
  return new W(std::forward<A>(args)...);
}

// Whether Qt shows windows on a screen (not the offscreen or minimal platform).
[[nodiscard]] bool HasScreen();

// Called by a form that goes: it is no longer the loop's main form.
void FormDestroyed(TForm* form);

}  // namespace detail

}  // namespace gui
