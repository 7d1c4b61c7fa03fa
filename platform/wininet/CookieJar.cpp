#include "platform/wininet/CookieJar.h"

#include <libpsl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/HttpDate.h"
#include "platform/wininet/Url.h"

namespace wininet {

namespace detail {

namespace {

constexpr int64_t kSessionExpiry = std::numeric_limits<int64_t>::max();

struct Cookie {
  std::string name, value;
  std::string domain;  // lower case, without a leading dot
  std::string path;
  int64_t expiry = kSessionExpiry;  // seconds since 1970
  bool hostOnly = true;
  bool secure = false;
  bool httpOnly = false;
  uint64_t creation = 0;    // order of arrival, kept when a cookie is replaced
  uint64_t lastAccess = 0;  // order of last use, for eviction
};

// What a request URL gives the jar.
struct Target {
  std::string host;  // lower case
  std::string path;  // the path, "/" when empty
  bool secure = false;
};

enum class Origin : uint8_t { kHttp, kApi };

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsIpAddress(std::string_view host) noexcept {
  if (!host.empty() && host[0] == '[') return true;
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

// The public suffix list: the newer of the list compiled into libpsl and the system's copy.
const psl_ctx_t* SuffixList() {
  struct Free {
    void operator()(psl_ctx_t* list) const { psl_free(list); }
  };
  static const std::unique_ptr<psl_ctx_t, Free> latest(psl_latest(nullptr));
  return latest ? latest.get() : psl_builtin();
}

// True for a domain under which anyone may register names (co.uk, github.io): no site owns
// it, so no cookie may be set for all of it. Without a list every domain counts as one. The
// list knows no names written with the root's trailing dot ("co.uk." is the same domain as
// "co.uk"), so it is asked without it.
bool IsPublicSuffix(std::string_view domain) {
  if (domain.ends_with('.')) domain.remove_suffix(1);
  return psl_is_public_suffix(SuffixList(), std::string(domain).c_str()) != 0;
}

bool DomainMatches(std::string_view host, std::string_view domain) noexcept {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.' &&
         !IsIpAddress(host);
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath) noexcept {
  if (!requestPath.starts_with(cookiePath)) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         requestPath[cookiePath.size()] == '/';
}

// The directory of the request path: the cookie's path when it names none.
std::string DefaultPath(std::string_view requestPath) {
  if (requestPath.empty() || requestPath[0] != '/') return "/";
  const size_t slash = requestPath.rfind('/');
  return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

bool HasControlBytes(std::string_view s) noexcept {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return true;
  }
  return false;
}

bool ParseTarget(std::string_view url, Target& out) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return false;
  if (parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.host.empty()) return false;
  out.host = rtl::LowerCase(parts.host);
  out.path = parts.path.empty() ? "/" : std::move(parts.path);
  out.secure = parts.scheme == INTERNET_SCHEME_HTTPS;
  return true;
}

// Reads one Set-Cookie line into a cookie for the target; false when the line is to be ignored.
bool ParseSetCookie(std::string_view line, const Target& target, int64_t now, Cookie& c) {
  if (line.size() > kMaxSetCookieLineLength) return false;
  const size_t end = std::min(line.find(';'), line.size());
  const std::string_view pair = line.substr(0, end);
  const size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view name = rtl::Trim(pair.substr(0, eq));
  const std::string_view value = rtl::Trim(pair.substr(eq + 1));
  if (name.empty() || name.size() + value.size() > kMaxCookieNameValueLength) return false;
  // A line break or other control byte would split the Cookie header it is sent in.
  if (HasControlBytes(name) || HasControlBytes(value)) return false;
  c.name = std::string(name);
  c.value = std::string(value);

  bool hasMaxAge = false, hasExpires = false, hasDomain = false;
  int64_t maxAgeExpiry = 0, expiresExpiry = 0;
  std::string domain;
  std::string path;
  std::string_view rest = end < line.size() ? line.substr(end + 1) : std::string_view();
  while (!rest.empty()) {
    const size_t next = std::min(rest.find(';'), rest.size());
    const std::string_view av = rest.substr(0, next);
    rest = next < rest.size() ? rest.substr(next + 1) : std::string_view();
    const size_t avEq = av.find('=');
    const std::string_view attr = rtl::Trim(av.substr(0, avEq));
    const std::string_view arg = avEq == std::string_view::npos ? std::string_view() : rtl::Trim(av.substr(avEq + 1));
    if (rtl::SameText(attr, "expires")) {
      int64_t when = 0;
      if (ParseHttpDate(arg, when)) {
        hasExpires = true;
        expiresExpiry = when;
      }
    } else if (rtl::SameText(attr, "max-age")) {
      const bool negative = !arg.empty() && arg[0] == '-';
      const std::string_view digits = negative ? arg.substr(1) : arg;
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      hasMaxAge = true;
      int64_t delta = 0;
      for (char ch : digits) {
        if (delta > (std::numeric_limits<int64_t>::max() - 9) / 10) {
          delta = std::numeric_limits<int64_t>::max();
          break;
        }
        delta = delta * 10 + (ch - '0');
      }
      if (negative || delta == 0)
        maxAgeExpiry = std::numeric_limits<int64_t>::min();
      else
        maxAgeExpiry = delta >= kSessionExpiry - 1 - now ? kSessionExpiry - 1 : now + delta;
    } else if (rtl::SameText(attr, "domain")) {
      if (arg.empty()) continue;
      hasDomain = true;
      domain = rtl::LowerCase(arg[0] == '.' ? arg.substr(1) : arg);
    } else if (rtl::SameText(attr, "path")) {
      path = (arg.empty() || arg[0] != '/') ? std::string() : std::string(arg);
    } else if (rtl::SameText(attr, "secure")) {
      c.secure = true;
    } else if (rtl::SameText(attr, "httponly")) {
      c.httpOnly = true;
    }
  }
  if (hasMaxAge)
    c.expiry = maxAgeExpiry;
  else if (hasExpires)
    c.expiry = expiresExpiry;

  if (hasDomain && domain != target.host) {
    // Only the host itself, or a domain above it that has more than one label and is not a
    // public suffix.
    if (IsIpAddress(target.host) || domain.find('.') == std::string::npos || !DomainMatches(target.host, domain) ||
        IsPublicSuffix(domain))
      return false;
    c.hostOnly = false;
    c.domain = std::move(domain);
  } else {
    // A public suffix that names itself keeps its cookie to itself.
    c.hostOnly = !hasDomain || domain.find('.') == std::string::npos || IsIpAddress(target.host) ||
                 IsPublicSuffix(domain);
    c.domain = target.host;
  }
  c.path = path.empty() ? DefaultPath(target.path) : std::move(path);
  return true;
}

class Jar {
public:
  // False when the cookie was refused.
  bool Store(std::string_view url, std::string_view line, Origin origin) {
    Target target;
    if (!ParseTarget(url, target)) return false;
    const int64_t now = Now();
    Cookie c;
    if (!ParseSetCookie(line, target, now, c)) return false;
    if (c.httpOnly && origin == Origin::kApi) return false;

    std::lock_guard<std::mutex> lock(mutex_);
    auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& old) {
      return old.name == c.name && old.domain == c.domain && old.path == c.path;
    });
    c.creation = ++sequence_;
    c.lastAccess = c.creation;
    if (same != cookies_.end()) {
      if (same->httpOnly && origin == Origin::kApi) return false;
      c.creation = same->creation;
      cookies_.erase(same);
    }
    if (c.expiry <= now) return true;  // a cookie sent to delete itself
    cookies_.push_back(std::move(c));
    Evict(cookies_.back().domain, now);
    return true;
  }

