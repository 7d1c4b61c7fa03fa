#include "inet/InternetConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inet/CookieStore.h"
#include "inet/InternetSession.h"
#include "inet/WinInetErrors.h"
#include "tests/inet/InetTestSupport.h"
#include "tests/support/HttpServer.h"

namespace inet {
namespace {

using testing::MessageOf;
using testing::TTestRequest;

std::string ActiveMessage(const char* label) {
  return std::string("Active Connection must be closed before changing \"") + label + "\" property!";
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    session_.SetUserAgent("Connection test");
    connection_.SetServer("127.0.0.1");
    connection_.SetPort(uint32_t(server_.Port()));
  }
  // GET path on a request of the connection; the status code.
  DWORD Fetch(const std::string& path) {
    TTestRequest request(nullptr);
    request.SetConnection(&connection_);
    request.SetObjectName(path);
    request.Open();
    EXPECT_TRUE(request.INETApi().HttpSendRequest(request.GetHandle(), nullptr, 0, nullptr, 0));
    DWORD status = 0, index = 0;
    EXPECT_TRUE(TINETApi_Intf::HttpQueryInfoDWORD(
        request.GetHandle(), wininet::HTTP_QUERY_STATUS_CODE | wininet::HTTP_QUERY_FLAG_NUMBER, status, index));
    return status;
  }

