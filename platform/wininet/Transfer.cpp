#include "platform/wininet/Transfer.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/CookieJar.h"
#include "platform/wininet/Errors.h"
#include "platform/wininet/Tls.h"
#include "platform/wininet/Url.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace wininet::detail {

namespace {

constexpr int kMaxRedirects = 10;
constexpr size_t kMaxDrainedRedirectBody = 64 * 1024;
constexpr int kPollMilliseconds = 50;
// How long a wait on the main thread goes at most without running the event pump.
constexpr int kPumpMilliseconds = 20;

using Lock = std::unique_lock<std::recursive_mutex>;

void Queue(Request& r, DWORD status) { r.events.push_back({status, Event::evPlain, 0, {}, {}}); }
void QueueText(Request& r, DWORD status, std::string text) {
  r.events.push_back({status, Event::evText, 0, std::move(text), {}});
}
void QueueNumber(Request& r, DWORD status, DWORD number) {
  r.events.push_back({status, Event::evNumber, number, {}, {}});
}

void QueueSent(Request& r) {
  if (r.hop.sentReported) return;
  r.hop.sentReported = true;
  QueueNumber(r, INTERNET_STATUS_REQUEST_SENT, r.hop.bytesSent);
  Queue(r, INTERNET_STATUS_RECEIVING_RESPONSE);
}

// ---- libcurl callbacks: they record and queue, and never call out of the layer ----

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  const size_t n = size * count;
  r.hop.lastActivity = rtl::GetTickCount64();
  // Lines after a final head and before another request went out are the trailer of a
  // chunked body, whatever they look like.
  if (r.hop.parsing && !r.hop.awaitingHead) return n;
  if (!r.hop.parsing || r.hop.parsing->complete) {
    QueueSent(r);
    // A new head after a final one: libcurl answered an authentication challenge, and the
    // earlier body is not this response's.
    if (r.hop.parsing && !r.hop.parsing->IsInterim()) r.buffer.Clear();
    r.hop.parsing = std::make_shared<ResponseHead>();
  }
  if (!AddResponseLine(*r.hop.parsing, std::string_view(data, n))) {
    r.hop.badHead = true;
    return 0;
  }
  if (!r.hop.parsing->complete) return n;
  r.events.push_back({0, Event::evHead, 0, {}, r.hop.parsing});
  const ResponseHead& head = *r.hop.parsing;
  if (head.IsInterim()) return n;
  r.hop.awaitingHead = false;
  if (r.hop.noBody || head.statusCode == 204 || head.statusCode == 304) return n;
  if (const std::string_view coding = UnsupportedTransferCoding(head); !coding.empty()) {
    // Ends the transfer before libcurl decodes a byte of the body.
    r.hop.refusedCoding.assign(coding);
    return 0;
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  if (r.buffer.Full()) {
    r.hop.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  const size_t n = size * count;
  r.buffer.Append(data, n);
  r.hop.lastActivity = rtl::GetTickCount64();
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
  Request& r = *static_cast<Request*>(user);
  if (r.closed) return 1;
  if (r.hop.prereqDone && r.hop.headerOutSeen && !r.hop.sentReported &&
      (ulTotal == 0 || ulNow >= ulTotal))
    QueueSent(r);
  return 0;
}

int OnDebug(CURL*, curl_infotype type, char*, size_t size, void* user) {
  Request& r = *static_cast<Request*>(user);
  switch (type) {
    case CURLINFO_HEADER_OUT:
      r.hop.headerOutSeen = true;
      r.hop.awaitingHead = true;
      r.hop.bytesSent += DWORD(size);
      break;
    case CURLINFO_DATA_OUT:
      r.hop.bytesSent += DWORD(size);
      break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN:
      r.hop.lastActivity = rtl::GetTickCount64();
      break;
    default:
      break;
  }
  return 0;
}

[[nodiscard]] std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  Request& r = *static_cast<Request*>(user);
  curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd == CURL_SOCKET_BAD) return fd;
  if (!r.hop.socketOpened) {
    r.hop.socketOpened = true;
    const std::string ip = AddressText(&address->addr);
    QueueText(r, INTERNET_STATUS_RESOLVING_NAME, r.current.host);
    QueueText(r, INTERNET_STATUS_NAME_RESOLVED, ip);
    QueueText(r, INTERNET_STATUS_CONNECTING_TO_SERVER, ip);
  }
  return fd;
}

