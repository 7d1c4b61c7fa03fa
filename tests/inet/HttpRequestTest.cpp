// The HTTP request against the local servers: the body into a stream with its progress and
// loaded event, redirects and their cancel, failures with their texts, and what goes on the
// wire.
#include <gtest/gtest.h>

#include "inet/HttpRequest.h"
#include "inet/WinInetErrors.h"
#include "platform/wininet/CookieJar.h"
#include "platform/wininet/WinInet.h"
#include "tests/inet/HttpRequestFixture.h"
#include "tests/support/Certificates.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpServer.h"
#include "tests/support/ScriptedServer.h"

namespace inet::testing {
namespace {

using HttpRequestTest = HttpRequestFixture;

std::string ScriptedUrl(const testsupport::ScriptedServer& server, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The process-wide cookie jar is emptied when the object is made and when it goes, so that no
// other test meets the cookies of this one.
struct TClearCookieJar {
  TClearCookieJar() { wininet::detail::ClearCookieJar(); }
  ~TClearCookieJar() { wininet::detail::ClearCookieJar(); }
};

// The test CA is trusted while the object lives.
struct TTrustTestCa {
  TTrustTestCa() { wininet::SetTrustedCaFile(testsupport::SharedPki().caFile); }
  ~TTrustTestCa() { wininet::SetTrustedCaFile(""); }
};

TEST_F(HttpRequestTest, BodyArrivesInChunksWithProgressAndLoaded) {
  server.Start();
  int loaded = 0;
  int64_t position = -1;
  request->SetOnLoaded([&](TObject* sender, HINTERNET hInet, rtl::TStream* stream) {
    ++loaded;
    EXPECT_EQ(sender, request.get());
    EXPECT_EQ(hInet, request->GetHandle());
    position = stream->Position();
  });
  EXPECT_EQ(Fetch(server.Url("/large?size=10000")), testsupport::PatternBody(10000));
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(position, 10000);

  const std::vector<ProgressRecord> reports = Reports(DownloadProgressStatus);
  // The first report before the first chunk, one per chunk of at most 4096 bytes, the last one.
  ASSERT_GE(reports.size(), 5u);
  EXPECT_EQ(reports.front().Progress, 0u);
  uint32_t last = 0;
  for (const ProgressRecord& r : reports) {
    EXPECT_EQ(r.StatusText, "Downloading content");
    EXPECT_EQ(r.ProgressMax, 10000u);
    EXPECT_GE(r.Progress, last);
    last = r.Progress;
  }
  EXPECT_EQ(reports.back().Progress, 10000u);
}

TEST_F(HttpRequestTest, UnknownLengthAndEmptyBodyProgress) {
  server.Routes().Get("/empty",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  server.Start();

  EXPECT_FALSE(Fetch(server.Url("/chunked")).empty());
  std::vector<ProgressRecord> reports = Reports(DownloadProgressStatus);
  ASSERT_FALSE(reports.empty());
  for (const ProgressRecord& r : reports) EXPECT_EQ(r.ProgressMax, 48160u);
  EXPECT_EQ(reports.back().Progress, 48160u);

  progress_.clear();
  int64_t size = -1;
  request->SetOnLoaded([&](TObject*, HINTERNET, rtl::TStream* stream) { size = stream->Size(); });
  EXPECT_EQ(Fetch(server.Url("/empty")), "");
  EXPECT_EQ(size, 0);
  reports = Reports(DownloadProgressStatus);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Progress, 0u);
  EXPECT_EQ(reports[0].ProgressMax, 0u);
}

TEST_F(HttpRequestTest, RedirectRewritesTheUrlAndIsOfferedToTheHandler) {
  server.Start();
  std::vector<std::pair<std::string, std::string>> redirects;
  request->SetOnRedirect([&](TObject*, HINTERNET, const std::string& oldURL, const std::string& newURL, bool&) {
    EXPECT_TRUE(connection->GetRedirecting());
    redirects.emplace_back(oldURL, newURL);
  });
  EXPECT_EQ(Fetch(server.Url("/redirect/302?to=/page")), "<html><body>hello</body></html>");
  ASSERT_EQ(redirects.size(), 1u);
  EXPECT_EQ(redirects[0].first, server.Url("/redirect/302?to=/page"));
  EXPECT_EQ(redirects[0].second, server.Url("/page"));
  EXPECT_EQ(request->GetObjectName(), "/page");
  EXPECT_EQ(request->GetExtraInfo(), "");
  EXPECT_FALSE(connection->GetRedirecting());
  EXPECT_TRUE(Reports(wininet::INTERNET_STATUS_REDIRECT).empty());
}

// After a redirect to another host, port or scheme, the next request on the connection goes to
// the server its URL names, with that server's Host header and its cookies, in both cookie
// modes.
TEST_F(HttpRequestTest, TheRequestAfterARedirectToAnotherServerGoesThere) {
  TTrustTestCa trust;
  testsupport::HttpServer other;
  testsupport::HttpServer secure(testsupport::SharedPki().good);
  server.Start();
  other.Start();
  secure.Start();
  const std::string otherPort = std::to_string(other.Port());
  const std::string securePort = std::to_string(secure.Port());
  struct Row {
    std::string name, origin, host;
  } rows[] = {
      {"another host", "http://localhost:" + otherPort, "localhost:" + otherPort},
      {"another port", "http://127.0.0.1:" + otherPort, "127.0.0.1:" + otherPort},
      {"another scheme", "https://127.0.0.1:" + securePort, "127.0.0.1:" + securePort},
  };
  int echoes = 0;
  TClearCookieJar clearJar;
  for (THTTPCookieHandlingTypes mode : {chAPI, chNative}) {
    request->SetopCookieHandling(mode);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name + (mode == chAPI ? ", chAPI" : ", chNative"));
      // The rows share host names: each starts without cookies, so that its own arrive.
      wininet::detail::ClearCookieJar();
      connection->Cookies()->Clear();
      EXPECT_EQ(Fetch(server.Url("/redirect/302?to=" + row.origin + "/cookies")), "cookies");
      const std::string echo = Fetch(row.origin + "/echo");
      ++echoes;
      EXPECT_TRUE(Contains(echo, "\nHost: " + row.host + "\n")) << echo;
      EXPECT_TRUE(Contains(echo, "\nCookie: a=1; b=2\n")) << echo;
      EXPECT_EQ(request->GetURL(), row.origin + "/echo");
    }
  }
  EXPECT_EQ(server.Hits("/echo"), 0);
  EXPECT_EQ(other.Hits("/echo") + secure.Hits("/echo"), echoes);
  // Nothing kept alive may hold the other servers when they go.
  request->Close();
  connection->SetConnected(false);
  session->SetActive(false);
}

// The handle a request opens after its connection reconnected still reports to the request:
// its connection phases, and its redirects, which move the URL on.
TEST_F(HttpRequestTest, AfterAReconnectTheRequestStillGetsItsReports) {
  testsupport::HttpServer other;
  server.Start();
  other.Start();
  bool cancel = true;
  std::vector<std::string> redirects;
  request->SetOnRedirect([&](TObject*, HINTERNET, const std::string&, const std::string& newURL, bool& c) {
    redirects.push_back(newURL);
    c = cancel;
  });
  // The cancelled redirect leaves the URL on the other server, the handle on the first.
  EXPECT_THROW((void)Fetch(server.Url("/redirect/302?to=" + other.Url("/chain/1"))), EWinInetApiError);
  ASSERT_TRUE(connection->NeedsReconnect());
  cancel = false;
  redirects.clear();
  progress_.clear();
  request->Open();
  EXPECT_FALSE(connection->NeedsReconnect());
  rtl::TStringStream stream;
  request->Execute(&stream);
  EXPECT_EQ(stream.DataString(), "end of chain");
  EXPECT_EQ(redirects, std::vector<std::string>{other.Url("/chain/0")});
  EXPECT_EQ(request->GetURL(), other.Url("/chain/0"));
  for (DWORD status : {wininet::INTERNET_STATUS_SENDING_REQUEST, wininet::INTERNET_STATUS_REQUEST_SENT,
                       wininet::INTERNET_STATUS_RECEIVING_RESPONSE, wininet::INTERNET_STATUS_RESPONSE_RECEIVED}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(Reports(status).size(), 2u);  // the redirect and the page
  }
  EXPECT_EQ(server.Hits("/chain/1"), 0);
  request->Close();
  connection->SetConnected(false);
  session->SetActive(false);
}

TEST_F(HttpRequestTest, HttpsGoesOverTlsWhateverOpSecureSays) {
  TTrustTestCa trust;
  testsupport::HttpServer secure(testsupport::SharedPki().good);
  secure.Start();
  EXPECT_EQ(Fetch(secure.Url("/page")), "<html><body>hello</body></html>");
  EXPECT_TRUE(request->INETOptions().Getsec_is_SECURE());
  EXPECT_FALSE(request->GetOption(opSecure));
  EXPECT_EQ(request->GetOpenFlagsField() & wininet::INTERNET_FLAG_SECURE, 0u);

  // For an http URL, opSecure still decides.
  const std::string plainUrl = "http://127.0.0.1:" + std::to_string(secure.Port()) + "/page";
  request->SetOption(opSecure, true);
  EXPECT_EQ(Fetch(plainUrl), "<html><body>hello</body></html>");
  request->SetOption(opSecure, false);
  EXPECT_THROW((void)Fetch(plainUrl), EWinInetApiError);
  request->Close();
  connection->SetConnected(false);
  session->SetActive(false);
}

// A URL with other credentials for the same server reconnects with them; a password that
// differs only in letter case is another password.
TEST_F(HttpRequestTest, TheCredentialsOfEachURLReachTheServer) {
  server.Start();
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(Fetch("http://user:secret@" + host + "/auth"), "welcome");
  EXPECT_EQ(Fetch("http://user:SECRET@" + host + "/auth"), "who are you");
  EXPECT_EQ(Fetch("http://user:secret@" + host + "/auth"), "welcome");
}

TEST_F(HttpRequestTest, CancelledRedirectClosesTheRequest) {
  server.Start();
  request->SetOnRedirect(
      [](TObject*, HINTERNET, const std::string&, const std::string&, bool& cancel) { cancel = true; });
  try {
    (void)Fetch(server.Url("/redirect/302?to=/page"));
    FAIL() << "the cancelled transfer completed";
  } catch (const EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, 12017u);
  }
  EXPECT_FALSE(request->GetActive());
  EXPECT_FALSE(connection->GetRedirecting());
  EXPECT_EQ(server.Hits("/page"), 0);
}