  std::string HeaderFor(const Target& target, bool includeHttpOnly) {
    const int64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Cookie*> matches;
    for (Cookie& c : cookies_) {
      if (c.expiry <= now) continue;
      if (c.hostOnly ? c.domain != target.host : !DomainMatches(target.host, c.domain)) continue;
      if (!PathMatches(target.path, c.path)) continue;
      if (c.secure && !target.secure) continue;
      if (c.httpOnly && !includeHttpOnly) continue;
      matches.push_back(&c);
    }
    std::sort(matches.begin(), matches.end(), [](const Cookie* a, const Cookie* b) {
      return a->path.size() != b->path.size() ? a->path.size() > b->path.size() : a->creation < b->creation;
    });
    std::string header;
    for (Cookie* c : matches) {
      const size_t add = (header.empty() ? 0 : 2) + c->name.size() + 1 + c->value.size();
      if (header.size() + add > kMaxCookieHeaderLength) break;
      if (!header.empty()) header += "; ";
      header += c->name;
      header += '=';
      header += c->value;
      c->lastAccess = ++sequence_;
    }
    return header;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    cookies_.clear();
  }

private:
  // Drops expired cookies, then the least recently used ones of the domain and of the jar
  // beyond their limits.
  void Evict(const std::string& domain, int64_t now) {
    std::erase_if(cookies_, [now](const Cookie& c) { return c.expiry <= now; });
    auto dropOldest = [this](auto&& inScope, size_t limit) {
      size_t count = size_t(std::count_if(cookies_.begin(), cookies_.end(), inScope));
      while (count > limit) {
        auto oldest = cookies_.end();
        for (auto it = cookies_.begin(); it != cookies_.end(); ++it)
          if (inScope(*it) && (oldest == cookies_.end() || it->lastAccess < oldest->lastAccess)) oldest = it;
        cookies_.erase(oldest);
        --count;
      }
    };
    dropOldest([&domain](const Cookie& c) { return c.domain == domain; }, kMaxCookiesPerDomain);
    dropOldest([](const Cookie&) { return true; }, kMaxCookies);
  }