int OnPrerequest(void* user, char* primaryIp, char*, int, int) {
  Request& r = *static_cast<Request*>(user);
  r.hop.prereqDone = true;
  r.hop.lastActivity = rtl::GetTickCount64();
  if (r.hop.socketOpened) QueueText(r, INTERNET_STATUS_CONNECTED_TO_SERVER, primaryIp ? primaryIp : "");
  if (r.current.secure) CaptureTlsInfo(r.hop.easy, r.tls);
  if (r.hop.cookiesSent) QueueNumber(r, INTERNET_STATUS_COOKIE_SENT, r.hop.cookiesSent);
  Queue(r, INTERNET_STATUS_SENDING_REQUEST);
  return CURL_PREREQFUNC_OK;
}

// ---- hops ----

[[nodiscard]] bool SameOrigin(const Target& a, const Target& b) {
  return a.secure == b.secure && a.port == b.port && rtl::SameText(a.host, b.host);
}

// True when the host is on the session's bypass list.
[[nodiscard]] bool Bypassed(std::string_view bypass, std::string_view host) {
  while (!bypass.empty()) {
    size_t end = bypass.find_first_of("\r\n ;,\t");
    std::string_view entry = bypass.substr(0, end);
    bypass = end == std::string_view::npos ? std::string_view() : bypass.substr(end + 1);
    if (entry.empty()) continue;
    if (rtl::SameText(entry, "<local>")) {
      if (host.find('.') == std::string_view::npos) return true;
      continue;
    }
    if (entry.front() == '*') entry.remove_prefix(1);
    if (!entry.empty() && entry.front() == '.') {
      if (host.size() > entry.size() && rtl::SameText(host.substr(host.size() - entry.size()), entry))
        return true;
      continue;
    }
    if (rtl::SameText(entry, host)) return true;
  }
  return false;
}

// The proxy of a PROXY session for this hop: "host:port", or per scheme "http=h:p https=h:p".
[[nodiscard]] std::string ProxyFor(const Session& s, const Target& t) {
  std::string_view text = s.proxy;
  std::string_view chosen;
  std::string_view fallback;
  while (!text.empty()) {
    size_t end = text.find_first_of(" ;\t");
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (fallback.empty()) fallback = entry;
      continue;
    }
    if (rtl::SameText(entry.substr(0, eq), t.secure ? "https" : "http")) chosen = entry.substr(eq + 1);
  }
  return std::string(chosen.empty() ? fallback : chosen);
}

void SetProxy(Request& r, CURL* easy) {
  const Session& s = *r.session;
  switch (s.accessType) {
    case INTERNET_OPEN_TYPE_PROXY: {
      std::string proxy = Bypassed(s.proxyBypass, r.current.host) ? std::string() : ProxyFor(s, r.current);
      curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
      if (!proxy.empty()) {
        r.requestFlags |= INTERNET_REQFLAG_VIA_PROXY;
        if (!r.proxyUser.empty()) {
          curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, r.proxyUser.c_str());
          curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, r.proxyPassword.c_str());
        }
      }
      break;
    }
    case INTERNET_OPEN_TYPE_PRECONFIG:
    case INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY:
      break;  // the environment's proxy settings, as libcurl reads them
    default:
      curl_easy_setopt(easy, CURLOPT_PROXY, "");  // direct: environment proxies never apply
      break;
  }
}

void FreeHop(Request& r) {
  Hop& h = r.hop;
  if (h.easy) {
    curl_multi_remove_handle(r.session->multi, h.easy);
    curl_easy_cleanup(h.easy);
  }
  if (h.headerList) curl_slist_free_all(h.headerList);
  h = Hop{};
}

