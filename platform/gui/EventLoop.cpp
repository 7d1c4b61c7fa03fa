#include "platform/gui/EventLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <atomic>
#include <cstdio>

#include "platform/gui/Control.h"
#include "platform/gui/Form.h"
#include "platform/gui/QtText.h"
#include "platform/gui/Registration.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/MessageWindow.h"

namespace gui {

namespace {

// The message that lets Application->ProcessMessages reach Qt's events while a handler runs.
// It is private to the pump window.
constexpr uint32_t WM_PUMP_QT_EVENTS = rtl::WM_USER + 1;

int gDefaultArgc = 1;
char gDefaultName[] = "tessel";
char* gDefaultArgv[] = {gDefaultName, nullptr};

QApplication* gApp = nullptr;  // never freed: widgets may live until the program ends
rtl::HWND gPump = 0;
std::atomic<bool> gWakePending{false};
int gHandlerDepth = 0;
bool gPumpQueued = false;
TForm* gMainForm = nullptr;
bool gLoopRunning = false;
bool gQuitRequested = false;

// Called by any thread that queues a message for the main thread; the loop then handles it.
// Wakes that arrive while one is pending are one wake.
void WakeLoop() {
  if (gWakePending.exchange(true)) return;
  QMetaObject::invokeMethod(
      gApp,
      [] {
        gWakePending = false;
        try {
          rtl::Application->ProcessMessages();
        } catch (...) {
          rtl::Application->HandleException(nullptr);
        }
      },
      Qt::QueuedConnection);
}

// Keeps one pump message waiting in the main thread's queue for as long as a handler runs, so
// that every Application->ProcessMessages() made in it handles the message and with it Qt's
// events. The message is posted again only after those events are done: a call of
// ProcessMessages does Qt's events once, however deep handlers nest.
void QueuePump() {
  if (gHandlerDepth == 0 || gPumpQueued || gPump == 0) return;
  gPumpQueued = rtl::PostMessage(gPump, WM_PUMP_QT_EVENTS, 0, 0);
}

void PumpProc(rtl::TMessage& message) {
  if (message.Msg != WM_PUMP_QT_EVENTS) {
    message.Result = rtl::DefWindowProc(gPump, message.Msg, message.WParam, message.LParam);
    return;
  }
  gPumpQueued = false;
  if (gHandlerDepth == 0) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QueuePump();
}

using detail::HasScreen;

void ShowBox(std::string_view text, QMessageBox::Icon icon) {
  InitializeGui();
  if (!HasScreen()) {
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  QMessageBox box(icon, QCoreApplication::applicationName(), detail::ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace

void InitializeGui(int& argc, char** argv) {
  if (gApp != nullptr) return;
  if (QCoreApplication::instance() != nullptr) {
    gApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (gApp == nullptr) throw EInvalidOperation("Controls need a Qt application with widgets");
  } else {
    gApp = new QApplication(argc, argv);
  }
  // The main form's closing ends the loop, not the last window's.
  QApplication::setQuitOnLastWindowClosed(false);
  RegisterControls();
  gPump = rtl::AllocateHWnd(PumpProc);
  rtl::Application->SetWakeUpHook(WakeLoop);
}

void InitializeGui() { InitializeGui(gDefaultArgc, gDefaultArgv); }

int RunApplication(TForm& mainForm) {
  InitializeGui();
  if (gLoopRunning) throw EInvalidOperation("The message loop is already running");
  bool screen = HasScreen();
  if (screen) rtl::Application->SetExceptionShower([](const std::string& m) { ShowBox(m, QMessageBox::Critical); });
  struct TLoopState {
    bool screen;
    ~TLoopState() {
      gMainForm = nullptr;
      gLoopRunning = false;
      gQuitRequested = false;
      if (screen) rtl::Application->SetExceptionShower(nullptr);
    }
  } state{screen};
  gMainForm = &mainForm;
  gLoopRunning = true;
  gQuitRequested = false;
  mainForm.Show();
  rtl::Application->ProcessMessages();
  if (!gQuitRequested && !rtl::Application->Terminated()) QApplication::exec();
  return 0;
}

TForm* MainForm() { return gMainForm; }

void QuitLoop() {
  if (!gLoopRunning) return;
  gQuitRequested = true;
  QCoreApplication::exit(0);
}

void ShowMessage(std::string_view text) { ShowBox(text, QMessageBox::NoIcon); }

namespace detail {

THandlerScope::THandlerScope() {
  ++gHandlerDepth;
  QueuePump();
}

THandlerScope::~THandlerScope() { --gHandlerDepth; }

void DeliverEvent(rtl::TObject* sender, const std::function<void()>& handler) {
  try {
    THandlerScope scope;
    handler();
  } catch (...) {
    rtl::Application->HandleException(sender);
  }
  if (rtl::Application->Terminated()) QuitLoop();
}

bool HasScreen() {
  InitializeGui();
  QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void FormDestroyed(TForm* form) {
  if (form != gMainForm) return;
  gMainForm = nullptr;
  QuitLoop();
}

}  // namespace detail

}  // namespace gui
