// Fixtures of the location and decoder tests: a local server with a page that has typed
// elements, a debug folder of the test's own, and a log of progress reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/dom/Document.h"
#include "inet/InternetComponent.h"
#include "tests/support/HttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace html::testing {

inline constexpr const char* kTypedPage =
    "<html><head><title>Loaded</title></head>\r\n"
    "<body><p>Hi <b>there</b></p>\r\n"
    "<a href=\"/x\">x</a><form><input type=text name=q></form>\r\n"
    "<table><tr><td>1</td></tr></table></body></html>";

// One progress report as a handler saw it.
struct TReport {
  rtl::TObject* Sender;
  uint32_t Progress;
  uint32_t Maximum;
  uint32_t Status;
  std::string Text;
};

struct TProgressLog {
  std::vector<TReport> Reports;
  [[nodiscard]] inet::TInternetOnProgressEvent Handler() {
    return [this](rtl::TObject* sender, inet::HINTERNET, uint32_t progress, uint32_t maximum, uint32_t status,
                  const std::string& text, rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
      Reports.push_back({sender, progress, maximum, status, text});
    };
  }
  [[nodiscard]] size_t Count(uint32_t status) const {
    size_t n = 0;
    for (const TReport& r : Reports) n += r.Status == status;
    return n;
  }
};

// A server with /typed (kTypedPage) and the standard routes, and a debug folder of its own.
class LoaderTest : public ::testing::Test {
protected:
  LoaderTest() {
    server_.Routes().Get("/typed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kTypedPage, "text/html");
    });
    server_.Start();
  }
  [[nodiscard]] std::string Url(const std::string& path) const { return server_.Url(path); }
  [[nodiscard]] std::string DebugFolder() const { return temp_ / "debug"; }

  testsupport::TempDir temp_;
  testsupport::ScopedEnv debugDir_{"TESSEL_DEBUG_DIR", temp_.Path().c_str()};
  testsupport::HttpServer server_;
};

}  // namespace html::testing
