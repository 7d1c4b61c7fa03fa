// The handle table and the session and connection objects behind HINTERNET values.
//
// A handle value is an id: the slot number in its low 32 bits and the slot's generation above
// them, so a closed handle's value never finds the object that takes its slot later. Objects are
// reference-counted: the table holds one reference until the handle is closed, a child holds its
// parent, and every layer call holds the object it works on for the length of the call, so a
// handle closed from inside its own status callback is freed only when that call returns.
#pragma once

#include "platform/wininet/WinInet.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace wininet::detail {

enum HandleKind : uint8_t { hkSession, hkConnection, hkRequest };

// Numeric options every handle kind carries; children copy their parent's values at creation.
struct OptionValues {
  DWORD connectTimeout = 60000;
  DWORD connectRetries = 5;
  DWORD sendTimeout = 60000;
  DWORD receiveTimeout = 60000;
  DWORD readBufferSize = 4096;
  DWORD writeBufferSize = 4096;
  DWORD errorMask = 0;
  DWORD fromCacheTimeout = 0;
  DWORD bypassEditedEntry = 0;
};

struct HandleObject {
  explicit HandleObject(HandleKind k) : kind(k) {}
  virtual ~HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;

  const HandleKind kind;
  HINTERNET id = nullptr;
  DWORD_PTR context = 0;
  std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
  std::atomic<bool> closed{false};
  OptionValues options;
};

struct Session final : HandleObject {
  Session();
  ~Session() override;

  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string proxyBypass;
  DWORD flags = 0;
  std::atomic<bool> offline{false};
  std::string proxyUser;
  std::string proxyPassword;

  // One multi handle per session, driven by whichever thread is inside a call on it. Every
  // libcurl call on the multi and its transfers, and every change to a request's transfer
  // state, happens under this mutex; status callbacks are made with it released.
  std::recursive_mutex mutex;
  CURLM* multi = nullptr;
};

struct Connection final : HandleObject {
  Connection() : HandleObject(hkConnection) {}

  std::shared_ptr<Session> session;
  std::string server;
  INTERNET_PORT port = 0;
  std::string user;
  std::string password;
  DWORD service = INTERNET_SERVICE_HTTP;
  std::string proxyUser;
  std::string proxyPassword;
};

// The nil handle's option values, which new sessions start from.
[[nodiscard]] OptionValues ProcessOptionValues();

// Registers an object and gives it its id.
[[nodiscard]] HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object);
// The live object behind an id, or null.
[[nodiscard]] std::shared_ptr<HandleObject> FindHandle(HINTERNET handle);
// Takes the object out of the table (its id is dead from now on); null when it was not there.
[[nodiscard]] std::shared_ptr<HandleObject> UnregisterHandle(HINTERNET handle);

// Looks up a handle of one kind. On failure sets error to 6 (not a live handle) or 12018
// (another kind) and returns null.
template <class T>
[[nodiscard]] std::shared_ptr<T> FindHandleAs(HINTERNET handle, HandleKind kind, DWORD& error) {
  std::shared_ptr<HandleObject> object = FindHandle(handle);
  if (!object) {
    error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (object->kind != kind) {
    error = ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

// Sets the thread's last error and returns FALSE.
inline BOOL Fail(DWORD code) {
  rtl::SetLastError(code);
  return FALSE;
}

// Makes one status report on a handle: only when it has a callback and a non-zero context.
void Report(HandleObject& handle, DWORD status, const void* info, DWORD infoLength);

}  // namespace wininet::detail
