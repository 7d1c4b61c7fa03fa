#include "inet/InternetRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inet/InternetConnection.h"
#include "inet/InternetSession.h"
#include "inet/WinInetErrors.h"
#include "tests/inet/InetTestSupport.h"
#include "tests/support/HttpServer.h"

namespace inet {
namespace {

using testing::MessageOf;
using testing::TTestRequest;

class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.SetUserAgent("Request test");
    connection_.SetSession(&session_);
    request_.SetConnection(&connection_);
  }
  TInternetSession session_{nullptr};
  TInternetConnection connection_{nullptr};
  TTestRequest request_{nullptr};
};

TEST_F(RequestTest, URLSplitsIntoTheConnectionAndTheRequest) {
  request_.SetURL("http://me:p%40ss@Host.Example:8080/dir/page.html?q=%26#frag");
  EXPECT_EQ(connection_.GetScheme(), isHTTP);
  EXPECT_EQ(connection_.GetServer(), "Host.Example");
  EXPECT_EQ(connection_.GetPort(), 8080u);
  EXPECT_EQ(connection_.GetUserName(), "me");
  EXPECT_EQ(connection_.GetPassword(), "p@ss");
  EXPECT_EQ(connection_.GetService(), ictUnknown);
  EXPECT_EQ(request_.GetObjectName(), "/dir/page.html");
  EXPECT_EQ(request_.GetExtraInfo(), "?q=%26#frag");
  EXPECT_EQ(request_.GetURL(), "http://me:p%40ss@Host.Example:8080/dir/page.html?q=%26#frag");

  request_.SetURL("https://other/");
  EXPECT_EQ(request_.GetScheme(), isHTTPS);
  EXPECT_EQ(request_.GetPort(), 443u);
  EXPECT_EQ(request_.GetUserName(), "");
  EXPECT_EQ(request_.GetExtraInfo(), "");
  EXPECT_EQ(request_.GetURL(), "https://other/");
}

TEST_F(RequestTest, TheBareHttpPrefixIsIgnoredExactly) {
  request_.SetURL("http://host/keep");
  request_.SetURL("http://");
  EXPECT_EQ(request_.GetObjectName(), "/keep");
  EXPECT_EQ(request_.GetServer(), "host");
  request_.SetURL("HTTP://");  // another case is split like any text
  EXPECT_EQ(request_.GetObjectName(), "");
  EXPECT_EQ(request_.GetServer(), "");
  EXPECT_EQ(request_.GetURL(), "http://");
}

TEST_F(RequestTest, AURLThatDoesNotSplitChangesNothing) {
  request_.SetURL("http://host/keep?x");
  try {
    request_.SetURL("host/no-scheme");
    ADD_FAILURE() << "split";
  } catch (const EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, wininet::ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  }
  EXPECT_EQ(request_.GetURL(), "http://host/keep?x");
}

// A URL on the server of an open connection with another port or other credentials moves the
// connection there; the connection's own setters still refuse such changes.
TEST_F(RequestTest, AURLOnTheSameServerWithAnotherPortOrCredentialsReconnects) {
  testsupport::HttpServer first, second;
  first.Start();
  second.Start();
  request_.SetURL(first.Url("/first"));
  connection_.Connect();
  HINTERNET handle = connection_.GetHandle();
  request_.SetURL(first.Url("/first"));  // nothing changes: the connection keeps its handle
  EXPECT_EQ(connection_.GetHandle(), handle);

  const std::string host = "127.0.0.1:" + std::to_string(second.Port());
  struct Row {
    const char* url;
    bool reconnects;
  } rows[] = {
      {"http://HOST/second", true},
      {"http://user:pw@HOST/second", true},
      {"http://USER:pw@HOST/second", false},  // a user name in other letter case is the same
      {"http://user:PW@HOST/second", true},   // a password in other letter case is not
      {"http://user:PW@HOST/third?x", false},
  };
  for (const Row& row : rows) {
    std::string url = row.url;
    url.replace(url.find("HOST"), 4, host);
    SCOPED_TRACE(url);
    EXPECT_EQ(MessageOf([&] { request_.SetURL(url); }), "");
    EXPECT_TRUE(connection_.GetConnected());
    EXPECT_FALSE(connection_.NeedsReconnect());
    EXPECT_EQ(connection_.GetHandle() != handle, row.reconnects);
    handle = connection_.GetHandle();
  }
  EXPECT_EQ(connection_.GetPort(), uint32_t(second.Port()));
  EXPECT_EQ(connection_.GetPassword(), "PW");
  EXPECT_EQ(request_.GetObjectName(), "/third");
  EXPECT_EQ(MessageOf([&] { connection_.SetPort(1); }),
            "Active Connection must be closed before changing \"Port\" property!");
  EXPECT_EQ(MessageOf([&] { connection_.SetPassword("pw"); }),
            "Active Connection must be closed before changing \"Password\" property!");
}

TEST(InternetRequestTest, WithoutAConnectionOnlyThePathAndExtraInformationStay) {
  TTestRequest request(nullptr);
  request.SetURL("http://");
  request.SetURL("https://user:pw@host:99/path?query");
  EXPECT_EQ(request.GetObjectName(), "/path");
  EXPECT_EQ(request.GetExtraInfo(), "?query");
  EXPECT_EQ(request.GetScheme(), isUnknown);
  EXPECT_EQ(request.GetServer(), "");
  EXPECT_EQ(request.GetPort(), 0u);
  EXPECT_EQ(request.GetService(), ictUnknown);
  EXPECT_EQ(request.GetUserName(), "");
  EXPECT_THROW((void)request.GetURL(), EWinInetApiError);  // no scheme to build with
}

TEST_F(RequestTest, ActiveOpensAndClosesOnce) {
  testsupport::HttpServer server;
  server.Start();
  request_.SetURL(server.Url("/page"));
  connection_.Connect();
  request_.SetActive(false);
  EXPECT_FALSE(request_.GetActive());
  request_.SetActive(true);
  const HINTERNET handle = request_.GetHandle();
  ASSERT_NE(handle, nullptr);
  request_.SetActive(true);
  EXPECT_EQ(request_.GetHandle(), handle);
  request_.SetActive(false);
  EXPECT_FALSE(request_.GetActive());
}

TEST(InternetRequestTest, TheBaseClassOperationsAreAbstract) {
  TCustomInternetRequest request(nullptr);
  EXPECT_THROW(request.Open(), rtl::EAbstractError);
  EXPECT_THROW(request.Execute(nullptr), rtl::EAbstractError);
  EXPECT_THROW(request.Close(), rtl::EAbstractError);
  EXPECT_THROW(request.SetActive(true), rtl::EAbstractError);
  EXPECT_FALSE(request.GetActive());
}

TEST(InternetRequestTest, AConnectionDestroyedFirstIsForgotten) {
  TInternetSession session(nullptr);
  TTestRequest request(nullptr);
  auto* connection = new TInternetConnection(nullptr);
  connection->SetSession(&session);
  request.SetConnection(connection);
  request.SetURL("http://host/x");
  delete connection;
  EXPECT_EQ(request.GetConnection(), nullptr);
  EXPECT_EQ(request.GetServer(), "");
}

}  // namespace
}  // namespace inet