[[nodiscard]] DWORD StartHop(Request& r, const std::string& method, bool withBody) {
  Lock lock(r.session->mutex);
  FreeHop(r);
  Hop& h = r.hop;
  h.easy = curl_easy_init();
  if (!h.easy) return ERROR_NOT_ENOUGH_MEMORY;
  CURL* e = h.easy;
  h.url = r.current.Url();
  h.lastActivity = rtl::GetTickCount64();

  const std::string base = r.current.Origin() + "/";
  curl_easy_setopt(e, CURLOPT_URL, base.c_str());
  curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, r.current.path.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, r.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.options.connectTimeout ? r.options.connectTimeout : 60000));

  if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    h.noBody = true;
  } else if (withBody || method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(withBody ? r.body.size() : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, withBody ? r.body.data() : "");
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // The request's header list goes out as recorded; what libcurl would add on its own and
  // the caller did not ask for is switched off.
  r.headers.SetLayerField("Host", r.current.HostHeader());
  auto append = [&h](const std::string& line) { h.headerList = curl_slist_append(h.headerList, line.c_str()); };
  for (const HeaderField& f : r.headers.Fields()) append(f.name + ": " + f.value);
  if (!r.headers.Find("Accept")) append("Accept:");
  if (!r.headers.Find("Expect")) append("Expect:");
  if (!r.headers.Find("Content-Type")) append("Content-Type:");
  if (!(r.flags & INTERNET_FLAG_NO_COOKIES) && !r.headers.Find("Cookie")) {
    std::string cookies = CookieHeaderFor(h.url, true);
    if (!cookies.empty()) {
      h.cookiesSent = DWORD(std::count(cookies.begin(), cookies.end(), ';') + 1);
      append("Cookie: " + cookies);
    }
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headerList);

  if (!(r.flags & INTERNET_FLAG_NO_AUTH) && !r.user.empty() && SameOrigin(r.current, r.first)) {
    curl_easy_setopt(e, CURLOPT_USERNAME, r.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, r.password.c_str());
    // More than one method: libcurl waits for the server's challenge before sending any.
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    h.authAnswered = true;
  }
  SetProxy(r, e);
  if (r.current.secure) ConfigureTls(e, r.flags);

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
  curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &OnDebug);
  curl_easy_setopt(e, CURLOPT_DEBUGDATA, &r);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &r);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnPrerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &r);

  if (curl_multi_add_handle(r.session->multi, e) != CURLM_OK) {
    FreeHop(r);
    return ERROR_INTERNET_INTERNAL_ERROR;
  }
  return 0;
}

// Collects finished transfers of the session's multi; any request of the session may be among them.
void CollectFinished(Session& s) {
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Request* owner = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &owner);
    if (!owner) continue;
    owner->hop.done = true;
    owner->hop.result = m->data.result;
    owner->hop.paused = false;
  }
}

[[nodiscard]] DWORD HopError(Request& r) {
  Hop& h = r.hop;
  if (h.timedOut) return ERROR_INTERNET_TIMEOUT;
  if (h.badHead) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  if (!h.refusedCoding.empty()) {
    SetExtendedError(DWORD(CURLE_BAD_CONTENT_ENCODING));
    return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  }
  TransferFailure f;
  f.code = h.result;
  f.responseStarted = h.prereqDone;
  if (h.easy) {
    curl_easy_getinfo(h.easy, CURLINFO_OS_ERRNO, &f.osErrno);
    curl_easy_getinfo(h.easy, CURLINFO_SSL_VERIFYRESULT, &f.sslVerifyResult);
  }
  SetExtendedError(DWORD(h.result));
  // libcurl refuses a head line longer than its own line limit as if memory had run out; the
  // response is what is wrong.
  if (h.result == CURLE_OUT_OF_MEMORY && h.prereqDone && h.awaitingHead) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  return MapCurlError(f);
}

