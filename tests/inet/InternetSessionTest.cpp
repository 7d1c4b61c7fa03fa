#include "inet/InternetSession.h"

#include <gtest/gtest.h>

#include <string>

#include "inet/InternetConnection.h"
#include "inet/WinInetErrors.h"
#include "tests/inet/InetTestSupport.h"

namespace inet {
namespace {

using testing::MessageOf;
using testing::ScopedRegistry;

TEST(InternetSessionTest, AnEmptyUserAgentReadsTheRegistryAndKeepsIt) {
  TInternetSession session(nullptr);
  {
    ScopedRegistry registry(testing::kAgentRegistry);
    EXPECT_EQ(session.GetUserAgent(), "Tessel Agent/2.0");
  }
  ScopedRegistry other(
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\nUser Agent=Other\r\n");
  EXPECT_EQ(session.GetUserAgent(), "Tessel Agent/2.0");
  session.SetUserAgent("");
  EXPECT_EQ(session.GetUserAgent(), "Other");
}

TEST(InternetSessionTest, NoRegistryMeansAnEmptyAgent) {
  ScopedRegistry registry("");
  TInternetSession session(nullptr);
  EXPECT_EQ(session.GetDefaultUserAgent(), "");
  session.Open();
  EXPECT_TRUE(session.GetActive());
  EXPECT_EQ(session.INETOptions().QueryString(wininet::INTERNET_OPTION_USER_AGENT), "");
  session.Close();
}

TEST(InternetSessionTest, OpenPassesTheAgentFromTheRegistry) {
  ScopedRegistry registry(testing::kAgentRegistry);
  TInternetSession session(nullptr);
  session.SetActive(true);
  EXPECT_EQ(session.INETOptions().QueryString(wininet::INTERNET_OPTION_USER_AGENT), "Tessel Agent/2.0");
  session.SetActive(false);
}

TEST(InternetSessionTest, OpenFlags) {
  struct Row {
    bool asynchronous, offLine, fromCache;
    uint32_t flags;
  } rows[] = {{false, false, false, 0},          {true, false, false, 0x10000000},
              {false, true, true, 0x01000000},   {false, false, true, 0x01000000},
              {true, true, false, 0x11000000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    TInternetSession session(nullptr);
    session.SetAsynchronous(row.asynchronous);
    session.SetOffLine(row.offLine);
    session.SetFromCache(row.fromCache);
    EXPECT_EQ(session.GetOpenFlags(), row.flags);
  }
}

TEST(InternetSessionTest, AccessTypeCodes) {
  TInternetSession session(nullptr);
  EXPECT_EQ(session.GetAccessType(), atDirect);
  const uint32_t codes[] = {1, 0, 4, 3};
  for (uint8_t t = atDirect; t <= atProxy; ++t) {
    session.SetAccessType(TInternetAccessTypes(t));
    EXPECT_EQ(session.GetWinInetAccessType(), codes[t]);
  }
}

TEST(InternetSessionTest, OpenAndCloseAreIdempotent) {
  TInternetSession session(nullptr);
  session.SetUserAgent("Agent");
  EXPECT_EQ(session.GetServiceType(), ihtUnknown);
  session.Close();
  EXPECT_FALSE(session.GetActive());
  session.Open();
  const HINTERNET handle = session.GetHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(session.HandleInfo()->Handle, reinterpret_cast<uintptr_t>(handle));
  EXPECT_EQ(session.HandleInfo()->Owner, reinterpret_cast<uintptr_t>(&session));
  session.Open();
  EXPECT_EQ(session.GetHandle(), handle);
  EXPECT_EQ(session.GetServiceType(), ihtINTERNET);
  session.Close();
  EXPECT_FALSE(session.GetActive());
  EXPECT_EQ(session.GetServiceType(), ihtUnknown);
}

TEST(InternetSessionTest, AnOpenSessionRefusesAgentAndCacheChanges) {
  TInternetSession session(nullptr);
  session.SetUserAgent("Agent");
  session.Open();
  EXPECT_EQ(MessageOf([&] { session.SetUserAgent("Agent"); }),
            "Active Session must be closed before changing \"UserAgent\" property!");
  EXPECT_EQ(MessageOf([&] { session.SetFromCache(true); }),
            "Active Session must be closed before changing \"Form Cache\" property!");
  EXPECT_EQ(session.GetUserAgent(), "Agent");
  EXPECT_FALSE(session.GetFromCache());
  // These act from the next open only.
  EXPECT_EQ(MessageOf([&] { session.SetAsynchronous(true); }), "");
  EXPECT_EQ(MessageOf([&] { session.SetProxy("proxy:8080"); }), "");
  session.Close();
}

TEST(InternetSessionTest, OffLineFollowsTheLiveOptionWhileOpen) {
  TInternetSession session(nullptr);
  session.SetUserAgent("Agent");
  session.Open();
  session.SetOffLine(true);
  EXPECT_TRUE(session.INETOptions().GetOfflineMode());
  session.INETOptions().SetOfflineMode(false);
  EXPECT_FALSE(session.GetOffLine());
  session.SetDesigning(true);
  session.SetOffLine(true);
  EXPECT_FALSE(session.INETOptions().GetOfflineMode());
  EXPECT_TRUE(session.GetOffLine());
  session.Close();
}

TEST(InternetSessionTest, AFailedOpenLeavesTheSessionClosed) {
  // A proxy access without a proxy reaches InternetOpen with no proxy text at all, which it refuses.
  TInternetSession session(nullptr);
  session.SetUserAgent("Agent");
  session.SetAccessType(atProxy);
  try {
    session.Open();
    ADD_FAILURE() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, wininet::ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(session.GetActive());
  session.SetProxy("127.0.0.1:3128");
  rtl::TStringList bypass;
  bypass.Add("localhost");
  bypass.Add("<local>");
  session.SetProxyByPassList(&bypass);
  EXPECT_EQ(session.GetProxyByPassList()->GetText(), "localhost\r\n<local>\r\n");
  session.Open();
  EXPECT_TRUE(session.GetActive());
  session.Close();
}

TEST(InternetSessionTest, DestroyingTheSessionDestroysItsConnectionsFirstRegisteredFirst) {
  std::vector<std::string> order;
  class TLoggedConnection : public TInternetConnection {
   public:
    TLoggedConnection(std::vector<std::string>& log, std::string name) : TInternetConnection(nullptr), log_(log), name_(std::move(name)) {}
    ~TLoggedConnection() override { log_.push_back(name_); }
   private:
    std::vector<std::string>& log_;
    std::string name_;
  };
  rtl::TComponent owner(nullptr);
  auto session = std::make_unique<TInternetSession>(nullptr);
  session->SetUserAgent("Agent");
  auto* first = new TLoggedConnection(order, "first");
  auto* second = new TLoggedConnection(order, "second");
  owner.InsertComponent(second);  // owned by another component: destroyed all the same
  first->SetSession(session.get());
  second->SetSession(session.get());
  EXPECT_EQ(session->ConnectionCount(), 2);
  session->Open();
  const HINTERNET handle = session->GetHandle();
  session.reset();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_FALSE(wininet::InternetCloseHandle(handle));  // closed with the session
}

}  // namespace
}  // namespace inet