  std::mutex mutex_;
  std::vector<Cookie> cookies_;
  uint64_t sequence_ = 0;
};

Jar& TheJar() {
  static Jar jar;
  return jar;
}

}  // namespace

std::string CookieHeaderFor(std::string_view url, bool includeHttpOnly) {
  Target target;
  if (!ParseTarget(url, target)) return {};
  return TheJar().HeaderFor(target, includeHttpOnly);
}

void StoreSetCookie(std::string_view url, std::string_view setCookieValue) {
  (void)TheJar().Store(url, setCookieValue, Origin::kHttp);
}

void ClearCookieJar() { TheJar().Clear(); }

}  // namespace detail

BOOL InternetGetCookieA(const char* lpszUrl, const char* /*lpszCookieName*/, char* lpszCookieData,
                        DWORD* lpdwSize) {
  if (lpszUrl == nullptr || lpdwSize == nullptr) {
    rtl::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  detail::UrlParts parts;
  const DWORD rc = detail::SplitUrlWithError(lpszUrl, parts);
  if (rc != ERROR_SUCCESS) {
    rtl::SetLastError(rc);
    return FALSE;
  }
  const std::string header = detail::CookieHeaderFor(lpszUrl, false);
  if (header.empty()) {
    rtl::SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  const DWORD needed = DWORD(header.size() + 1);
  if (lpszCookieData == nullptr) {
    *lpdwSize = needed;
    return TRUE;
  }
  if (*lpdwSize < needed) {
    *lpdwSize = needed;
    rtl::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpszCookieData, header.c_str(), needed);
  *lpdwSize = needed;
  return TRUE;
}

BOOL InternetSetCookieA(const char* lpszUrl, const char* lpszCookieName, const char* lpszCookieData) {
  if (lpszUrl == nullptr || lpszCookieData == nullptr) {
    rtl::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  detail::UrlParts parts;
  DWORD rc = detail::SplitUrlWithError(lpszUrl, parts);
  if (rc == ERROR_SUCCESS && parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS)
    rc = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  if (rc == ERROR_SUCCESS && parts.host.empty()) rc = ERROR_INTERNET_INVALID_URL;
  if (rc != ERROR_SUCCESS) {
    rtl::SetLastError(rc);
    return FALSE;
  }
  std::string line;
  if (lpszCookieName != nullptr && *lpszCookieName != '\0') {
    line = lpszCookieName;
    line += '=';
  }
  line += lpszCookieData;
  const std::string_view pair = std::string_view(line).substr(0, line.find(';'));
  if (pair.find('=') == std::string_view::npos) {
    rtl::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!detail::TheJar().Store(lpszUrl, line, detail::Origin::kApi)) {
    rtl::SetLastError(ERROR_HTTP_COOKIE_DECLINED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace wininet
