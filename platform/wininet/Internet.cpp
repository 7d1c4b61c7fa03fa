// Sessions, connections, closing handles, status callbacks, and the pass-through functions of
// an HTTP-only layer.
#include "platform/rtl/Text.h"
#include "platform/wininet/Errors.h"
#include "platform/wininet/Handles.h"
#include "platform/wininet/Transfer.h"

#include <cstring>

namespace wininet {

using namespace detail;

namespace {

[[nodiscard]] bool HasLineBreak(const char* text) {
  return text && std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY &&
      accessType != INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((accessType == INTERNET_OPEN_TYPE_PROXY && (!proxy || !*proxy)) || HasLineBreak(agent)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  if (!session->multi) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  session->options = ProcessOptionValues();
  session->agent = agent ? agent : "";
  session->accessType = accessType;
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    session->proxy = proxy;
    session->proxyBypass = proxyBypass ? proxyBypass : "";
  }
  session->flags = flags;
  session->offline = (flags & INTERNET_FLAG_OFFLINE) != 0;
  return RegisterHandle(std::move(session));
}

HINTERNET InternetConnectA(HINTERNET sessionHandle, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, DWORD service, DWORD,
                           DWORD_PTR context) {
  DWORD error = 0;
  auto session = FindHandleAs<Session>(sessionHandle, hkSession, error);
  if (!session) {
    Fail(error);
    return nullptr;
  }
  if (!serverName || !*serverName || HasLineBreak(serverName) || HasLineBreak(userName) ||
      HasLineBreak(password)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (service == INTERNET_SERVICE_FTP || service == INTERNET_SERVICE_GOPHER) {
    Fail(ERROR_INTERNET_PROTOCOL_NOT_FOUND);
    return nullptr;
  }
  if (service != INTERNET_SERVICE_HTTP) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<Connection>();
  connection->session = session;
  connection->server = serverName;
  connection->port = serverPort;
  connection->user = userName ? userName : "";
  connection->password = password ? password : "";
  connection->service = service;
  connection->context = context;
  connection->options = session->options;
  connection->callback = session->callback.load();
  return RegisterHandle(std::move(connection));
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::shared_ptr<HandleObject> object = UnregisterHandle(handle);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  object->closed = true;
  HINTERNET value = handle;
  Report(*object, INTERNET_STATUS_HANDLE_CLOSING, &value, sizeof value);
  if (object->kind == hkRequest) AbortTransfer(static_cast<Request&>(*object));
  return TRUE;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
  std::shared_ptr<HandleObject> object = FindHandle(handle);
  if (!object) {
    Fail(ERROR_INVALID_HANDLE);
    return INTERNET_INVALID_STATUS_CALLBACK;
  }
  return object->callback.exchange(callback);
}

BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength) {
  if (!error || !bufferLength) return Fail(ERROR_INVALID_PARAMETER);
  const ResponseInfo& info = GetResponseInfo();
  *error = info.code;
  const DWORD needed = DWORD(info.text.size() + 1);
  if (*bufferLength < needed || !buffer) {
    *bufferLength = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, info.text.c_str(), needed);
  *bufferLength = needed - 1;
  return TRUE;
}

HINTERNET InternetOpenUrlA(HINTERNET, const char*, const char*, DWORD, DWORD, DWORD_PTR) {
  Fail(ERROR_INTERNET_NOT_IMPLEMENTED);
  return nullptr;
}

DWORD InternetSetFilePointer(HINTERNET file, int32_t, int32_t*, DWORD, DWORD_PTR) {
  Fail(FindHandle(file) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
  return ~DWORD(0);
}

BOOL InternetFindNextFileA(HINTERNET find, LPVOID) {
  return Fail(FindHandle(find) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
}

BOOL InternetLockRequestFile(HINTERNET request, HANDLE*) {
  return Fail(FindHandle(request) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
}

BOOL InternetUnlockRequestFile(HANDLE) { return Fail(ERROR_INVALID_HANDLE); }

}  // namespace wininet