TEST_F(HttpRequestTest, RedirectToAnotherSchemeIsRefusedBeforeTheHandler) {
  server.Start();
  bool offered = false;
  request->SetOnRedirect([&](TObject*, HINTERNET, const std::string&, const std::string&, bool&) { offered = true; });
  EXPECT_THROW((void)Fetch(server.Url("/redirect/302?to=ftp://127.0.0.1/file")), EWinInetApiError);
  EXPECT_FALSE(offered);
  EXPECT_EQ(request->GetScheme(), isHTTP);
  EXPECT_EQ(request->GetServer(), "127.0.0.1");
  EXPECT_EQ(request->GetObjectName(), "/redirect/302");
}

TEST_F(HttpRequestTest, FailuresRaiseWithTheirTexts) {
  try {
    (void)Fetch("http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/page");
    FAIL() << "nothing listens there";
  } catch (const EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, 12029u);
    EXPECT_EQ(e.Message, "WININET Error: The attempt to connect to the server failed.\r\nCode: 12029.");
  }

  TInternetHTTPRequest alone(nullptr);
  try {
    alone.Open();
    FAIL() << "opened without a connection";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "Internet Connection Property is not set");
  }
  EXPECT_FALSE(alone.GetActive());

  try {
    request->SetScheme(isFTP);
    FAIL() << "ftp accepted";
  } catch (const EInvalidScheme& e) {
    EXPECT_EQ(e.Message, "Requested Scheme is invalid in this context.Valid schemes are [http: , https:]");
  }
  EXPECT_EQ(connection->GetScheme(), isHTTP);
}

