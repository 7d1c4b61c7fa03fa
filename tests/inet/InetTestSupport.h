// Helpers of the component tests: an environment variable set for one test, and a registry
// file in a temporary configuration folder.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/rtl/System.h"
#include "tests/support/TempDir.h"

namespace inet::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A configuration folder of its own whose registry file holds the given text.
class ScopedRegistry {
 public:
  explicit ScopedRegistry(const std::string& text) : env_("XDG_CONFIG_HOME", dir_.Path()) {
    if (!text.empty()) {
      rtl::ForceDirectories(dir_.Path() + "tessel");
      dir_.Write("tessel/registry.ini", text);
    }
  }

 private:
  testsupport::TempDir dir_;
  ScopedEnv env_;
};

inline const std::string kAgentRegistry =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n"
    "User Agent=Tessel Agent/2.0\r\n";

}  // namespace inet::testing

#include "inet/InternetConnection.h"
#include "inet/InternetRequest.h"
#include "inet/WinInetErrors.h"

namespace inet::testing {

// A request that opens and closes a plain GET handle on its connection, standing in for the
// concrete request in tests of the request base.
class TTestRequest : public TCustomInternetRequest {
 public:
  using TCustomInternetRequest::TCustomInternetRequest;
  const char* ClassName() const override { return "TTestRequest"; }
  void Open() override {
    rtl::TStringList accept;
    HINTERNET handle = INETApi().HttpOpenRequest(GetConnection()->GetHandle(), "GET", GetObjectName() + GetExtraInfo(),
                                                 "HTTP/1.1", "", &accept, 0, WindowHandle());
    if (handle == nullptr) RaiseWinInetError();
    SetHandle(handle);
  }
  void Close() override {
    (void)INETApi().CloseHandle(GetHandle());
    SetHandle(nullptr);
  }
  ~TTestRequest() override {
    Destroying();
    if (GetActive()) Close();
  }
};

// The message of the exception fn raises; "" when it raises none.
template <class F>
std::string MessageOf(F&& fn) {
  try {
    fn();
  } catch (const rtl::Exception& e) {
    return e.Message;
  }
  return std::string();
}

}  // namespace inet::testing
