// TesselDemo: the demo program. Initialises the application object, makes the main form from
// its description and runs the message loop until the form closes.
//
// Without a screen to show the window on (no X or Wayland display and no Qt platform chosen
// through QT_QPA_PLATFORM) the program says so and ends with exit code 1, instead of letting
// the toolkit abort.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "demo/TesselDemoUnit.h"
#include "platform/rtl/Application.h"

namespace {

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool CanShowWindows() { return HasEnv("QT_QPA_PLATFORM") || HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY"); }

}  // namespace

int main(int argc, char** argv) {
  if (!CanShowWindows()) {
    std::fputs(
        "TesselDemo: no display to show its window on. Run it in a desktop session, set DISPLAY "
        "(for instance under xvfb-run), or set QT_QPA_PLATFORM=offscreen to run it without a screen.\n",
        stderr);
    return 1;
  }
  rtl::Application->Initialize();
  gui::InitializeGui(argc, argv);
  std::unique_ptr<demo::TForm1> form;
  try {
    form = demo::CreateForm1();
  } catch (const std::exception& e) {
    rtl::Application->ShowException(e);
    return 1;
  }
  return gui::RunApplication(*form);
}