TEST_F(HttpRequestTest, TruncatedBodyRaisesAndKeepsWhatArrived) {
  testsupport::ScriptedServer server({testsupport::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")});
  bool loaded = false;
  request->SetOnLoaded([&](TObject*, HINTERNET, rtl::TStream*) { loaded = true; });
  request->SetURL(ScriptedUrl(server, "/cut"));
  request->Open();
  rtl::TStringStream stream;
  try {
    request->Execute(&stream);
    FAIL() << "a body cut short counted as complete";
  } catch (const EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, 12030u);
  }
  EXPECT_EQ(stream.DataString(), "abc");
  EXPECT_FALSE(loaded);
}

TEST_F(HttpRequestTest, InterimResponseSetsTheExpectedLength) {
  testsupport::ScriptedServer server(
      {testsupport::Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")});
  EXPECT_EQ(Fetch(ScriptedUrl(server, "/interim")), "hello");
  const std::vector<ProgressRecord> interim = Reports(wininet::INTERNET_STATUS_INTERMEDIATE_RESPONSE);
  ASSERT_EQ(interim.size(), 1u);
  EXPECT_EQ(interim[0].StatusText, "Response Received. (100)");
  // The interim response has no length; the next transfer starts from the default maximum.
  EXPECT_EQ(request->GetExpectedLength(), 48160u);
  EXPECT_EQ(Reports(DownloadProgressStatus).back().ProgressMax, 5u);
}

TEST_F(HttpRequestTest, MethodVersionReferrerAndAcceptTypesOnTheWire) {
  struct Row {
    TInternetHttpMethods method;
    uint32_t major, minor;
    std::string requestLine;
  };
  const Row rows[] = {
      {hmGET, 1, 1, "GET /x?q=1 HTTP/1.1\r\n"},
      {hmHEAD, 1, 0, "HEAD /x?q=1 HTTP/1.0\r\n"},
      {hmPUT, 1, 1, "PUT /x?q=1 HTTP/1.1\r\n"},
      {hmDELETE, 1, 1, "DELETE /x?q=1 HTTP/1.1\r\n"},
  };
  rtl::TStringList types;
  types.Add("text/html");
  types.Add("*/*");
  request->SetAcceptTypes(&types);
  request->SetReferrer("http://127.0.0.1/from");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requestLine);
    testsupport::ScriptedServer server(
        {testsupport::Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")});
    request->SetMethod(row.method);
    request->SetVersion(row.major, row.minor);
    (void)Fetch(ScriptedUrl(server, "/x?q=1"));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string wire = server.Requests()[0];
    EXPECT_EQ(wire.rfind(row.requestLine, 0), 0u) << wire;
    EXPECT_NE(wire.find("\r\nReferer: http://127.0.0.1/from\r\n"), std::string::npos) << wire;
    EXPECT_NE(wire.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << wire;
    request->Close();
    connection->SetConnected(false);
  }
}

TEST_F(HttpRequestTest, EmptyAcceptTypesSendTextAny) {
  testsupport::ScriptedServer server({testsupport::Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
  rtl::TStringList none;
  request->SetAcceptTypes(&none);
  (void)Fetch(ScriptedUrl(server, "/"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].find("\r\nAccept: text/*\r\n"), std::string::npos);
  EXPECT_EQ(request->GetAcceptTypes()->GetText(), "text/*\r\n");
}

TEST_F(HttpRequestTest, OpenReplacesAnEarlierHandleAndCloseForgetsIt) {
  server.Start();
  request->SetURL(server.Url("/page"));
  request->Open();
  const HINTERNET first = request->GetHandle();
  request->Open();
  EXPECT_NE(request->GetHandle(), first);
  // The earlier handle was closed: WinInet no longer knows it.
  EXPECT_FALSE(wininet::InternetCloseHandle(first));
  request->Close();
  EXPECT_FALSE(request->GetActive());
  request->Close();
}

TEST_F(HttpRequestTest, PostedBodyGoesWithItsContentTypeAndIsFreed) {
  server.Start();
  const std::string form = "a=1&b=2";
  auto data = std::make_unique<char[]>(form.size());
  std::copy(form.begin(), form.end(), data.get());
  request->SetPostData(std::move(data), uint32_t(form.size()));
  request->PostEnctype = "application/x-www-form-urlencoded";
  request->SetMethod(hmPOST);
  const std::string echo = Fetch(server.Url("/echo"));
  EXPECT_EQ(echo.rfind("POST /echo\n", 0), 0u) << echo;
  EXPECT_NE(echo.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos) << echo;
  EXPECT_EQ(echo.substr(echo.size() - form.size()), form);
  EXPECT_EQ(request->GetPostData(), nullptr);
  EXPECT_EQ(request->GetPostDataSize(), 0u);
}

TEST_F(HttpRequestTest, PostedBodyWithoutPostEnctypeGoesWithoutContentType) {
  server.Start();
  const std::string form = "plain body";
  auto data = std::make_unique<char[]>(form.size());
  std::copy(form.begin(), form.end(), data.get());
  request->SetPostData(std::move(data), uint32_t(form.size()));
  request->SetMethod(hmPOST);
  const std::string echo = Fetch(server.Url("/echo"));
  EXPECT_EQ(echo.rfind("POST /echo\n", 0), 0u) << echo;
  EXPECT_FALSE(Contains(echo, "Content-Type:")) << echo;
  EXPECT_EQ(echo.substr(echo.size() - form.size()), form);
}

TEST_F(HttpRequestTest, TargetStreamIsTheCallersOnlyWhileExecuteRuns) {
  server.Start();
  rtl::TStream* during = nullptr;
  request->SetOnLoaded([&](TObject*, HINTERNET, rtl::TStream*) { during = request->GetTargetStream(); });
  request->SetURL(server.Url("/page"));
  request->Open();
  rtl::TStringStream stream;
  request->Execute(&stream);
  EXPECT_EQ(during, &stream);
  EXPECT_EQ(request->GetTargetStream(), nullptr);

  testsupport::ScriptedServer cut({testsupport::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")});
  request->SetURL(ScriptedUrl(cut, "/cut"));
  request->Open();
  rtl::TStringStream partial;
  EXPECT_THROW(request->Execute(&partial), EWinInetApiError);
  EXPECT_EQ(request->GetTargetStream(), nullptr);
}

TEST_F(HttpRequestTest, AsynchronousSessionCompletesTheTransferToo) {
  server.Start();
  session->SetAsynchronous(true);
  EXPECT_EQ(Fetch(server.Url("/page")), "<html><body>hello</body></html>");
  const std::vector<ProgressRecord> complete = Reports(wininet::INTERNET_STATUS_REQUEST_COMPLETE);
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_EQ(complete[0].StatusText, "Request has been successfully completed.");
}

TEST_F(HttpRequestTest, ASecondTransferFromAHandlerIsRefused) {
  server.Start();
  int refused = 0;
  request->SetOnProgress([&](TObject*, HINTERNET, uint32_t, uint32_t, uint32_t status, const std::string&,
                             rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
    if (status != DownloadProgressStatus) return;
    rtl::TStringStream other;
    try {
      request->Execute(&other);
    } catch (const rtl::Exception&) {
      ++refused;
    }
    try {
      request->Open();
    } catch (const rtl::Exception&) {
      ++refused;
    }
  });
  EXPECT_EQ(Fetch(server.Url("/large?size=9000")), testsupport::PatternBody(9000));
  EXPECT_GT(refused, 0);
  EXPECT_EQ(refused % 2, 0);
}

TEST_F(HttpRequestTest, UserUrlPutsTheUserFolderBeforeThePath) {
  request->SetURL("http://127.0.0.1:8080/page?x=1");
  EXPECT_EQ(request->GetUserURL(), "http://127.0.0.1:8080/page?x=1");
  session->SetCurrentUser("john doe@home.net");
  EXPECT_EQ(request->GetUserURL(), "http://127.0.0.1:8080/john_doe_home_net/page?x=1");
}

}  // namespace
}  // namespace inet::testing
