/*
 * Runs a cpp-httplib server on a background thread and answers with fixed, predictable replies.
 * The constructors create the plain or TLS server and register the routes, Start binds a port and
 * launches the thread, and the destructor stops the server and joins it. Url is meaningful only
 * after Start, because the port is unknown until then. Handlers run on the library's threads while
 * tests call Hits, so the hit counts are guarded by a mutex.
 */
#include "tests/support/HttpServer.h"

#include "tests/support/Certificates.h"

#include <chrono>
#include <stdexcept>

namespace testsupport {

std::string PatternBody(size_t size) {
  std::string body(size, '\0');
  // 7 and 26 share no factor, so all 26 letters appear before the pattern repeats: a, h, o, v, c
  // and so on. A lost or shifted block therefore shows up unless the shift is a multiple of 26.
  for (size_t i = 0; i < size; ++i) body[i] = char('a' + (i * 7) % 26);
  return body;
}

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) { AddStandardRoutes(); }

HttpServer::HttpServer(const CertificateFiles& files)
    : server_(std::make_unique<httplib::SSLServer>(files.certFile.c_str(), files.keyFile.c_str())), secure_(true) {
  if (!server_->is_valid()) throw std::runtime_error("the HTTPS test server has no usable certificate");
  AddStandardRoutes();
}

HttpServer::~HttpServer() {
  server_->stop();
  // The thread exists only if Start got past binding, hence the joinable check; destroying a
  // joinable std::thread would end the process.
  if (thread_.joinable()) thread_.join();
}

void HttpServer::Start() {
  server_->set_keep_alive_max_count(10000);
  server_->set_keep_alive_timeout(30);
  server_->set_tcp_nodelay(true);
  // Binding happens here, before the thread starts, so the port is known and a failure is thrown
  // to the caller. The loop at the end waits until the server reports that it is running.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string HttpServer::Url(const std::string& path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpServer::Hits(const std::string& path) const {
  std::lock_guard lock(hitsMutex_);
  auto it = hits_.find(path);
  // A path that was never requested counts as 0 and adds no entry to the map.
  return it == hits_.end() ? 0 : it->second;
}

void HttpServer::AddStandardRoutes() {
  httplib::Server& s = *server_;
  // Runs before a route is chosen, so requests that match no route are counted too. The path
  // excludes the query string: /slow?ms=5 counts under /slow. Returning Unhandled lets normal
  // routing go on.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(hitsMutex_);
    ++hits_[req.path];
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>hello</body></html>", "text/html");
  });
  auto status = [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("status body", "text/plain");
  };
  s.Get(R"(/status/(\d+))", status);
  s.Post(R"(/status/(\d+))", status);
  auto redirect = [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", req.get_param_value("to"));
    res.set_content("moved", "text/plain");
  };
  s.Get(R"(/redirect/(\d+))", redirect);
  s.Post(R"(/redirect/(\d+))", redirect);
  s.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // /chain/2 takes three requests: 302 to /chain/1, 302 to /chain/0, then the final page.
    const int n = std::stoi(req.matches[1]);
    if (n == 0) {
      res.set_content("end of chain", "text/plain");
      return;
    }
    res.status = 302;
    res.set_header("Location", "/chain/" + std::to_string(n - 1));
  });
  s.Get("/cookies", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "a=1; Path=/");
    // set_header adds a line and does not replace the earlier one, so both cookies are sent.
    res.set_header("Set-Cookie", "b=2; Path=/");
    res.set_content("cookies", "text/plain");
  });
  s.Get("/cookie-redirect", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Set-Cookie", "hop=yes; Path=/");
    res.set_header("Location", "/echo");
  });
  s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      // The offset is the number of body bytes already sent. The provider writes at 0, 10 and 20
      // and finishes at 30, which gives three chunks.
      if (offset >= 30) {
        sink.done();
        return true;
      }
      sink.write("0123456789", 10);
      return true;
    });
  });
  s.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
    const int ms = req.has_param("ms") ? std::stoi(req.get_param_value("ms")) : 50;
    res.set_chunked_content_provider("text/plain", [ms](size_t offset, httplib::DataSink& sink) {
      // Five single bytes, each after a pause: with the default of 50 ms the body takes at least
      // 250 ms.
      if (offset >= 5) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      sink.write("x", 1);
      return true;
    });
  });
  s.Get("/large", [](const httplib::Request& req, httplib::Response& res) {
    const size_t size = std::stoul(req.get_param_value("size"));
    // The provider runs after this handler has returned, so it shares ownership of the body
    // through the captured pointer.
    auto body = std::make_shared<std::string>(PatternBody(size));
    res.set_content_provider(size, "application/octet-stream",
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                               // Writes at most 64 KiB a call; the library calls again with a
                               // higher offset until the full size is sent.
                               sink.write(body->data() + offset, std::min<size_t>(length, 64 * 1024));
                               return true;
                             });
  });
  auto echo = [](const httplib::Request& req, httplib::Response& res) {
    std::string text = req.method + " " + req.target + "\n";
    for (const auto& [name, value] : req.headers) {
      // cpp-httplib adds these entries to the header map itself; the client did not send them.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      text += name + ": " + value + "\n";
    }
    text += "\n" + req.body;
    res.set_content(text, "text/plain");
  };
  for (const char* path : {"/echo"}) {
    s.Get(path, echo);
    s.Post(path, echo);
    s.Put(path, echo);
    s.Delete(path, echo);
  }
  s.Get("/auth", [](const httplib::Request& req, httplib::Response& res) {
    // "user:secret" in Base64.
    if (req.get_header_value("Authorization") == "Basic dXNlcjpzZWNyZXQ=") {
      res.set_content("welcome", "text/plain");
      return;
    }
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"test\"");
    res.set_content("who are you", "text/plain");
  });
}

}  // namespace testsupport
