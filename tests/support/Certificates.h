// Certificates made at test time: a CA of our own and server certificates it signed for
// 127.0.0.1 (valid, expired, or for another host name), as PEM files in a temporary folder.
// Tests trust the CA through wininet::SetTrustedCaFile; verification is never switched off.
#pragma once

#include <string>

namespace testsupport {

struct CertificateFiles {
  std::string certFile;
  std::string keyFile;
};

struct TestPki {
  std::string caFile;
  CertificateFiles good;       // 127.0.0.1 and localhost, valid now
  CertificateFiles expired;    // 127.0.0.1, validity ended yesterday
  CertificateFiles wrongHost;  // valid now, but only for "other.invalid"
  CertificateFiles untrusted;  // 127.0.0.1, valid, signed by a CA nobody trusts
};

// Made once per process, on first use.
[[nodiscard]] const TestPki& SharedPki();

}  // namespace testsupport