// Delivers queued events as status reports. False when the handle was closed meanwhile.
[[nodiscard]] bool Deliver(Request& r) {
  for (;;) {
    if (r.closed) return false;
    Event ev;
    {
      Lock lock(r.session->mutex);
      if (r.events.empty()) return true;
      ev = std::move(r.events.front());
      r.events.pop_front();
    }
    switch (ev.kind) {
      case Event::evPlain:
        Report(r, ev.status, nullptr, 0);
        break;
      case Event::evText:
        Report(r, ev.status, ev.text.c_str(), DWORD(ev.text.size() + 1));
        break;
      case Event::evNumber:
        Report(r, ev.status, &ev.number, sizeof(DWORD));
        break;
      case Event::evHead: {
        r.response = ev.head;
        if (ev.head->IsInterim()) {
          DWORD code = ev.head->statusCode;
          Report(r, INTERNET_STATUS_INTERMEDIATE_RESPONSE, &code, sizeof code);
          break;
        }
        DWORD bytes = ev.head->byteCount;
        Report(r, INTERNET_STATUS_RESPONSE_RECEIVED, &bytes, sizeof bytes);
        if (r.closed) return false;
        if (!(r.flags & INTERNET_FLAG_NO_COOKIES)) {
          DWORD stored = 0;
          for (size_t i = 0; const HeaderField* f = ev.head->Find("Set-Cookie", i); ++i, ++stored)
            StoreSetCookie(r.hop.url, f->value);
          if (stored) Report(r, INTERNET_STATUS_COOKIE_RECEIVED, &stored, sizeof stored);
        }
        const DWORD code = ev.head->statusCode;
        if (!(r.hop.authAnswered && (code == 401 || code == 407))) r.hop.finalHead = true;
        break;
      }
    }
  }
}

// A wait on the main thread keeps the program's window alive: between polls of at most
// kPumpMilliseconds it runs the application's event pump, so the window repaints and takes
// input while the server is slow. What the pumped handlers may do is bounded: a second send or
// read on this handle is refused (busy), and closing this handle cancels the wait. The session's
// mutex is never held while the pump runs. An exception that leaves the pump is handled by the
// application, not passed through the layer's calls. Returns whether the pump ran.
[[nodiscard]] bool PumpWhileWaiting(uint64_t& lastPump) {
  const uint64_t now = rtl::GetTickCount64();
  if (now - lastPump < uint64_t(kPumpMilliseconds) / 2) return true;
  lastPump = now;
  try {
    return rtl::Application->PumpEvents();
  } catch (...) {
    rtl::Application->HandleException(nullptr);
    return true;
  }
}

// Runs the session's transfers until satisfied() holds or the hop is done. Returns 0, or
// 12017 when the handle was closed while its reports were delivered or while the event pump
// ran.
[[nodiscard]] DWORD Drive(Request& r, const std::function<bool()>& satisfied) {
  const uint64_t waitStart = rtl::GetTickCount64();
  uint64_t lastPump = 0;
  bool pumping = true;  // until the first try shows that this wait has no pump to run
  for (;;) {
    if (!Deliver(r)) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (satisfied() || r.hop.done || !r.hop.easy) return 0;
    {
      Lock lock(r.session->mutex);
      int running = 0;
      curl_multi_perform(r.session->multi, &running);
      CollectFinished(*r.session);
    }
    if (!Deliver(r)) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (satisfied() || r.hop.done) return 0;
    if (r.hop.prereqDone) {
      const uint64_t limit = r.hop.sentReported ? r.options.receiveTimeout : r.options.sendTimeout;
      const uint64_t since = std::max(r.hop.lastActivity, waitStart);
      if (limit != 0 && rtl::GetTickCount64() - since > limit) {
        Lock lock(r.session->mutex);
        r.hop.done = true;
        r.hop.timedOut = true;
        r.requestFlags |= INTERNET_REQFLAG_NET_TIMEOUT;
        curl_multi_remove_handle(r.session->multi, r.hop.easy);
        return 0;
      }
    }
    {
      Lock lock(r.session->mutex);
      curl_multi_poll(r.session->multi, nullptr, 0, pumping ? kPumpMilliseconds : kPollMilliseconds, nullptr);
    }
    if (pumping) {
      pumping = PumpWhileWaiting(lastPump);
      if (r.closed) return ERROR_INTERNET_OPERATION_CANCELLED;
    }
  }
}