  testsupport::HttpServer server_;
  TInternetSession session_{nullptr};
  TInternetConnection connection_{nullptr};
};

TEST_F(ConnectionTest, ConnectNeedsASessionThenAServer) {
  TInternetConnection bare(nullptr);
  EXPECT_EQ(MessageOf([&] { bare.Connect(); }), "There is no Interet Session to make an Internet connection");
  bare.SetSession(&session_);
  EXPECT_EQ(MessageOf([&] { bare.SetConnected(true); }), "ServerName Required.");
  EXPECT_FALSE(bare.GetConnected());
  EXPECT_FALSE(session_.GetActive());
}

TEST_F(ConnectionTest, ConnectOpensTheSessionAndServesRequests) {
  connection_.SetSession(&session_);
  connection_.SetConnected(true);
  EXPECT_TRUE(session_.GetActive());
  EXPECT_TRUE(connection_.GetConnected());
  EXPECT_EQ(connection_.INETOptions().GetHANDLE_TYPE(), ihtCONNECT_HTTP);
  EXPECT_EQ(Fetch("/page"), 200u);
  connection_.SetConnected(false);
  EXPECT_FALSE(connection_.GetConnected());
  EXPECT_TRUE(session_.GetActive());
}

TEST_F(ConnectionTest, APortAboveSixteenBitsReachesWinInetCut) {
  connection_.SetSession(&session_);
  connection_.SetPort(0x10000u + uint32_t(server_.Port()));
  connection_.Connect();
  EXPECT_EQ(Fetch("/page"), 200u);
}

TEST_F(ConnectionTest, ServiceCodes) {
  const struct {
    TInternetConnectionTypes service;
    uint32_t code;
  } rows[] = {{ictUnknown, 3}, {ictHTTP, 3}, {ictFTP, 1}, {ictGOPHER, 2}};
  for (const auto& row : rows) {
    connection_.SetService(row.service);
    EXPECT_EQ(connection_.GetServiceCode(), row.code);
  }
  EXPECT_EQ(connection_.GetConnectFlags(), 0u);
}

TEST_F(ConnectionTest, ChangeRulesWhileConnected) {
  connection_.SetSession(&session_);
  connection_.SetUserName("user");
  connection_.SetPassword("secret");
  connection_.SetContext(5);
  connection_.Connect();
  struct Row {
    const char* label;
    std::function<void()> change;
  } refused[] = {
      {"Session", [&] { connection_.SetSession(&session_); }},
      {"Port", [&] { connection_.SetPort(1); }},
      {"ServiceType", [&] { connection_.SetService(ictFTP); }},
      {"Username", [&] { connection_.SetUserName("other"); }},
      {"Password", [&] { connection_.SetPassword("other"); }},
      {"Password", [&] { connection_.SetPassword("SECRET"); }},  // another password
      {"Context", [&] { connection_.SetContext(6); }},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(MessageOf(row.change), ActiveMessage(row.label));
  }
  EXPECT_EQ(connection_.GetPort(), uint32_t(server_.Port()));
  EXPECT_EQ(connection_.GetUserName(), "user");
  EXPECT_EQ(connection_.GetContext(), 5u);
  // Equal values, and a server or user name that differs only in letter case, are no change.
  EXPECT_EQ(MessageOf([&] {
              connection_.SetPort(uint32_t(server_.Port()));
              connection_.SetService(ictUnknown);
              connection_.SetUserName("USER");
              connection_.SetPassword("secret");
              connection_.SetServer("127.0.0.1");
            }),
            "");
  EXPECT_EQ(connection_.GetPassword(), "secret");
  EXPECT_EQ(connection_.GetUserName(), "user");
  EXPECT_TRUE(connection_.GetConnected());
}

TEST_F(ConnectionTest, ARedirectMayMoveAnOpenConnection) {
  connection_.SetSession(&session_);
  connection_.Connect();
  connection_.SetRedirecting(true);
  EXPECT_EQ(MessageOf([&] {
              connection_.SetServer("localhost");
              connection_.SetPort(81);
              connection_.SetUserName("u");
              connection_.SetPassword("p");
            }),
            "");
  EXPECT_EQ(MessageOf([&] { connection_.SetService(ictHTTP); }), ActiveMessage("ServiceType"));
  EXPECT_TRUE(connection_.GetConnected());
  EXPECT_EQ(connection_.GetServer(), "localhost");
  EXPECT_EQ(connection_.GetPort(), 81u);
  connection_.SetRedirecting(false);
}

TEST_F(ConnectionTest, ReconnectOpensAHandleForTheMovedValuesAndKeepsTheCookies) {
  testsupport::HttpServer other;
  other.Start();
  connection_.SetSession(&session_);
  connection_.Connect();
  EXPECT_FALSE(connection_.NeedsReconnect());
  connection_.Cookies()->Add()->SetName("kept");
  connection_.SetRedirecting(true);
  connection_.SetPort(uint32_t(other.Port()));
  connection_.SetRedirecting(false);
  EXPECT_TRUE(connection_.NeedsReconnect());

  const HINTERNET old = connection_.GetHandle();
  connection_.Reconnect();
  EXPECT_TRUE(connection_.GetConnected());
  EXPECT_FALSE(connection_.NeedsReconnect());
  EXPECT_FALSE(wininet::InternetCloseHandle(old));  // closed by the reconnect
  EXPECT_EQ(connection_.Cookies()->Count(), 1);
  EXPECT_EQ(Fetch("/page"), 200u);
  EXPECT_EQ(other.Hits("/page"), 1);
  EXPECT_EQ(server_.Hits("/page"), 0);

  // A disconnected connection needs no reconnect; Reconnect then just connects.
  connection_.SetConnected(false);
  EXPECT_FALSE(connection_.NeedsReconnect());
  connection_.Reconnect();
  EXPECT_TRUE(connection_.GetConnected());

  // A new handle that cannot be opened leaves the connection disconnected, with the old handle
  // closed and the cookies saved and emptied as at every disconnect.
  connection_.Cookies()->Add()->SetName("dropped");
  connection_.SetRedirecting(true);
  connection_.SetServer("bad\r\nname");
  connection_.SetRedirecting(false);
  const HINTERNET before = connection_.GetHandle();
  EXPECT_THROW(connection_.Reconnect(), rtl::EOSError);
  EXPECT_FALSE(connection_.GetConnected());
  EXPECT_FALSE(wininet::InternetCloseHandle(before));
  EXPECT_EQ(connection_.Cookies()->Count(), 0);
  // Nothing kept alive may hold the other server when it goes.
  session_.SetActive(false);
}

TEST_F(ConnectionTest, ANewServerDisconnectsAndDoesNotReconnect) {
  connection_.SetSession(&session_);
  connection_.Connect();
  connection_.SetServer("LOCALHOST");
  EXPECT_FALSE(connection_.GetConnected());
  EXPECT_EQ(connection_.GetServer(), "LOCALHOST");
  connection_.SetServer("localhost");
  EXPECT_EQ(connection_.GetServer(), "LOCALHOST");
}

TEST_F(ConnectionTest, SessionRegistration) {
  TInternetSession other(nullptr);
  auto second = std::make_unique<TInternetConnection>(nullptr);
  connection_.SetSession(&session_);
  second->SetSession(&session_);
  connection_.SetSession(&session_);  // the same session again moves it to the end
  ASSERT_EQ(session_.ConnectionCount(), 2);
  EXPECT_EQ(session_.GetConnection(0), second.get());
  EXPECT_EQ(session_.GetConnection(1), &connection_);
  connection_.SetSession(&other);
  EXPECT_EQ(session_.ConnectionCount(), 1);
  EXPECT_EQ(other.ConnectionCount(), 1);
  second.reset();  // leaves its session
  EXPECT_EQ(session_.ConnectionCount(), 0);
  connection_.SetSession(nullptr);
  EXPECT_EQ(other.ConnectionCount(), 0);
  EXPECT_EQ(connection_.GetSessionHandle(), nullptr);
}

TEST_F(ConnectionTest, DisconnectClosesTheListedRequests) {
  connection_.SetSession(&session_);
  connection_.Connect();
  TTestRequest listed(nullptr), unlisted(nullptr);
  for (TTestRequest* r : {&listed, &unlisted}) {
    r->SetConnection(&connection_);
    r->SetObjectName("/page");
    r->Open();
  }
  connection_.AddRequest(&listed);
  {
    TTestRequest gone(nullptr);
    connection_.AddRequest(&gone);
    EXPECT_EQ(connection_.GetRequestCount(), 2);
  }
  EXPECT_EQ(connection_.GetRequestCount(), 1);  // a destroyed request leaves the list
  connection_.Disconnect();
  EXPECT_FALSE(listed.GetActive());
  EXPECT_TRUE(unlisted.GetActive());
  EXPECT_FALSE(connection_.GetConnected());
  connection_.Disconnect();  // disconnected already: nothing to close
}

TEST_F(ConnectionTest, CookiesThroughWinInet) {
  const std::string url = server_.Url("/cookie-test");
  std::string text = "unchanged";
  connection_.GetCookies(url, text);
  EXPECT_EQ(text, "unchanged");

  rtl::TStringList lines;
  lines.Add("");
  lines.Add("first=1; path=/");
  lines.Add("broken");
  lines.Add("third=3; path=/");
  EXPECT_THROW(connection_.StoreCookies(url, lines), rtl::EOSError);
  connection_.GetCookies(url, text);
  EXPECT_EQ(text, "first=1");

  connection_.SetopCookieHandling(chNone);
  lines.Clear();
  lines.Add("second=2; path=/");
  connection_.StoreCookies(url, lines);
  text = "kept";
  connection_.GetCookies(url, text);
  EXPECT_EQ(text, "kept");
  connection_.SetopCookieHandling(chAPI);
  connection_.GetCookies(url, text);
  EXPECT_EQ(text, "first=1");
}

TEST(InternetConnectionTest, DestroyingWithoutASessionCompletes) {
  auto connection = std::make_unique<TInternetConnection>(nullptr);
  connection->SetServer("127.0.0.1");
  EXPECT_NO_THROW(connection.reset());
}

}  // namespace
}  // namespace inet
