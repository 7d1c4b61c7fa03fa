// TLS against the local HTTPS server with certificates made at test time: the trusted test
// CA, and each ignore flag relaxing only its own check.
#include "tests/support/Certificates.h"
#include "tests/support/HttpServer.h"
#include "tests/wininet/WinInetFixture.h"

namespace wininet::testing {
namespace {

class TlsTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the suite's first test. The CA file is set without a session
  // handle, so it has to be in place before a Client makes its first TLS connection.
  static void SetUpTestSuite() { SetTrustedCaFile(testsupport::SharedPki().caFile); }
  static void TearDownTestSuite() { SetTrustedCaFile(""); }
};

TEST_F(TlsTest, EachCertificateFaultAndTheFlagsThatRelaxIt) {
  // The rows point into this shared object, so it has to outlive them.
  const testsupport::TestPki& pki = testsupport::SharedPki();
  constexpr DWORD kCn = INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
  constexpr DWORD kDate = INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
  // The name and date faults are tried with no flag, with their own flag and with the other one,
  // so a flag that switched off too much would show. For an unknown issuer even both flags
  // together do not help: ERROR_INTERNET_INVALID_CA stays.
  struct Row {
    const char* name;
    const testsupport::CertificateFiles* cert;
    DWORD flags;
    DWORD error;  // 0: the page arrives
  } rows[] = {
      {"trusted", &pki.good, 0, 0},
      {"wrong host", &pki.wrongHost, 0, ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"wrong host, name check off", &pki.wrongHost, kCn, 0},
      {"wrong host, dates relaxed only", &pki.wrongHost, kDate, ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"expired", &pki.expired, 0, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"expired, dates relaxed", &pki.expired, kDate, 0},
      {"expired, name check off only", &pki.expired, kCn, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"unknown issuer", &pki.untrusted, 0, ERROR_INTERNET_INVALID_CA},
      {"unknown issuer, both relaxed", &pki.untrusted, kCn | kDate, ERROR_INTERNET_INVALID_CA},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The certificate is fixed when the server is built, so each row needs its own server and
    // connection.
    testsupport::HttpServer server(*row.cert);
    server.Start();
    Client c(server.Port());
    ASSERT_TRUE(c.Open("/page", INTERNET_FLAG_SECURE | row.flags));
    const BOOL ok = HttpSendRequestA(c.request, nullptr, 0, nullptr, 0);
    if (row.error == 0) {
      ASSERT_TRUE(ok) << GetLastError();
      EXPECT_EQ(ReadAll(c.request).body.size(), 31u);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
}

TEST_F(TlsTest, SecureRequestDetailsAndPausedBodyInFourKilobyteSteps) {
  testsupport::HttpServer server(testsupport::SharedPki().good);
  server.Start();
  Client c(server.Port());
  ASSERT_TRUE(c.Open("/large?size=1000000", INTERNET_FLAG_SECURE));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0)) << GetLastError();
  // 1000000 bytes in steps of 4096 are 244 full steps and 576 bytes more. Comparing inside
  // EXPECT_TRUE keeps a mismatch from printing both bodies.
  EXPECT_TRUE(ReadAll(c.request, 4096).body == testsupport::PatternBody(1000000));

  DWORD flags = 0, length = sizeof flags;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &length));
  EXPECT_TRUE(flags & SECURITY_FLAG_SECURE);
  EXPECT_TRUE(flags & SECURITY_FLAG_STRENGTH_STRONG);
  DWORD bits = 0;
  // The query overwrites length with the size it returned, so it is set anew for each option.
  length = sizeof bits;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_SECURITY_KEY_BITNESS, &bits, &length));
  EXPECT_GE(bits, 128u);
  char text[2048];
  length = sizeof text;
  ASSERT_TRUE(InternetQueryOptionA(c.request, INTERNET_OPTION_SECURITY_CERTIFICATE, text, &length));
  EXPECT_NE(std::string(text).find("Tessel Test CA"), std::string::npos);
}

TEST_F(TlsTest, HttpsToHttpRedirectNeedsItsFlag) {
  testsupport::HttpServer secure(testsupport::SharedPki().good);
  testsupport::HttpServer plain;
  secure.Start();
  plain.Start();
  const std::string path = "/redirect/302?to=" + plain.Url("/page");
  // The same redirect runs first without the flag, where the send fails, and then with it, where
  // the plain page of 31 bytes arrives.
  for (DWORD flags : {0u, DWORD(INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP)}) {
    SCOPED_TRACE(flags);
    Client c(secure.Port());
    ASSERT_TRUE(c.Open(path.c_str(), INTERNET_FLAG_SECURE | flags));
    const BOOL ok = HttpSendRequestA(c.request, nullptr, 0, nullptr, 0);
    if (flags == 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
    } else {
      ASSERT_TRUE(ok) << GetLastError();
      EXPECT_EQ(ReadAll(c.request).body.size(), 31u);
    }
  }
  // http -> https is always allowed and switches to TLS for that hop.
  Client c(plain.Port());
  // This request is opened without INTERNET_FLAG_SECURE, so the https scheme in the Location alone
  // decides that the second hop uses TLS.
  const std::string up = "/redirect/302?to=" + secure.Url("/page");
  ASSERT_TRUE(c.Open(up.c_str()));
  ASSERT_TRUE(HttpSendRequestA(c.request, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(ReadAll(c.request).body.size(), 31u);
}

}  // namespace
}  // namespace wininet::testing