void Resume(Request& r) {
  Lock lock(r.session->mutex);
  if (r.hop.paused && r.hop.easy && !r.hop.done && r.buffer.BelowResumeMark()) {
    r.hop.paused = false;
    r.hop.lastActivity = rtl::GetTickCount64();
    curl_easy_pause(r.hop.easy, CURLPAUSE_CONT);
  }
}

// Runs the hop until its final head is in. Returns 0 or the error.
[[nodiscard]] DWORD RunToHead(Request& r) {
  DWORD error = Drive(r, [&] { return r.hop.finalHead || (r.hop.paused && r.response); });
  if (error) return error;
  if (r.hop.finalHead) return 0;
  if (r.hop.paused || (r.hop.done && r.hop.result == CURLE_OK && !r.hop.timedOut && !r.hop.badHead)) {
    // An answered challenge that libcurl did not retry: the last head is the response.
    if (r.response && !r.response->IsInterim()) {
      r.hop.finalHead = true;
      return 0;
    }
    if (r.hop.done) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  }
  if (r.hop.result == CURLE_COULDNT_RESOLVE_HOST && !r.hop.socketOpened) {
    Report(r, INTERNET_STATUS_RESOLVING_NAME, r.current.host.c_str(), DWORD(r.current.host.size() + 1));
    if (r.closed) return ERROR_INTERNET_OPERATION_CANCELLED;
  }
  return HopError(r);
}

// Reads and drops what is left of a redirect's body so that its connection can serve the
// next hop; a long or stalled body just ends the hop.
[[nodiscard]] DWORD DrainHop(Request& r) {
  size_t drained = 0;
  for (;;) {
    {
      Lock lock(r.session->mutex);
      drained += r.buffer.Size();
      r.buffer.Clear();
    }
    if (r.hop.done || drained > kMaxDrainedRedirectBody) return 0;
    Resume(r);
    if (DWORD error = Drive(r, [&] { return r.buffer.Size() > 0; })) return error;
  }
}

[[nodiscard]] bool IsRedirect(DWORD code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

}  // namespace

std::string Target::Origin() const {
  std::string out = secure ? "https://" : "http://";
  const bool ipv6 = host.find(':') != std::string::npos && (host.empty() || host.front() != '[');
  if (ipv6) out += '[';
  out += host;
  if (ipv6) out += ']';
  if (port != (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT)) {
    out += ':';
    out += std::to_string(port);
  }
  return out;
}

std::string Target::HostHeader() const {
  std::string origin = Origin();
  return origin.substr(secure ? 8 : 7);
}

std::string Request::RequestLine() const {
  return verb + " " + current.path + " " + (http10 ? "HTTP/1.0" : "HTTP/1.1");
}

Request::~Request() {
  if (session) {
    Lock lock(session->mutex);
    FreeHop(*this);
  }
}

void AbortTransfer(Request& r) {
  Lock lock(r.session->mutex);
  FreeHop(r);
}

