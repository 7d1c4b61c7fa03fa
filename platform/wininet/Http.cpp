// Request handles: opening, request headers, sending, header queries and body reads.
#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/Errors.h"
#include "platform/wininet/Handles.h"
#include "platform/wininet/Transfer.h"

#include <cstring>

namespace wininet {

using namespace detail;

namespace {

[[nodiscard]] bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The request target: "/" in front when missing, the fragment cut off, blanks, control bytes
// and bytes from 0x80 percent-encoded; "%" stays as written.
[[nodiscard]] std::string RequestTarget(std::string_view objectName) {
  objectName = objectName.substr(0, objectName.find('#'));
  std::string out;
  out.reserve(objectName.size() + 1);
  if (objectName.empty() || objectName.front() != '/') out += '/';
  for (char ch : objectName) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      rtl::detail::AppendPercentEscape(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

// Marks a send or read running on a request, so that a report handler cannot start another
// one on the same handle underneath it.
class BusyGuard {
 public:
  explicit BusyGuard(Request& r) : r_(r) { ++r_.busy; }
  ~BusyGuard() { --r_.busy; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  Request& r_;
};

[[nodiscard]] std::shared_ptr<Request> FindRequest(HINTERNET handle, DWORD& error) {
  return FindHandleAs<Request>(handle, hkRequest, error);
}

[[nodiscard]] DWORD Send(Request& r, const char* headers, DWORD headersLength, const void* optional,
                         DWORD optionalLength) {
  if (r.busy) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (headers && headersLength != 0) {
    const size_t length = headersLength == ~DWORD(0) ? std::strlen(headers) : headersLength;
    std::lock_guard lock(r.session->mutex);
    if (DWORD error = r.headers.Apply(std::string_view(headers, length), HTTP_ADDREQ_FLAG_ADD))
      return error;
  }
  if (optionalLength && !optional) return ERROR_INVALID_PARAMETER;
  r.body.assign(static_cast<const char*>(optional), optional ? optionalLength : 0);
  BusyGuard busy(r);
  return SendRequest(r);
}

// Copies a value as text into a caller's buffer, with the 122 rule.
[[nodiscard]] DWORD CopyText(const std::string& value, void* buffer, DWORD* length) {
  const DWORD needed = DWORD(value.size() + 1);
  if (!buffer || *length < needed) {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(buffer, value.data(), value.size());
  static_cast<char*>(buffer)[value.size()] = '\0';
  *length = DWORD(value.size());
  return 0;
}

// The leading decimal digits of a value, saturated at the largest DWORD.
[[nodiscard]] DWORD LeadingNumber(std::string_view text) {
  text = rtl::Trim(text);
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + uint64_t(c - '0');
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return DWORD(value);
}

}  // namespace

HINTERNET HttpOpenRequestA(HINTERNET connectionHandle, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           DWORD flags, DWORD_PTR context) {
  DWORD error = 0;
  auto connection = FindHandleAs<Connection>(connectionHandle, hkConnection, error);
  if (!connection) {
    Fail(error);
    return nullptr;
  }
  const std::string_view verbText = verb && *verb ? verb : "GET";
  const std::string_view object = objectName ? objectName : "";
  const std::string_view versionText = version ? version : "";
  const std::string_view referrerText = referrer ? referrer : "";
  bool bad = !IsHeaderToken(verbText) || HasLineBreak(object) || HasLineBreak(versionText) ||
             HasLineBreak(referrerText);
  std::string accept;
  for (const char** type = acceptTypes; type && *type; ++type) {
    if (HasLineBreak(*type)) bad = true;
    if (!**type) continue;
    if (!accept.empty()) accept += ", ";
    accept += *type;
  }
  if (bad) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }

  auto r = std::make_shared<Request>();
  r->connection = connection;
  r->session = connection->session;
  r->verb.assign(verbText);
  r->version = versionText.empty() ? "HTTP/1.1" : std::string(versionText);
  r->http10 = versionText == "HTTP/1.0";
  r->flags = flags;
  r->context = context;
  r->options = connection->options;
  r->callback = connection->callback.load();
  r->user = connection->user;
  r->password = connection->password;
  r->proxyUser = !connection->proxyUser.empty() ? connection->proxyUser : r->session->proxyUser;
  r->proxyPassword = !connection->proxyPassword.empty() ? connection->proxyPassword : r->session->proxyPassword;
  if (r->session->flags & INTERNET_FLAG_ASYNC) r->requestFlags |= INTERNET_REQFLAG_ASYNC;

  Target& t = r->first;
  t.secure = (flags & INTERNET_FLAG_SECURE) != 0;
  t.host = connection->server;
  if (t.host.size() > 2 && t.host.front() == '[' && t.host.back() == ']') t.host = t.host.substr(1, t.host.size() - 2);
  t.port = connection->port ? connection->port : (t.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  t.path = RequestTarget(object);
  r->current = t;

  r->headers.SetLayerField("Host", t.HostHeader());
  {
    std::lock_guard lock(r->session->mutex);
    if (!r->session->agent.empty()) r->headers.SetLayerField("User-Agent", r->session->agent);
  }
  if (!accept.empty()) r->headers.SetLayerField("Accept", std::move(accept));
  if (!referrerText.empty()) r->headers.SetLayerField("Referer", std::string(referrerText));
  if (flags & INTERNET_FLAG_PRAGMA_NOCACHE) r->headers.SetLayerField("Pragma", "no-cache");

  HINTERNET handle = RegisterHandle(r);
  INTERNET_ASYNC_RESULT created{reinterpret_cast<DWORD_PTR>(handle), 0};
  Report(*r, INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
  return handle;
}

BOOL HttpAddRequestHeadersA(HINTERNET request, const char* headers, DWORD headersLength, DWORD modifiers) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!headers) return Fail(ERROR_INVALID_PARAMETER);
  const size_t length = headersLength == ~DWORD(0) ? std::strlen(headers) : headersLength;
  std::lock_guard lock(r->session->mutex);
  if (DWORD failure = r->headers.Apply(std::string_view(headers, length), modifiers)) return Fail(failure);
  return TRUE;
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (DWORD failure = Send(*r, headers, headersLength, optional, optionalLength)) return Fail(failure);
  return TRUE;
}

BOOL HttpSendRequestExA(HINTERNET request, INTERNET_BUFFERSA* buffersIn, INTERNET_BUFFERSA*, DWORD,
                        DWORD_PTR) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (buffersIn && buffersIn->dwStructSize != sizeof(INTERNET_BUFFERSA)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD failure =
      buffersIn ? Send(*r, buffersIn->lpcszHeader, buffersIn->dwHeadersLength, buffersIn->lpvBuffer,
                       buffersIn->dwBufferLength)
                : Send(*r, nullptr, 0, nullptr, 0);
  if ((r->session->flags & INTERNET_FLAG_ASYNC) && !r->closed) {
    INTERNET_ASYNC_RESULT result{failure ? 0u : 1u, failure};
    Report(*r, INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof result);
  }
  if (failure) return Fail(failure);
  return TRUE;
}

BOOL HttpEndRequestA(HINTERNET request, INTERNET_BUFFERSA*, DWORD, DWORD_PTR) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!r->sendCompleted) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  return TRUE;
}

BOOL InternetWriteFile(HINTERNET request, const void*, DWORD, DWORD* written) {
  DWORD error = 0;
  if (written) *written = 0;
  if (!FindHandle(request)) return Fail(ERROR_INVALID_HANDLE);
  (void)error;
  return Fail(ERROR_INTERNET_NOT_IMPLEMENTED);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, DWORD* bufferLength, DWORD* index) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!bufferLength) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD code = infoLevel & HTTP_QUERY_HEADER_MASK;
  const DWORD modifiers = infoLevel & HTTP_QUERY_MODIFIER_FLAGS_MASK;
  if (modifiers & (HTTP_QUERY_FLAG_SYSTEMTIME | HTTP_QUERY_FLAG_COALESCE)) return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
  if (code > HTTP_QUERY_MAX && code != HTTP_QUERY_CUSTOM) return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);

  std::string customName;
  if (code == HTTP_QUERY_CUSTOM) {
    if (!buffer) return Fail(ERROR_INVALID_PARAMETER);
    const char* text = static_cast<const char*>(buffer);
    customName.assign(text, strnlen(text, *bufferLength));
  }
  const DWORD at = index ? *index : 0;
  QueryAnswer answer;
  {
    std::lock_guard lock(r->session->mutex);
    if (modifiers & HTTP_QUERY_FLAG_REQUEST_HEADERS) {
      error = QueryRequest(r->headers, r->RequestLine(), r->verb, code, customName, at, answer);
    } else if (!r->response) {
      error = ERROR_HTTP_HEADER_NOT_FOUND;
    } else {
      error = QueryResponse(*r->response, code, customName, at, answer);
    }
  }
  if (error) return Fail(error);

  if (modifiers & HTTP_QUERY_FLAG_NUMBER) {
    if (!buffer || *bufferLength < sizeof(DWORD)) {
      *bufferLength = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    const DWORD value = LeadingNumber(answer.value);
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof(DWORD);
  } else if (DWORD failure = CopyText(answer.value, buffer, bufferLength)) {
    return Fail(failure);
  }
  if (index && answer.multiValued) ++*index;
  return TRUE;
}

