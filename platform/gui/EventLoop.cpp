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

namespace gui {

namespace {

int gDefaultArgc = 1;
char gDefaultName[] = "tessel";
char* gDefaultArgv[] = {gDefaultName, nullptr};

QApplication* gApp = nullptr;  // never freed: widgets may live until the program ends
std::atomic<bool> gWakePending{false};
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

// Application->ProcessMessages() made on the main thread (a progress handler's, for one) also
// handles Qt's pending events through this pump.
void PumpQtEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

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
  rtl::Application->SetEventPump(PumpQtEvents);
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

void DeliverEvent(rtl::TObject* sender, const std::function<void()>& handler) {
  try {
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
