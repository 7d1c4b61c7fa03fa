/*
 * Sets up certificate checking for each secure hop and records what the handshake produced.
 * ConfigureTls runs while a hop is being built and registers SslContextHook, which libcurl calls
 * later, when it prepares a new TLS connection. CaptureTlsInfo runs from the prerequest callback,
 * once the connection is up and before the request goes out. The extra CA path is the only state
 * shared between threads, and it is reached under its own mutex.
 */
#include "platform/wininet/Tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>

namespace wininet {

namespace {

std::mutex& CaMutex() {
  static std::mutex m;
  return m;
}
// Hold CaMutex while using the returned reference.
std::string& CaFile() {
  static std::string* path = new std::string;
  return *path;
}

// Returns a copy, so the mutex is not held while OpenSSL reads the file.
[[nodiscard]] std::string TrustedCaFile() {
  std::lock_guard lock(CaMutex());
  return CaFile();
}

// Runs on each new TLS connection, after libcurl loaded the system's store.
CURLcode SslContextHook(CURL*, void* sslContext, void* userData) {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  // The flag bits travel in the pointer value itself, so there is no object that must outlive the
  // transfer.
  const DWORD flags = DWORD(reinterpret_cast<uintptr_t>(userData));
  const std::string caFile = TrustedCaFile();
  if (!caFile.empty()) {
    // The context keeps ownership of the store, so it is not freed here.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    // A file that cannot be loaded does not stop the connection; verification goes on with the
    // store as it stands. Clearing the error queue keeps the failure from being taken for one of a
    // later TLS call on this thread.
    if (X509_STORE_load_locations(store, caFile.c_str(), nullptr) != 1) ERR_clear_error();
  }
  if (flags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID)
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ctx), X509_V_FLAG_NO_CHECK_TIME);
  return CURLE_OK;
}

[[nodiscard]] std::string NameText(X509_NAME* name) {
  std::string out;
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return out;
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_SEP_CPLUS_SPC & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The data belongs to the BIO, so it is copied before BIO_free.
  if (n > 0) out.assign(data, size_t(n));
  BIO_free(bio);
  return out;
}

[[nodiscard]] std::string TimeText(const ASN1_TIME* time) {
  std::string out;
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return out;
  ASN1_TIME_print(bio, time);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  if (n > 0) out.assign(data, size_t(n));
  BIO_free(bio);
  return out;
}

}  // namespace

// The path is read when a connection is set up, so a change does not touch connections already
// open.
void SetTrustedCaFile(std::string path) {
  std::lock_guard lock(CaMutex());
  CaFile() = std::move(path);
}

namespace detail {

void ConfigureTls(CURL* easy, DWORD requestFlags) {
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate match the host name; 0 skips only that comparison.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST,
                   (requestFlags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID) ? 0L : 2L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &SslContextHook);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA,
                   reinterpret_cast<void*>(uintptr_t(requestFlags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID)));
  // The store is changed per connection, so it is not shared between transfers.
  curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  if (requestFlags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID) {
    // A connection or session verified with relaxed dates must never serve a strict request.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    // CURLOPT_FRESH_CONNECT only stops this hop from picking up an older connection; this one
    // closes its own afterwards, so no later hop can pick it up.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // A resumed session skips the certificate exchange, so this one is not kept for resumption.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
}

void CaptureTlsInfo(CURL* easy, TlsInfo& out) {
  curl_tlssessioninfo* info = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info ||
      info->backend != CURLSSLBACKEND_OPENSSL || !info->internals)
    return;
  SSL* ssl = static_cast<SSL*>(info->internals);
  // Set before the certificate is looked at, so the key size can be queried even when there is no
  // certificate.
  out.used = true;
  int bits = 0;
  if (const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl)) SSL_CIPHER_get_bits(cipher, &bits);
  out.keyBits = DWORD(bits);
  // Returns a reference of our own, released by X509_free below; the names and dates read in
  // between belong to the certificate.
  X509* cert = SSL_get1_peer_certificate(ssl);
  if (!cert) return;
  out.certificate = "Subject:\r\n" + NameText(X509_get_subject_name(cert)) + "\r\nIssuer:\r\n" +
                    NameText(X509_get_issuer_name(cert)) + "\r\nEffective Date:\t" +
                    TimeText(X509_get0_notBefore(cert)) + "\r\nExpiration Date:\t" +
                    TimeText(X509_get0_notAfter(cert)) + "\r\nProtocol:\t" + SSL_get_version(ssl) +
                    "\r\nEncryption:\t" + (SSL_get_current_cipher(ssl) ? SSL_CIPHER_get_name(SSL_get_current_cipher(ssl)) : "") +
                    "\r\n";
  X509_free(cert);
}

}  // namespace detail
}  // namespace wininet
