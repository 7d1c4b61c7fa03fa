// The WinInet-shaped API of the system, over libcurl: session, connection and request handles,
// sending requests and pulling response bodies, header queries and additions, status callbacks,
// per-handle options, and (from their own headers) URLs, HTTP dates and the cookie jar.
//
// Contract, for every function here:
// - No function throws. Failures return FALSE (or NULL for handles) and set the calling thread's
//   last error (rtl::GetLastError) once, after every status callback of that call has returned.
// - Handles are generation-checked ids. A NULL, closed or foreign handle fails with
//   ERROR_INVALID_HANDLE. Closing a parent leaves its children usable and closable.
// - A session without INTERNET_FLAG_ASYNC blocks the calling thread, and status callbacks run on
//   that thread inside the call. A callback may call any function here, including
//   InternetCloseHandle on the handle whose operation is running: that operation then fails
//   with ERROR_INTERNET_OPERATION_CANCELLED, and HANDLE_CLOSING is the handle's last report.
// - HttpSendRequestA returns once the final response's status line and headers are in, whatever
//   the HTTP status; the body is then pulled with InternetQueryDataAvailable / InternetReadFile
//   through a bounded buffer. A body cut short fails every later query and read with its code.
// - Functions that fill a caller's buffer fail with ERROR_INSUFFICIENT_BUFFER and write the
//   needed size when the buffer is too small.
// - Structures are checked through dwStructSize == sizeof(...) on this platform.
#pragma once

#include "platform/rtl/System.h"
#include "platform/wininet/Types.h"

#if __has_include("platform/wininet/Url.h")
#include "platform/wininet/Url.h"
#endif
#if __has_include("platform/wininet/HttpDate.h")
#include "platform/wininet/HttpDate.h"
#endif
#if __has_include("platform/wininet/CookieJar.h")
#include "platform/wininet/CookieJar.h"
#endif

#include <string>

namespace wininet {

using rtl::GetLastError;
using rtl::SetLastError;

using HANDLE = void*;

struct INTERNET_ASYNC_RESULT {
  DWORD_PTR dwResult;
  DWORD dwError;
};

struct INTERNET_BUFFERSA {
  DWORD dwStructSize;
  INTERNET_BUFFERSA* Next;
  const char* lpcszHeader;
  DWORD dwHeadersLength;
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;
  DWORD dwBufferLength;
  DWORD dwBufferTotal;
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};

// The status callback: the handle the report is about, that handle's context, the status code,
// and the report's information, valid only during the call.
using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status,
                                          LPVOID info, DWORD infoLength);
inline const INTERNET_STATUS_CALLBACK INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(~uintptr_t(0));

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);
HINTERNET InternetConnectA(HINTERNET session, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, DWORD service,
                           DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           DWORD flags, DWORD_PTR context);
BOOL InternetCloseHandle(HINTERNET handle);
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle,
                                                   INTERNET_STATUS_CALLBACK callback);

BOOL HttpAddRequestHeadersA(HINTERNET request, const char* headers, DWORD headersLength,
                            DWORD modifiers);
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength,
                      LPVOID optional, DWORD optionalLength);
BOOL HttpSendRequestExA(HINTERNET request, INTERNET_BUFFERSA* buffersIn,
                        INTERNET_BUFFERSA* buffersOut, DWORD flags, DWORD_PTR context);
BOOL HttpEndRequestA(HINTERNET request, INTERNET_BUFFERSA* buffersOut, DWORD flags,
                     DWORD_PTR context);
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, DWORD* bufferLength,
                    DWORD* index);

BOOL InternetQueryDataAvailable(HINTERNET request, DWORD* numberOfBytesAvailable, DWORD flags,
                                DWORD_PTR context);
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD numberOfBytesToRead,
                      DWORD* numberOfBytesRead);
BOOL InternetReadFileExA(HINTERNET request, INTERNET_BUFFERSA* buffersOut, DWORD flags,
                         DWORD_PTR context);
BOOL InternetWriteFile(HINTERNET request, const void* buffer, DWORD numberOfBytesToWrite,
                       DWORD* numberOfBytesWritten);

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* bufferLength);
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);

// The calling thread's description of the last failure that the layer put in words (a
// response it refused, and why), with that failure's code; an empty text and 0 otherwise.
// A send starts it afresh.
BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength);

// Functions kept for callers that pass them through; they have no FTP or gopher servers to
// talk to and answer as an HTTP-only layer does.
HINTERNET InternetOpenUrlA(HINTERNET session, const char* url, const char* headers,
                           DWORD headersLength, DWORD flags, DWORD_PTR context);
DWORD InternetSetFilePointer(HINTERNET file, int32_t distanceToMove, int32_t* distanceToMoveHigh,
                             DWORD moveMethod, DWORD_PTR context);
BOOL InternetFindNextFileA(HINTERNET find, LPVOID findData);
BOOL InternetLockRequestFile(HINTERNET request, HANDLE* lockRequestInfo);
BOOL InternetUnlockRequestFile(HANDLE lockRequestInfo);

// Layer setting: a PEM file of certificate authorities trusted in addition to the system's
// store, for every later TLS transfer of the process. An empty path removes it. Verification
// itself can never be switched off.
void SetTrustedCaFile(std::string path);

}  // namespace wininet
