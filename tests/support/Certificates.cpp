/*
 * Builds a small set of keys and certificates with OpenSSL and writes them as PEM files. SharedPki
 * calls MakePki once, which makes a CA, a second CA whose certificate is not written out, and four
 * server certificates that differ in validity, host name or signer. Each passes through MakeKey,
 * MakeCert and WritePem, and failures to make a key, add an extension, sign or open a file throw
 * std::runtime_error.
 */
#include "tests/support/Certificates.h"

#include "tests/support/TempDir.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

Key MakeKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("key generation failed");
  return key;
}

// Parses the value in the context of both certificates, because a value such as "hash" is computed
// from the subject's public key; the key must therefore be set before this call. X509_add_ext
// stores a copy, so the local extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate valid from notBefore to notAfter seconds around now; self-signed when
// issuer is null.
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long notBefore,
              long notAfter, const char* subjectAltName, bool isCa, long serial) {
  Cert cert(X509_new());
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBefore);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfter);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate names itself as issuer, so its subject must be filled in before this
  // line.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert.get();
  if (isCa) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers every field and extension set above. Without
  // an issuer key the certificate's own key signs.
  if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256())) throw std::runtime_error("signing failed");
  return cert;
}

void WritePem(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  PEM_write_X509(f, cert);
  std::fclose(f);
}

void WritePem(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

TestPki MakePki(const TempDir& dir) {
  constexpr long kDay = 24 * 3600;
  TestPki pki;
  Key caKey = MakeKey();
  Cert ca = MakeCert(caKey.get(), "Tessel Test CA", nullptr, nullptr, -kDay, 30 * kDay, nullptr, true, 1);
  pki.caFile = dir.File("ca.pem");
  WritePem(pki.caFile, ca.get());

  Key otherCaKey = MakeKey();
  Cert otherCa = MakeCert(otherCaKey.get(), "Untrusted Test CA", nullptr, nullptr, -kDay, 30 * kDay, nullptr, true, 2);

  auto leaf = [&](const char* name, X509* issuer, EVP_PKEY* issuerKey, long from, long to, const char* san,
                  long serial) {
    Key key = MakeKey();
    Cert cert = MakeCert(key.get(), "127.0.0.1", issuer, issuerKey, from, to, san, false, serial);
    CertificateFiles files{dir.File(std::string(name) + ".crt"), dir.File(std::string(name) + ".key")};
    WritePem(files.certFile, cert.get());
    WritePem(files.keyFile, key.get());
    return files;
  };
  pki.good = leaf("good", ca.get(), caKey.get(), -kDay, 30 * kDay, "IP:127.0.0.1,DNS:localhost", 10);
  // Valid from ten days ago until one day ago, so only the dates are wrong.
  pki.expired = leaf("expired", ca.get(), caKey.get(), -10 * kDay, -kDay, "IP:127.0.0.1,DNS:localhost", 11);
  pki.wrongHost = leaf("wronghost", ca.get(), caKey.get(), -kDay, 30 * kDay, "DNS:other.invalid", 12);
  pki.untrusted = leaf("untrusted", otherCa.get(), otherCaKey.get(), -kDay, 30 * kDay, "IP:127.0.0.1", 13);
  return pki;
}

}  // namespace

const TestPki& SharedPki() {
  // The folder is declared before the certificates are made in it, and it lives until the process
  // ends, so the returned paths stay valid for every test.
  static const TempDir dir;
  static const TestPki pki = MakePki(dir);
  return pki;
}

}  // namespace testsupport
