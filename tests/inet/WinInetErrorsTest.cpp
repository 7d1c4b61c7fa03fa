#include "inet/WinInetErrors.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/System.h"

namespace inet {
namespace {

// Raises for the given last error and hands back what was thrown.
template <class E>
E RaiseFor(uint32_t code) {
  rtl::SetLastError(code);
  try {
    RaiseWinInetError();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no exception of the expected class for " << code;
  return E("", 0);
}

TEST(WinInetErrorsTest, KnownCodesRaiseTheApiErrorWithTextAndCode) {
  struct Row {
    uint32_t code;
    std::string text;
  } rows[] = {
      {12001, "No more handles could be generated at this time."},
      {12002, "The request has timed out."},
      {12017, "The operation was canceled, usually because the handle on which the request was operating was closed "
              "before the operation completed."},
      {12056, "ERROR_INTERNET_SEC_CERT_REV_FAILED"},
      {12150, "The requested header could not be located."},
      {12174, "The MS-Logoff digest header has been returned from the Web site. This header specifically instructs "
              "the digest package to purge credentials for the associated realm."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EWinInetApiError e = RaiseFor<EWinInetApiError>(row.code);
    EXPECT_EQ(e.ErrorCode, row.code);
    EXPECT_EQ(e.Message, "WININET Error: " + row.text + "\r\nCode: " + std::to_string(row.code) + ".");
    EXPECT_EQ(WinInetErrorText(row.code), row.text);
  }
}

TEST(WinInetErrorsTest, CodesOutsideTheTableGiveTheUnknownText) {
  for (uint32_t code : {12035u, 12051u, 12057u, 12109u, 12175u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(WinInetErrorText(code), "Unknown API Error Occurred.");
    if (code > 12000) {
      EWinInetApiError e = RaiseFor<EWinInetApiError>(code);
      EXPECT_EQ(e.Message, "WININET Error: Unknown API Error Occurred.\r\nCode: " + std::to_string(code) + ".");
    }
  }
  EXPECT_EQ(WinInetErrorText(0), "Unknown API Error Occurred.");
}

TEST(WinInetErrorsTest, TheCertificateNameTextNamesTheMismatch) {
  EXPECT_EQ(WinInetErrorText(12038).rfind("SSL certificate common name (host name field) is incorrect", 0), 0u);
}

TEST(WinInetErrorsTest, SmallCodesRaiseTheOperatingSystemError) {
  rtl::EOSError zero = RaiseFor<rtl::EOSError>(0);
  EXPECT_EQ(zero.Message, "A call to an OS function failed");
  EXPECT_EQ(zero.ErrorCode, 0u);

  for (uint32_t code : {122u, 12000u}) {
    SCOPED_TRACE(code);
    rtl::SetLastError(code);
    try {
      RaiseWinInetError();
      ADD_FAILURE() << "nothing raised";
    } catch (const EWinInetApiError&) {
      ADD_FAILURE() << "raised the WinInet error";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(e.ErrorCode, code);
      EXPECT_EQ(e.Message.rfind("System Error.  Code: " + std::to_string(code) + ".\r\n", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace inet
