// The request object and the transfer engine that moves it over libcurl.
//
// One libcurl easy handle per hop, on the session's multi handle, driven from the thread that
// is inside a layer call. libcurl's callbacks only record: header lines go into the hop's head
// parser, body bytes into the request's BodyBuffer, connection steps into an event queue. The
// engine delivers the queued events as status reports between libcurl calls, with the session's
// mutex released, so a report handler may call any layer function, close this very handle, or
// run a whole transfer on another one. After each delivery the engine checks whether the handle
// was closed and, if so, stops with ERROR_INTERNET_OPERATION_CANCELLED.
//
// Buffering: the write callback pauses the transfer (CURL_WRITEFUNC_PAUSE) while the buffer is
// at its high-water mark; a read that takes the buffer below half of it resumes the transfer.
// A transfer that ends with an error after its head keeps the error: once the buffered bytes are
// read, every later availability query and read fails with it.
//
// Transfer codings: only chunked is decoded. A final head whose Transfer-Encoding names any
// other coding ends the transfer as soon as the head is in, before a body byte is decoded, and
// its body fails with ERROR_HTTP_INVALID_SERVER_RESPONSE and a response-info text that names
// the coding. Content-Encoding is never decoded: such a body arrives as it was sent. Trailer
// fields after a chunked body are read past and ignored.
#pragma once

#include "platform/wininet/BodyBuffer.h"
#include "platform/wininet/Handles.h"
#include "platform/wininet/Headers.h"

#include <deque>
#include <memory>
#include <string>

namespace wininet::detail {

// Where a hop goes: scheme, host, port and the request target sent on the request line.
struct Target {
  bool secure = false;
  std::string host;
  INTERNET_PORT port = 0;
  std::string path;  // "/..." with the query, never a fragment

  [[nodiscard]] std::string Origin() const;  // "http://host[:port]"
  [[nodiscard]] std::string Url() const { return Origin() + path; }
  [[nodiscard]] std::string HostHeader() const;
};

struct Event {
  enum Kind : uint8_t { evPlain, evText, evNumber, evHead };
  DWORD status = 0;
  Kind kind = evPlain;
  DWORD number = 0;
  std::string text;
  std::shared_ptr<ResponseHead> head;
};

// The state of the hop in flight.
struct Hop {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  bool done = false;
  CURLcode result = CURLE_OK;
  bool socketOpened = false;
  bool prereqDone = false;
  bool headerOutSeen = false;
  bool sentReported = false;
  bool paused = false;
  bool badHead = false;
  bool finalHead = false;
  bool authAnswered = false;  // credentials are set, so a 401/407 may be followed by a retry
  bool timedOut = false;
  bool awaitingHead = false;  // a request went out and its final head is not complete yet
  bool noBody = false;  // a HEAD request: the response has no body to decode
  std::string refusedCoding;  // the transfer coding that ended the hop, if one did
  DWORD bytesSent = 0;
  DWORD cookiesSent = 0;
  std::string url;
  std::shared_ptr<ResponseHead> parsing;
  uint64_t lastActivity = 0;
};

struct TlsInfo {
  bool used = false;
  DWORD keyBits = 0;
  std::string certificate;
};

struct Request final : HandleObject {
  Request() : HandleObject(hkRequest) {}
  ~Request() override;

  std::shared_ptr<Connection> connection;
  std::shared_ptr<Session> session;
  std::string verb;
  std::string version;  // as given, for the request line
  bool http10 = false;
  DWORD flags = 0;
  RequestHeaders headers;
  Target first;    // where the first hop goes
  Target current;  // where the last hop went
  std::string body;
  std::string user;  // credentials for 401 and 407 challenges
  std::string password;
  std::string proxyUser;
  std::string proxyPassword;

  std::shared_ptr<ResponseHead> response;  // the head queries answer from
  bool haveResponse = false;               // the final head is in and the body is readable
  bool sendCompleted = false;
  DWORD bodyError = 0;
  std::string bodyErrorText;  // the response-info text that goes with bodyError
  DWORD requestFlags = 0;  // INTERNET_OPTION_REQUEST_FLAGS
  BodyBuffer buffer;
  std::deque<Event> events;
  Hop hop;
  TlsInfo tls;
  int busy = 0;  // a send or read is running on this handle
  // Options kept for queries only.
  std::string secondaryCacheKey;
  DWORD requestPriority = 0;
  DWORD ignoreOffline = 0;

  [[nodiscard]] std::string RequestLine() const;
};

// Sends the request, following redirects, until the final head is in. Returns 0 or the error.
[[nodiscard]] DWORD SendRequest(Request& request);
// Waits until body bytes are buffered or the body ended. Returns 0 or the request's error.
[[nodiscard]] DWORD WaitForBody(Request& request);
// Copies buffered body bytes; resumes a paused transfer once the buffer has room again.
[[nodiscard]] size_t ReadBody(Request& request, char* out, size_t length);
// Ends the hop in flight, if any, and drops its libcurl state.
void AbortTransfer(Request& request);

}  // namespace wininet::detail
