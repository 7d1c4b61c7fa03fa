// The components of one transfer (session, connection, HTTP request) against the local test
// servers, with the cookie folder in a temporary folder of the test's own and a recorder of
// the request's progress reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "inet/CookieStore.h"
#include "inet/HttpRequest.h"
#include "inet/InternetConnection.h"
#include "inet/InternetSession.h"
#include "platform/rtl/Streams.h"
#include "platform/wininet/CookieJar.h"
#include "tests/support/HttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace inet::testing {

struct ProgressRecord {
  uint32_t Progress;
  uint32_t ProgressMax;
  uint32_t StatusCode;
  std::string StatusText;
};

class HttpRequestFixture : public ::testing::Test {
protected:
  // The layer's cookie jar is process-wide: each test starts and ends with it empty, so that
  // the tests also hold when they run in one process.
  HttpRequestFixture() {
    wininet::detail::ClearCookieJar();
    connection->SetSession(session.get());
    request->SetConnection(connection.get());
    request->SetOnProgress([this](TObject*, HINTERNET, uint32_t progress, uint32_t maximum, uint32_t status,
                                  const std::string& text, rtl::TDateTime, rtl::TDateTime, long double,
                                  const std::string&) { progress_.push_back({progress, maximum, status, text}); });
  }

  // Everything is closed before the server goes, so that no kept-alive connection holds it.
  ~HttpRequestFixture() override {
    request->Close();
    try {
      connection->SetConnected(false);
    } catch (...) {
    }
    session->SetActive(false);
    wininet::detail::ClearCookieJar();
  }

  // Opens the request on Url and executes it; the body.
  std::string Fetch(const std::string& url) {
    request->SetURL(url);
    request->Open();
    rtl::TStringStream stream;
    request->Execute(&stream);
    return stream.DataString();
  }

  [[nodiscard]] std::vector<ProgressRecord> Reports(uint32_t status) const {
    std::vector<ProgressRecord> out;
    for (const ProgressRecord& r : progress_)
      if (r.StatusCode == status) out.push_back(r);
    return out;
  }

  [[nodiscard]] std::string CookieFolder() const { return cookieDir / "cookies/"; }

  testsupport::TempDir cookieDir;
  testsupport::ScopedEnv cookieDirEnv{"TESSEL_COOKIE_DIR", cookieDir.Path()};
  testsupport::HttpServer server;  // started by the tests that use it, after adding routes
  // Declared in this order so that the request goes first and the session last: a session
  // destroys the connections still registered with it.
  std::unique_ptr<TInternetSession> session = std::make_unique<TInternetSession>(nullptr);
  std::unique_ptr<TInternetConnection> connection = std::make_unique<TInternetConnection>(nullptr);
  std::unique_ptr<TInternetHTTPRequest> request = std::make_unique<TInternetHTTPRequest>(nullptr);
  std::vector<ProgressRecord> progress_;
};

}  // namespace inet::testing
