#include "inet/WinInetOptions.h"

#include <gtest/gtest.h>

#include "inet/InternetComponent.h"
#include "inet/WinInetErrors.h"

namespace inet {
namespace {

using namespace wininet;

// A component whose handle the test sets, with a session, a connection and a request handle.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = InternetOpenA("Agent/1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection_ = InternetConnectA(session_, "127.0.0.1", 1, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    const char* accept[] = {"*/*", nullptr};
    request_ = HttpOpenRequestA(connection_, "GET", "/", "HTTP/1.1", "", accept, 0, 0);
    ASSERT_TRUE(session_ && connection_ && request_);
  }
  void TearDown() override {
    InternetCloseHandle(request_);
    InternetCloseHandle(connection_);
    InternetCloseHandle(session_);
  }

  TCustomInternetComponent component_{nullptr};
  HINTERNET session_ = nullptr, connection_ = nullptr, request_ = nullptr;
};

TEST_F(OptionsTest, HandleTypePerHandleKind) {
  TINETApi_Options& options = component_.INETOptions();
  EXPECT_EQ(options.Owner(), &component_);
  EXPECT_EQ(options.GetHANDLE_TYPE(), ihtUnknown);
  struct Row {
    HINTERNET handle;
    TInternetHandleTypes type;
  } rows[] = {{session_, ihtINTERNET}, {connection_, ihtCONNECT_HTTP}, {request_, ihtHTTP_REQUEST}};
  for (const Row& row : rows) {
    component_.SetHandle(row.handle);
    EXPECT_EQ(options.GetHANDLE_TYPE(), row.type);
  }
  component_.SetHandle(nullptr);
}

TEST_F(OptionsTest, FlagsTravelAsAllBitsAndAnyNonZeroIsTrue) {
  TINETApi_Options& options = component_.INETOptions();
  component_.SetHandle(session_);
  options.SetBool(INTERNET_OPTION_BYPASS_EDITED_ENTRY, true);
  EXPECT_EQ(options.QueryDWORD(INTERNET_OPTION_BYPASS_EDITED_ENTRY), 0xFFFFFFFFu);
  options.SetBool(INTERNET_OPTION_BYPASS_EDITED_ENTRY, false);
  EXPECT_FALSE(options.QueryBool(INTERNET_OPTION_BYPASS_EDITED_ENTRY));
  options.SetDWORD(INTERNET_OPTION_CONNECT_RETRIES, 2);
  EXPECT_TRUE(options.QueryBool(INTERNET_OPTION_CONNECT_RETRIES));
  EXPECT_EQ(options.QueryDWORD(INTERNET_OPTION_CONNECT_RETRIES), 2u);
  component_.SetHandle(nullptr);
}

TEST_F(OptionsTest, TextOptionsRoundTripWithoutTheirTerminator) {
  TINETApi_Options& options = component_.INETOptions();
  component_.SetHandle(session_);
  EXPECT_EQ(options.QueryString(INTERNET_OPTION_USER_AGENT), "Agent/1");
  options.SetString(INTERNET_OPTION_USER_AGENT, "Other agent");
  EXPECT_EQ(options.QueryString(INTERNET_OPTION_USER_AGENT), "Other agent");
  options.SetString(INTERNET_OPTION_USER_AGENT, "");
  EXPECT_EQ(options.QueryString(INTERNET_OPTION_USER_AGENT), "");
  component_.SetHandle(nullptr);
}

TEST_F(OptionsTest, RefusedOptionsRaiseAndCacheNothing) {
  TINETApi_Options& options = component_.INETOptions();
  component_.SetHandle(session_);
  EXPECT_THROW((void)options.QueryDWORD(INTERNET_OPTION_REQUEST_FLAGS), EWinInetApiError);  // a request option
  try {
    options.SetDWORD(INTERNET_OPTION_HANDLE_TYPE, 1);  // query only
    ADD_FAILURE() << "set a query-only option";
  } catch (const EWinInetApiError& e) {
    EXPECT_EQ(e.ErrorCode, ERROR_INTERNET_OPTION_NOT_SETTABLE);
  }
  // The same option works once the handle is one that has it.
  component_.SetHandle(request_);
  EXPECT_NO_THROW((void)options.QueryDWORD(INTERNET_OPTION_REQUEST_FLAGS));
  component_.SetHandle(nullptr);
}

TEST_F(OptionsTest, OfflineModeOfAnOpenSession) {
  TINETApi_Options& options = component_.INETOptions();
  component_.SetHandle(session_);
  EXPECT_FALSE(options.GetOfflineMode());
  options.SetOfflineMode(true);
  EXPECT_TRUE(options.GetOfflineMode());
  component_.SetHandle(nullptr);
}

// An option set whose handle-type number is made up, to check the table lookup.
class TFixedTypeOptions : public TINETApi_Options {
 public:
  using TINETApi_Options::TINETApi_Options;
  DWORD QueryDWORD(DWORD) override { return number; }
  DWORD number = 0;
};

TEST_F(OptionsTest, HandleTypeNumbersOutsideTheTableAreUnknown) {
  component_.SetHandle(session_);
  TFixedTypeOptions options(&component_);
  options.number = 99;
  EXPECT_EQ(options.GetHANDLE_TYPE(), ihtUnknown);
  options.number = 14;
  EXPECT_EQ(options.GetHANDLE_TYPE(), ihtFILE_REQUEST);
  component_.SetHandle(nullptr);
}

}  // namespace
}  // namespace inet
