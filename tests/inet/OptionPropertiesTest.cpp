// The option properties of the option set on the handles of a session, a connection and an HTTP
// request: numbers, texts, the cached error mask, the flag bits, and the refusals.
#include <gtest/gtest.h>

#include "inet/WinInetErrors.h"
#include "inet/WinInetOptions.h"
#include "tests/inet/HttpRequestFixture.h"
#include "tests/support/Certificates.h"

namespace inet::testing {
namespace {

using OptionPropertiesTest = HttpRequestFixture;

uint32_t ErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EWinInetApiError& e) {
    return e.ErrorCode;
  }
  return 0;
}

TEST_F(OptionPropertiesTest, ErrorMaskIsCachedAndItsBitsFlip) {
  TINETApi_Options& options = request->INETOptions();
  EXPECT_EQ(options.GetERROR_MASK(), 0u);
  options.SetERROR_MASK(0x6);
  options.Setis_error_mask_INSERT_CDROM(true);
  EXPECT_EQ(options.GetERROR_MASK(), 0x7u);
  options.Setis_error_mask_INSERT_CDROM(true);
  EXPECT_EQ(options.GetERROR_MASK(), 0x7u);
  EXPECT_TRUE(options.Getis_error_mask_NEED_MSN_SSPI_PKG());
  options.Setis_error_mask_COMBINED_SEC_CERT(false);
  EXPECT_EQ(options.GetERROR_MASK(), 0x5u);
  EXPECT_FALSE(options.Getis_error_mask_LOGIN_FAILURE_DISPLAY_ENTITY_BODY());
}

TEST_F(OptionPropertiesTest, NumbersAndTextsOnEachKindOfHandle) {
  server.Start();
  (void)Fetch(server.Url("/page?x=1"));
  TINETApi_Options& options = request->INETOptions();
  EXPECT_EQ(options.GetHANDLE_TYPE(), ihtHTTP_REQUEST);
  EXPECT_EQ(options.GetURL(), server.Url("/page?x=1"));

  options.SetCONNECT_TIMEOUT(1234);
  EXPECT_EQ(options.GetCONNECT_TIMEOUT(), 1234u);
  // Two names for each of the send and receive time-outs.
  options.SetSEND_TIMEOUT(777);
  EXPECT_EQ(options.GetCONTROL_SEND_TIMEOUT(), 777u);
  options.SetCONTROL_RECEIVE_TIMEOUT(888);
  EXPECT_EQ(options.GetRECEIVE_TIMEOUT(), 888u);
  options.SetREQUEST_PRIORITY(5);
  EXPECT_EQ(options.GetREQUEST_PRIORITY(), 5u);
  EXPECT_FALSE(options.Getis_req_ASYNC());

  session->INETOptions().SetUSER_AGENT("Agent/1");
  EXPECT_EQ(session->INETOptions().GetUSER_AGENT(), "Agent/1");
  connection->INETOptions().SetUSERNAME("someone");
  EXPECT_EQ(connection->INETOptions().GetUSERNAME(), "someone");
  EXPECT_EQ(connection->INETOptions().GetHANDLE_TYPE(), ihtCONNECT_HTTP);
  EXPECT_NO_THROW((void)options.GetEXTENDED_ERROR());
}

TEST_F(OptionPropertiesTest, OptionsTheHandleDoesNotKeepRaise) {
  server.Start();
  request->SetURL(server.Url("/page"));
  request->Open();
  EXPECT_EQ(ErrorCodeOf([&] { (void)session->INETOptions().GetREQUEST_FLAGS(); }), 12018u);
  EXPECT_EQ(ErrorCodeOf([&] { (void)session->INETOptions().Getsec_is_SECURE(); }), 12018u);
  EXPECT_EQ(ErrorCodeOf([&] { (void)request->INETOptions().GetCACHE_Expires(); }), 12009u);
  EXPECT_EQ(ErrorCodeOf([&] { request->INETOptions().SetCACHE_LastModified(1.0); }), 12009u);
  EXPECT_EQ(ErrorCodeOf([&] { (void)request->INETOptions().GetDATAFILE_NAME(); }), 12009u);
}

TEST_F(OptionPropertiesTest, SecurityFlagsOfASecureRequest) {
  const testsupport::TestPki& pki = testsupport::SharedPki();
  wininet::SetTrustedCaFile(pki.caFile);
  testsupport::HttpServer secure(pki.good);
  secure.Start();
  request->SetOption(opSecure, true);
  EXPECT_EQ(Fetch(secure.Url("/page")), "<html><body>hello</body></html>");

  TINETApi_Options& options = request->INETOptions();
  EXPECT_TRUE(options.Getsec_is_SECURE());
  EXPECT_GT(options.GetSECURITY_KEY_BITNESS(), 0u);
  EXPECT_EQ(options.Getsec_is_40BIT(), options.Getsec_is_NORMALBITNESS());
  EXPECT_EQ(options.Getsec_is_40BIT(), options.Getsec_is_STRENGTH_WEAK());
  EXPECT_EQ(options.Getsec_is_128BIT(), options.Getsec_is_STRENGTH_STRONG());
  EXPECT_EQ(options.Getsec_is_56BIT(), options.Getsec_is_STRENGTH_MEDIUM());
  EXPECT_FALSE(options.Getsec_is_IGNORE_CERT_CN_INVALID());
  EXPECT_FALSE(options.GetSECURITY_CERTIFICATE().empty());

  request->Close();
  connection->SetConnected(false);
  session->SetActive(false);
  wininet::SetTrustedCaFile("");
}

}  // namespace
}  // namespace inet::testing
