// An in-process HTTP or HTTPS server on 127.0.0.1 with an ephemeral port, over cpp-httplib.
//
// The standard routes serve what the transfer tests need:
//   /page                    a small HTML page
//   /status/<code>           that status with a short body
//   /redirect/<code>?to=URL  that status with Location: URL (taken as given, may be relative)
//   /chain/<n>               302 to /chain/<n-1>, and /chain/0 is a page
//   /cookies                 two Set-Cookie lines and a page
//   /cookie-redirect         a 302 with a Set-Cookie line to /echo
//   /chunked                 a body in several chunks
//   /slow?ms=N               a chunked body with N ms between chunks
//   /large?size=N            N bytes of a known pattern (see PatternBody)
//   /echo                    the request as the server saw it: method, target, headers, body
//   /auth                    401 with a Basic challenge unless the credentials are user:secret
// Each route counts its hits (Hits("/path")). Tests may add routes of their own before Start().
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

struct CertificateFiles;

// The body of /large: byte i is 'a' + (i * 7) % 26.
[[nodiscard]] std::string PatternBody(size_t size);

class HttpServer {
 public:
  HttpServer();                                        // plain HTTP
  explicit HttpServer(const CertificateFiles& files);  // HTTPS with that certificate
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  [[nodiscard]] httplib::Server& Routes() { return *server_; }
  void Start();
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] bool Secure() const { return secure_; }
  [[nodiscard]] std::string Url(const std::string& path) const;
  [[nodiscard]] int Hits(const std::string& path) const;

 private:
  void AddStandardRoutes();

  std::unique_ptr<httplib::Server> server_;
  bool secure_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex hitsMutex_;
  std::map<std::string, int> hits_;
};

}  // namespace testsupport