BOOL InternetQueryDataAvailable(HINTERNET request, DWORD* available, DWORD, DWORD_PTR) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!available) return Fail(ERROR_INVALID_PARAMETER);
  if (!r->haveResponse || r->busy) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  BusyGuard busy(*r);
  if (DWORD failure = WaitForBody(*r)) return Fail(failure);
  std::lock_guard lock(r->session->mutex);
  *available = DWORD(std::min<size_t>(r->buffer.Size(), 0xFFFFFFFFu));
  return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, DWORD* read) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!read || (!buffer && toRead)) return Fail(ERROR_INVALID_PARAMETER);
  *read = 0;
  if (!r->haveResponse || r->busy) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (toRead == 0) return TRUE;
  BusyGuard busy(*r);
  if (DWORD failure = WaitForBody(*r)) return Fail(failure);
  *read = DWORD(ReadBody(*r, static_cast<char*>(buffer), toRead));
  return TRUE;
}

BOOL InternetReadFileExA(HINTERNET request, INTERNET_BUFFERSA* buffersOut, DWORD flags, DWORD_PTR) {
  DWORD error = 0;
  auto r = FindRequest(request, error);
  if (!r) return Fail(error);
  if (!buffersOut || buffersOut->dwStructSize != sizeof(INTERNET_BUFFERSA) ||
      (!buffersOut->lpvBuffer && buffersOut->dwBufferLength))
    return Fail(ERROR_INVALID_PARAMETER);
  if (!r->haveResponse || r->busy) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  BusyGuard busy(*r);
  if (!(flags & IRF_NO_WAIT)) {
    if (DWORD failure = WaitForBody(*r)) return Fail(failure);
  } else {
    std::lock_guard lock(r->session->mutex);
    if (r->buffer.Size() == 0 && r->bodyError) {
      SetResponseInfo(r->bodyError, r->bodyErrorText);
      return Fail(r->bodyError);
    }
  }
  buffersOut->dwBufferLength =
      DWORD(ReadBody(*r, static_cast<char*>(buffersOut->lpvBuffer), buffersOut->dwBufferLength));
  return TRUE;
}

}  // namespace wininet
