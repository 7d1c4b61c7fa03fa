// Shared helpers of the transfer tests: a status recorder used as a callback context, handle
// holders that close what they opened, and a body reader.
#pragma once

#include "platform/wininet/WinInet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wininet::testing {

struct StatusRecord {
  DWORD status;
  std::string text;  // text reports
  DWORD number = 0;  // DWORD reports
};

// Records every report made to it; the recorder's address is the handle's context.
class Recorder {
 public:
  static void Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* self = reinterpret_cast<Recorder*>(context);
    StatusRecord rec{status, {}, 0};
    if (info && length == sizeof(DWORD) && status != INTERNET_STATUS_HANDLE_CLOSING) {
      rec.number = *static_cast<const DWORD*>(info);
    } else if (info && length > 0 && (status == INTERNET_STATUS_REDIRECT || status <= INTERNET_STATUS_CONNECTED_TO_SERVER)) {
      rec.text.assign(static_cast<const char*>(info), length - 1);
    }
    self->records.push_back(rec);
    if (self->onStatus) self->onStatus(handle, status);
  }
  [[nodiscard]] DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(this); }
  [[nodiscard]] std::vector<DWORD> Statuses() const {
    std::vector<DWORD> out;
    for (const StatusRecord& r : records) out.push_back(r.status);
    return out;
  }

  std::vector<StatusRecord> records;
  std::function<void(HINTERNET, DWORD)> onStatus;
};

// Closes a handle when it goes out of scope (a second close is harmless: it just fails).
class Handle {
 public:
  explicit Handle(HINTERNET h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) InternetCloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(HINTERNET h) {
    if (h_) InternetCloseHandle(h_);
    h_ = h;
    return *this;
  }
  [[nodiscard]] HINTERNET get() const { return h_; }
  operator HINTERNET() const { return h_; }
  HINTERNET release() {
    HINTERNET h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  HINTERNET h_;
};

// A session, a connection to 127.0.0.1:port and, once Open is called, a request.
struct Client {
  explicit Client(int port, DWORD sessionFlags = 0, const char* agent = "TesselTest/1.0")
      : session(InternetOpenA(agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, sessionFlags)),
        connection(InternetConnectA(session, "127.0.0.1", INTERNET_PORT(port), nullptr, nullptr,
                                    INTERNET_SERVICE_HTTP, 0, recorder.Context())) {
    InternetSetStatusCallback(connection, &Recorder::Callback);
  }
  HINTERNET Open(const char* path, DWORD flags = 0, const char* verb = "GET") {
    static const char* accept[] = {"text/*", nullptr};
    request = HttpOpenRequestA(connection, verb, path, "HTTP/1.1", "", accept, flags, recorder.Context());
    return request;
  }

  Recorder recorder;
  Handle session;
  Handle connection;
  Handle request;
};

struct ReadResult {
  bool ok = true;
  DWORD error = 0;
  std::string body;
};

// Reads the whole body in steps of at most chunk bytes, the way a component does: query,
// then read what is available.
inline ReadResult ReadAll(HINTERNET request, DWORD chunk = 4096) {
  ReadResult out;
  std::vector<char> buffer(chunk);
  for (;;) {
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
      out.ok = false;
      out.error = GetLastError();
      return out;
    }
    if (available == 0) return out;
    DWORD read = 0;
    if (!InternetReadFile(request, buffer.data(), std::min(available, chunk), &read)) {
      out.ok = false;
      out.error = GetLastError();
      return out;
    }
    if (read == 0) return out;
    out.body.append(buffer.data(), read);
  }
}

inline std::string QueryText(HINTERNET request, DWORD level, DWORD index = 0) {
  char buffer[4096];
  DWORD length = sizeof buffer;
  if (!HttpQueryInfoA(request, level, buffer, &length, &index)) return "<" + std::to_string(GetLastError()) + ">";
  return std::string(buffer, length);
}

}  // namespace wininet::testing
