/*
 * Drives a document's location object against a local HTTP server and checks what the request, the
 * connection, the node tree and the progress handler show afterwards. SetHref loads the page
 * before it returns or, with AutoNavigate off, only fills in the request, which lets the tests of
 * URL parts use host names that are never contacted. The location, its request and the document
 * share one state, so a value set through one is often checked through another. Further tests make
 * a navigation fail or start a second one from inside a handler, then check that flags are reset
 * and that the document still loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LoaderFixtures.h"
#include "html/dom/Document.h"
#include "html/elements/EmbeddedElements.h"
#include "html/elements/HeadBodyElements.h"
#include "html/Location.h"
#include "inet/HttpRequest.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpServer.h"

namespace html {
namespace {

namespace fs = std::filesystem;
using testing::LoaderTest;
using testing::TProgressLog;
using testing::TReport;

// A URL on a closed port. It names the server "localhost" so that the connection, still open
// for the test server at 127.0.0.1, changes its server (and closes) rather than refusing a new
// port while open.
std::string UnreachableUrl() { return "http://localhost:" + std::to_string(testsupport::ClosedPort()) + "/typed"; }

// The document is a member of this derived class, so it is destroyed before the server and the
// debug folder of the base class, along with any connection it still holds to that server.
class LocationTest : public LoaderTest {
protected:
  TNodePtr<THTMLDocument> doc_ = CreateRoot<THTMLDocument>();
  THTMLLocation& Location() { return *doc_->GetLocation(); }
  inet::TInternetHTTPRequest& Request() { return *Location().GetHTTPRequest(); }
};

TEST_F(LocationTest, HrefDownloadsParsesAndReportsDownloadThenDocumentSteps) {
  TProgressLog log;
  doc_->SetOnProgress(log.Handler());
  // AutoNavigate is left as a new document has it, so this call downloads, parses and reports
  // before it returns, and the checks can follow directly.
  Location().SetHref(Url("/typed"));

  EXPECT_EQ(server_.Hits("/typed"), 1);
  EXPECT_EQ(doc_->GetURL(), Url("/typed"));
  EXPECT_EQ(doc_->GetFormCount(), 1);
  EXPECT_EQ(doc_->GetTableCount(), 1);
  EXPECT_EQ(doc_->Anchors->GetCount(), 1);
  ASSERT_NE(doc_->GetBody(), nullptr);
  EXPECT_STREQ(doc_->GetBody()->ClassName(), "THTMLBody");
  // The head got a base element, and the body wrote the page's URL into it.
  ASSERT_NE(doc_->GetHeader(), nullptr);
  // Without this flag the loop would pass silently on a head that has no base element.
  bool baseFound = false;
  for (THTMLDOMNode* node : *doc_->GetHeader()->ChildNodes)
    if (auto* base = dynamic_cast<THTMLBase*>(node)) {
      baseFound = true;
      EXPECT_EQ(base->GetAttribute("href"), Url("/typed"));
    }
  EXPECT_TRUE(baseFound);
  // The debug copy of the page.
  EXPECT_TRUE(fs::exists(DebugFolder()));
  EXPECT_FALSE(fs::is_empty(DebugFolder()));

  // The request's download reports, then the document's: completion first, then the phases.
  ASSERT_GT(log.Count(inet::DownloadProgressStatus), 0u);
  // At least two document reports are needed: the completion and one phase. This has to be an
  // ASSERT, because the search loop below has no bound of its own and would run past the end of
  // the reports if none matched.
  ASSERT_GT(log.Count(DocumentProgressStatus), 1u);
  size_t firstDocument = 0;
  while (log.Reports[firstDocument].Status != DocumentProgressStatus) ++firstDocument;
  const TReport& complete = log.Reports[firstDocument];
  EXPECT_EQ(complete.Text, "HTML Document downlaod complete.");
  EXPECT_EQ(complete.Progress, 100u);
  EXPECT_EQ(complete.Maximum, 100u);
  for (size_t i = 0; i < log.Reports.size(); ++i) {
    const TReport& r = log.Reports[i];
    SCOPED_TRACE(r.Text);
    if (r.Status == inet::DownloadProgressStatus) {
      // With the first document report at index n, each download report must stand below n. The
      // sender tells the two sources apart as well: the request for the download, the document for
      // its own steps. Reports with another status are passed over.
      EXPECT_LT(i, firstDocument);
      EXPECT_EQ(r.Sender, &Request());
      EXPECT_EQ(r.Text, "Downloading content");
    } else if (r.Status == DocumentProgressStatus) {
      EXPECT_EQ(r.Sender, doc_.get());
    }
  }
}

TEST_F(LocationTest, AutoNavigateOffOnlyPointsTheRequest) {
  // This has to come before SetHref, which would otherwise load the page at once.
  doc_->SetAutoNavigate(false);
  Location().SetFilename("upload.bin");
  Location().SetHref(Url("/typed?a=1"));
  EXPECT_EQ(server_.Hits("/typed"), 0);
  EXPECT_EQ(Location().GetHostname(), "127.0.0.1");
  EXPECT_EQ(Location().GetPathname(), "/typed");
  EXPECT_EQ(Location().GetSearch(), "?a=1");
  // The file name was set before the URL, so this also shows that pointing the request elsewhere
  // keeps it.
  EXPECT_EQ(Request().FileToUpload, "upload.bin");
  // Nothing was loaded: the new document's frameset is still its only child.
  EXPECT_EQ(doc_->GetChildCount(), 1);
  EXPECT_NE(doc_->GetFrameSet(), nullptr);
}

TEST_F(LocationTest, UrlPartsReadFromTheRequest) {
  doc_->SetAutoNavigate(false);
  struct Row {
    const char* url;
    const char* protocol;
    const char* host;
    const char* port;
    const char* pathname;
    const char* search;
  };
  // A missing port is filled in from the scheme, 80 or 443, and the host names the port only where
  // it differs from that default. So port 80 is left out for http in the first row but shown as
  // "secure.test:80" for https in the last.
  const Row rows[] = {
      {"http://example.test/a/b.html?x=1", "http", "example.test", "80", "/a/b.html", "?x=1"},
      {"http://example.test:8080/", "http", "example.test:8080", "8080", "/", ""},
      {"https://secure.test/p", "https", "secure.test", "443", "/p", ""},
      {"https://secure.test:80/p", "https", "secure.test:80", "80", "/p", ""},
  };
  // One location serves all rows, so a part left over from the row before would show: the third
  // row must read 443, not the 8080 of the second.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    Location().SetHref(row.url);
    EXPECT_EQ(Location().GetProtocol(), row.protocol);
    EXPECT_EQ(Location().GetHost(), row.host);
    EXPECT_EQ(Location().GetPort(), row.port);
    EXPECT_EQ(Location().GetPathname(), row.pathname);
    EXPECT_EQ(Location().GetSearch(), row.search);
    // Hash and search read the same part of the request, with its leading character kept: "?x=1"
    // in the first row for both.
    EXPECT_EQ(Location().GetHash(), row.search);
  }
}

TEST_F(LocationTest, UrlPartsWriteIntoTheRequest) {
  doc_->SetAutoNavigate(false);
  Location().SetHref("http://first.test/");
  THTMLLocation& loc = Location();

  loc.SetHost("second.test:8080");
  EXPECT_EQ(Request().GetServer(), "second.test");
  EXPECT_EQ(Request().GetPort(), 8080u);
  // The text after the colon is not a number, so the server changes while the port keeps the 8080
  // set just before.
  loc.SetHost("third.test:abc");
  EXPECT_EQ(Request().GetServer(), "third.test");
  EXPECT_EQ(Request().GetPort(), 8080u);
  // A host without a port keeps the port too, and GetHost then shows it because 8080 is not the
  // default for http.
  loc.SetHost("fourth.test");
  EXPECT_EQ(loc.GetHost(), "fourth.test:8080");
  // Each of these is ignored without an exception. "65536" is one above the highest port, and
  // "80a" would give 80 if only the leading digits were read.
  for (const char* bad : {"x", "", "-1", "65536", "80a"}) {
    SCOPED_TRACE(bad);
    loc.SetPort(bad);
    EXPECT_EQ(Request().GetPort(), 8080u);
  }
  loc.SetPort("81");
  EXPECT_EQ(Request().GetPort(), 81u);
  loc.SetHash("#top");
  EXPECT_EQ(loc.GetSearch(), "#top");
  loc.SetPathname("/dir/page");
  loc.SetHostname("fifth.test");
  // The parts set one by one come together here: port 81 is written out as it is not the default,
  // and "#top" follows the path with no separator added.
  EXPECT_EQ(loc.GetHref(), "http://fifth.test:81/dir/page#top");

  // Scheme names are matched without regard to case.
  loc.SetProtocol("HTTPS");
  EXPECT_EQ(Request().GetScheme(), inet::isHTTPS);
  loc.SetProtocol("http");
  EXPECT_EQ(Request().GetScheme(), inet::isHTTP);
  EXPECT_THROW(loc.SetProtocol("ftp"), inet::EInvalidScheme);
  EXPECT_THROW(loc.SetProtocol(""), inet::EInvalidScheme);
  // A try block instead of EXPECT_THROW, since the message has to be checked as well.
  try {
    loc.SetProtocol("gopherx");
    FAIL() << "an unknown scheme was taken";
  } catch (const inet::EInvalidScheme& e) {
    EXPECT_EQ(e.Message, "gopherx is an unknown or invalid scheme.");
  }
  // The three refused schemes left the last valid one in place.
  EXPECT_EQ(Request().GetScheme(), inet::isHTTP);
}

TEST_F(LocationTest, ReferrerIsSentOnceAndPostBufferClearedAfterEveryNavigation) {
  THTMLLocation& loc = Location();
  loc.SetReferrer("http://from.test/");
  // A referrer that was set can be read back only once a navigation has used it. The getter gives
  // "" here, the address after the first navigation, and "" again after the second, which had none
  // to send.
  EXPECT_EQ(loc.GetReferrer(), "");
  loc.SetPostBuffer("data");
  loc.SetHref(Url("/echo"));
  EXPECT_EQ(loc.GetReferrer(), "http://from.test/");
  EXPECT_EQ(loc.GetPostBuffer(), "");
  // The checks look in this answer for the request's method and referrer. It is a GET although a
  // post buffer was set.
  const std::string firstEcho = doc_->GetSourceLines().GetText();
  EXPECT_NE(firstEcho.find("GET "), std::string::npos) << firstEcho;
  EXPECT_NE(firstEcho.find("http://from.test/"), std::string::npos) << firstEcho;

  loc.Navigate();
  EXPECT_EQ(loc.GetReferrer(), "");
  EXPECT_EQ(doc_->GetSourceLines().GetText().find("http://from.test/"), std::string::npos);

  // A failing navigation clears PostBuffer too.
  loc.SetPostBuffer("data");
  // With AutoNavigate on, SetHref itself would throw, outside the EXPECT_THROW that is meant for
  // Navigate.
  doc_->SetAutoNavigate(false);
  loc.SetHref(UnreachableUrl());
  EXPECT_THROW(loc.Navigate(), inet::EWinInetApiError);
  EXPECT_EQ(loc.GetPostBuffer(), "");
  EXPECT_FALSE(loc.IsNavigating());
}

TEST_F(LocationTest, UnreachableServerRaisesTheWinInetErrorAndLeavesTheDocumentUsable) {
  const std::string url = UnreachableUrl();
  try {
    Location().SetHref(url);
    FAIL() << "the navigation did not fail";
  } catch (const inet::EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, uint32_t(wininet::ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_NE(e.Message.find("WININET Error: "), std::string::npos);
  }
  EXPECT_EQ(doc_->GetChildCount(), 1);  // nothing was loaded
  // The same location is used again, so the failed attempt must leave neither its server nor a
  // half-open state behind.
  Location().SetHref(Url("/typed"));
  EXPECT_EQ(doc_->GetFormCount(), 1);
}

TEST_F(LocationTest, DebugCopyFailureEndsTheNavigationAfterCleanUp) {
  // A file where the debug folder should be: the copy cannot be written.
  const std::string blocker = temp_ / "blocked";
  { std::ofstream(blocker) << "x"; }
  {
    // The override lives in this inner block only, because the Navigate after it must find a
    // usable debug folder again.
    testsupport::ScopedEnv env("TESSEL_DEBUG_DIR", blocker.c_str());
    EXPECT_THROW(Location().SetHref(Url("/typed")), rtl::EFCreateError);
    EXPECT_FALSE(Location().IsNavigating());
    EXPECT_FALSE(doc_->IsBusy());
    // Zero children, not the one frameset of a new document: the old tree was already emptied when
    // the copy failed. The source lines are filled but the page was not parsed, so the failure
    // falls between download and parse.
    EXPECT_EQ(doc_->GetChildCount(), 0);
    EXPECT_GT(doc_->GetSourceLines().Count(), 0);
  }
  // No new URL is needed, as the failed navigation left the request pointing at /typed.
  Location().Navigate();
  EXPECT_EQ(doc_->GetFormCount(), 1);
}

TEST_F(LocationTest, SecondNavigationFromAHandlerIsRefusedBeforeAnythingIsFreed) {
  std::vector<std::string> refusals;
  int attempts = 0;
  doc_->SetOnProgress([&](rtl::TObject*, inet::HINTERNET, uint32_t, uint32_t, uint32_t status, const std::string&,
                          rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
    // Once during the download and once during the parse.
    if ((status == inet::DownloadProgressStatus && attempts == 0) ||
        (status == DocumentProgressStatus && attempts == 1)) {
      // Counted before the calls below, so that further reports of the same status do not enter
      // this block again. The count goes from 0 to 1 during the download and from 1 to 2 during
      // the parse.
      ++attempts;
      try {
        // Each call has its own try block: one refusal must not skip the next call, and no
        // exception may leave the handler and disturb the outer navigation.
        Location().SetHref(Url("/page"));
      } catch (const rtl::Exception& e) {
        refusals.push_back(e.Message);
      }
      try {
        Location().Navigate();
      } catch (const rtl::Exception& e) {
        refusals.push_back(e.Message);
      }
      // Swapping the request would free the one that is transferring.
      try {
        Location().UseRequest(nullptr);
      } catch (const rtl::Exception& e) {
        refusals.push_back(e.Message);
      }
    }
  });
  Location().SetHref(Url("/typed"));
  EXPECT_EQ(attempts, 2);
  // Two attempts with three calls each give six refusals; a call that went through would lower the
  // number.
  ASSERT_EQ(refusals.size(), 6u);
  for (const std::string& message : refusals) EXPECT_NE(message.find("refused"), std::string::npos) << message;
  EXPECT_EQ(server_.Hits("/page"), 0);
  // The refused SetHref must not have changed the URL of the navigation that was running.
  EXPECT_EQ(doc_->GetURL(), Url("/typed"));
  EXPECT_EQ(doc_->GetFormCount(), 1);
}

// Navigating to the same host on another port, or with other credentials, moves the open
// connection there instead of being refused.
TEST_F(LocationTest, NavigatingToAnotherPortOfTheSameHostReconnects) {
  // A local of the test body, so it is destroyed before the fixture's document, whose connection
  // may still point at it. The closing calls at the end are there for this reason.
  testsupport::HttpServer other;
  other.Start();
  Location().SetHref(Url("/typed"));
  // The connection has to be open at this point, or the move to another port would not be tested.
  ASSERT_TRUE(Location().GetConnection()->GetConnected());
  const std::string host = "127.0.0.1:" + std::to_string(other.Port());
  // The first URL changes only the port, the second only the credentials, so each change is tried
  // by itself.
  for (const std::string& url : {"http://" + host + "/echo", "http://user:pw@" + host + "/echo"}) {
    SCOPED_TRACE(url);
    Location().SetHref(url);
    const std::string echo = doc_->GetSourceLines().GetText();
    EXPECT_NE(echo.find("Host: " + host + "\r\n"), std::string::npos) << echo;
  }
  // The server takes only these credentials.
  Location().SetHref("http://user:secret@" + host + "/auth");
  EXPECT_EQ(doc_->GetSourceLines().GetText(), "welcome\r\n");
  EXPECT_EQ(other.Hits("/echo"), 2);
  EXPECT_EQ(server_.Hits("/echo"), 0);
  // Nothing kept alive may hold the other server when it goes.
  Request().Close();
  Location().GetConnection()->SetConnected(false);
  Location().GetSession()->SetActive(false);
}

TEST_F(LocationTest, CookieHandlingIsKeptAndHandedToTheRequest) {
  EXPECT_EQ(doc_->GetCookieHandling(), inet::chAPI);
  doc_->SetCookieHandling(inet::chNone);
  EXPECT_EQ(doc_->GetCookieHandling(), inet::chNone);
  // The value set on the document must reach both objects below it, not just its own getter.
  EXPECT_EQ(Request().GetopCookieHandling(), inet::chNone);
  EXPECT_EQ(Location().GetConnection()->GetopCookieHandling(), inet::chNone);
}

TEST_F(LocationTest, FrameDocumentSharesTheOuterConnectionOnlyForTheSameServer) {
  // Switched off before the frames exist, because their inner documents take the setting over, as
  // checked below; the frame pages are then not fetched during the load.
  doc_->SetAutoNavigate(false);
  // Gives the outer request a server, against which the frame URLs are compared.
  Location().SetHref(Url("/"));
  doc_->LoadFromText("<frameset><frame src=\"a.html\"><frame src=\"b.html\"></frameset>", false);
  ASSERT_EQ(doc_->Frames->GetCount(), 2);
  THTMLDocument* same = static_cast<THTMLFrame*>(doc_->Frames->GetNode(0))->GetDocument();
  THTMLDocument* other = static_cast<THTMLFrame*>(doc_->Frames->GetNode(1))->GetDocument();
  ASSERT_TRUE(same && other);
  EXPECT_FALSE(same->GetAutoNavigate());

  same->GetLocation()->SetHref(Url("/a.html"));
  // The frame's request is attached to the outer connection here, while for the other server below
  // it stays on the connection of the frame's own location.
  EXPECT_EQ(same->GetLocation()->GetRequest()->GetConnection(), Location().GetConnection());
  other->GetLocation()->SetHref("http://elsewhere.test/b.html");
  EXPECT_EQ(other->GetLocation()->GetRequest()->GetConnection(), other->GetLocation()->GetConnection());
  EXPECT_NE(other->GetLocation()->GetConnection(), Location().GetConnection());

  // The frame's page is fetched through the shared connection.
  same->GetLocation()->Navigate();
  EXPECT_EQ(server_.Hits("/a.html"), 1);
  EXPECT_EQ(server_.Hits("/typed"), 0);
}

}  // namespace
}  // namespace html
