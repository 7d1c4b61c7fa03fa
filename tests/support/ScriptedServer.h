// A raw-socket server on 127.0.0.1 for replies a correct server never sends.
//
// Each accepted connection reads one request (its head, then a body as long as its
// Content-Length), records the exact bytes, and plays the script: send bytes, wait, close
// after sending, reset the connection, or never answer. The reply is described as data, so a
// new faulty reply is a new script, not new server code. With keepOpen the connection reads
// the next request after the script and plays it again.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct ScriptStep {
  enum Kind { kSend, kDelay, kReset, kHang };
  Kind kind;
  std::string bytes;  // kSend
  int milliseconds = 0;  // kDelay
};

[[nodiscard]] inline ScriptStep Send(std::string bytes) { return {ScriptStep::kSend, std::move(bytes), 0}; }
[[nodiscard]] inline ScriptStep Delay(int ms) { return {ScriptStep::kDelay, {}, ms}; }
[[nodiscard]] inline ScriptStep Reset() { return {ScriptStep::kReset, {}, 0}; }
[[nodiscard]] inline ScriptStep Hang() { return {ScriptStep::kHang, {}, 0}; }

class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<ScriptStep> script, bool keepOpen = false);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  [[nodiscard]] int Port() const { return port_; }
  // The requests received so far, byte for byte.
  [[nodiscard]] std::vector<std::string> Requests() const;

 private:
  void AcceptLoop();
  void Serve(int fd);
  [[nodiscard]] bool ReadRequest(int fd, std::string& pending, std::string& request);

  std::vector<ScriptStep> script_;
  bool keepOpen_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  mutable std::mutex requestsMutex_;
  std::vector<std::string> requests_;
};

}  // namespace testsupport