DWORD SendRequest(Request& r) {
  {
    Lock lock(r.session->mutex);
    FreeHop(r);
    r.buffer.Clear();
    r.events.clear();
    r.response.reset();
    r.haveResponse = false;
    r.sendCompleted = false;
    r.bodyError = 0;
    r.bodyErrorText.clear();
    r.requestFlags &= ~(INTERNET_REQFLAG_NET_TIMEOUT | INTERNET_REQFLAG_VIA_PROXY);
    r.tls = TlsInfo{};
    r.current = r.first;
  }
  if (r.session->offline) return ERROR_FILE_NOT_FOUND;
  SetExtendedError(0);
  SetResponseInfo(0, {});

  std::string method = r.verb;
  bool withBody = !r.body.empty();
  for (int hops = 0;; ++hops) {
    if (DWORD error = StartHop(r, method, withBody)) return error;
    if (DWORD error = RunToHead(r)) {
      AbortTransfer(r);
      return error;
    }
    const ResponseHead& head = *r.response;
    const HeaderField* location = head.Find("Location");
    if ((r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) || !IsRedirect(head.statusCode) || !location ||
        location->value.empty())
      break;

    const std::string next = ResolveUrl(r.hop.url, location->value);
    UrlParts parts;
    const bool web = !next.empty() && SplitUrl(next, parts) &&
                     (parts.scheme == INTERNET_SCHEME_HTTP || parts.scheme == INTERNET_SCHEME_HTTPS) &&
                     !parts.host.empty();
    const bool toHttp = web && r.current.secure && parts.scheme == INTERNET_SCHEME_HTTP;
    if (toHttp && !(r.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP)) {
      AbortTransfer(r);
      return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    }
    if (web && hops + 1 > kMaxRedirects) {
      AbortTransfer(r);
      return ERROR_HTTP_REDIRECT_FAILED;
    }
    Target target;
    if (web) {
      target.secure = parts.scheme == INTERNET_SCHEME_HTTPS;
      target.host = parts.host;
      if (target.host.size() > 2 && target.host.front() == '[' && target.host.back() == ']')
        target.host = target.host.substr(1, target.host.size() - 2);
      target.port =
          parts.port ? parts.port : (target.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
      target.path = parts.path.empty() ? "/" : parts.path;
      std::string_view extra = parts.extra;
      extra = extra.substr(0, extra.find('#'));
      target.path.append(extra);
      Lock lock(r.session->mutex);
      if (!SameOrigin(target, r.current)) {
        // Credentials the caller meant for one server never travel to another. They go before
        // the redirect is reported, so that what the caller adds for the new server then
        // (its own cookies) goes with the hop.
        r.headers.RemoveAll("Cookie");
        r.headers.RemoveAll("Authorization");
        r.headers.RemoveAll("Proxy-Authorization");
      }
    }
    const std::string reported = next.empty() ? location->value : next;
    Report(r, INTERNET_STATUS_REDIRECT, reported.c_str(), DWORD(reported.size() + 1));
    if (r.closed) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (!web) {
      AbortTransfer(r);
      return ERROR_HTTP_REDIRECT_FAILED;
    }
    if (DWORD error = DrainHop(r)) return error;
    {
      Lock lock(r.session->mutex);
      r.current = std::move(target);
    }
    const DWORD code = head.statusCode;
    if ((code == 303 && method != "HEAD") || (code <= 302 && method == "POST")) {
      method = "GET";
      withBody = false;
    }
  }
  r.haveResponse = true;
  r.sendCompleted = true;
  return 0;
}

DWORD WaitForBody(Request& r) {
  for (;;) {
    {
      Lock lock(r.session->mutex);
      if (r.buffer.Size() > 0) return 0;
      if (!r.bodyError && r.hop.easy && r.hop.done) {
        if (r.hop.result != CURLE_OK || r.hop.timedOut) {
          if (!r.hop.refusedCoding.empty())
            r.bodyErrorText = "The response's transfer coding \"" + r.hop.refusedCoding + "\" is not supported.";
          r.bodyError = HopError(r);
        }
        FreeHop(r);
      }
      if (r.bodyError) {
        SetResponseInfo(r.bodyError, r.bodyErrorText);
        return r.bodyError;
      }
      if (!r.hop.easy) return 0;  // the body ended and its transfer is gone
    }
    Resume(r);
    if (DWORD error = Drive(r, [&] { return r.buffer.Size() > 0; })) return error;
  }
}

size_t ReadBody(Request& r, char* out, size_t length) {
  size_t n;
  {
    Lock lock(r.session->mutex);
    n = r.buffer.Read(out, length);
  }
  Resume(r);
  return n;
}

}  // namespace wininet::detail
