/*
 * Accepts connections on a raw loopback socket and plays a fixed list of steps as the reply to
 * each request. The constructor listens and starts the accept thread, which gives each connection
 * its own worker running Serve. A worker alternates between ReadRequest and the script until the
 * connection is to close. All waits for input poll the shared stop flag, which lets the destructor
 * end the threads. One mutex guards the worker list, another the recorded requests.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Waits for the socket to become readable, checking the stop flag every 20 ms.
[[nodiscard]] bool WaitReadable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, 20);
    if (n > 0) return true;
    // A signal that interrupts poll is not a failure; the loop checks the flag and waits again.
    if (n < 0 && errno != EINTR) return false;
  }
  return false;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise SIGPIPE
    // could end the test process. A send may take only part of the bytes, so the loop continues
    // from there.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<ScriptStep> script, bool keepOpen)
    : script_(std::move(script)), keepOpen_(keepOpen) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 16) != 0)
    throw std::runtime_error("the scripted server cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since the loop uses the listening socket at once.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  // The accept thread is joined before the workers because it alone adds to their list; after this
  // the list can no longer grow.
  acceptThread_.join();
  std::lock_guard lock(mutex_);
  for (std::thread& t : workers_) t.join();
  close(listenFd_);
}

std::vector<std::string> ScriptedServer::Requests() const {
  std::lock_guard lock(requestsMutex_);
  return requests_;
}

void ScriptedServer::AcceptLoop() {
  while (WaitReadable(listenFd_, stopping_)) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

// Leaves bytes beyond the first complete request in pending, where the next call on the same
// connection finds them. Returns false when the peer closes, an error occurs or the server is
// stopping.
bool ScriptedServer::ReadRequest(int fd, std::string& pending, std::string& request) {
  size_t headEnd;
  char chunk[4096];
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    if (!WaitReadable(fd, stopping_)) return false;
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending.append(chunk, size_t(n));
  }
  size_t bodyLength = 0;
  const std::string head = pending.substr(0, headEnd + 4);
  // Looks at the start of each line after the request line. Setting bit 0x20 makes ASCII letters
  // lower case, so "Content-Length:" matches in any letter case. Without the header the body
  // length stays 0.
  for (size_t at = 0; (at = head.find('\n', at)) != std::string::npos;) {
    ++at;
    static constexpr char kName[] = "content-length:";
    if (head.size() - at < sizeof kName - 1) break;
    bool match = true;
    for (size_t i = 0; i + 1 < sizeof kName && match; ++i)
      match = char(head[at + i] | 0x20) == kName[i] || head[at + i] == kName[i];
    if (match) bodyLength = std::stoul(head.substr(at + sizeof kName - 1));
  }
  // With headEnd at 40 and a body of 5 bytes, 49 bytes are needed, as the blank line's four bytes
  // belong to the head.
  while (pending.size() < headEnd + 4 + bodyLength) {
    if (!WaitReadable(fd, stopping_)) return false;
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending.append(chunk, size_t(n));
  }
  request = pending.substr(0, headEnd + 4 + bodyLength);
  pending.erase(0, request.size());
  return true;
}

void ScriptedServer::Serve(int fd) {
  std::string pending;
  std::string request;
  bool open = true;
  while (open && ReadRequest(fd, pending, request)) {
    {
      std::lock_guard lock(requestsMutex_);
      requests_.push_back(request);
    }
    for (const ScriptStep& step : script_) {
      if (step.kind == ScriptStep::kSend) {
        SendAll(fd, step.bytes);
      } else if (step.kind == ScriptStep::kDelay) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
      } else if (step.kind == ScriptStep::kReset) {
        // Lingering with a timeout of zero makes the close below send a reset instead of an
        // orderly end.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        open = false;
        break;
      } else {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = false;
        break;
      }
    }
    if (!keepOpen_) open = false;
  }
  close(fd);
}

}  // namespace testsupport
