// The cookie jar: Set-Cookie lines received from a URL are stored, then the jar is asked for
// the Cookie header of that URL, through the layer's functions and the cookie API.
//
// Then, in an empty jar, cookies set from that URL must reach a second URL only as the
// matching rules allow: a host-only cookie only the same host, a domain cookie only that
// domain and its subdomains, a secure cookie only https.
//
// Input: the request URL up to the first LF, the second URL up to the next LF, then one
// Set-Cookie value per line; a line that starts with "!" goes through InternetSetCookieA
// instead (without the "!"). The jar is emptied after every input.
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/CookieJar.h"
#include "platform/wininet/Url.h"

namespace {

using namespace wininet;

void CheckHeader(std::string_view header, std::string_view url) {
  fuzz::Check(header.size() <= detail::kMaxCookieHeaderLength, "Cookie header over its limit", url);
  fuzz::Check(header.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
              "Cookie header holds CR, LF or NUL", header);
}

bool Sends(std::string_view url, std::string_view cookie) {
  const std::string header = detail::CookieHeaderFor(url, true);
  std::string_view rest = header;
  while (!rest.empty()) {
    const size_t end = rest.find("; ");
    if (rest.substr(0, end) == cookie) return true;
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  return false;
}

// Which of three probe cookies set from url reach other.
void CheckIsolation(const std::string& url, const std::string& other) {
  detail::UrlParts from, to;
  if (!detail::SplitUrl(url, from) || !detail::SplitUrl(other, to)) return;
  const std::string fromHost = rtl::LowerCase(from.host), toHost = rtl::LowerCase(to.host);
  const bool sameHost = fromHost == toHost;
  // The probe's Domain is the first host; as every Domain attribute, it loses a leading dot.
  const std::string_view domain = std::string_view(fromHost).substr(fromHost.starts_with('.') ? 1 : 0);
  const bool inDomain = toHost == domain || (toHost.size() > domain.size() && toHost.ends_with(domain) &&
                                             toHost[toHost.size() - domain.size() - 1] == '.');

  detail::ClearCookieJar();
  detail::StoreSetCookie(url, "hostonly=1; Path=/");
  if (Sends(other, "hostonly=1")) fuzz::Check(sameHost, "a host-only cookie reached another host", other);

  detail::ClearCookieJar();
  detail::StoreSetCookie(url, "secure=1; Path=/; Secure");
  if (Sends(other, "secure=1"))
    fuzz::Check(to.scheme == INTERNET_SCHEME_HTTPS, "a secure cookie was sent without https", other);

  detail::ClearCookieJar();
  detail::StoreSetCookie(url, "domain=1; Path=/; Domain=" + from.host);
  if (Sends(other, "domain=1"))
    fuzz::Check(sameHost || inDomain, "a domain cookie reached a host outside its domain", other);
}

struct ClearJarOnExit {
  ~ClearJarOnExit() { detail::ClearCookieJar(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ClearJarOnExit clear;
  std::string_view input = fuzz::AsText(data, size);
  const std::string url(fuzz::TakeLine(input));
  const std::string other(fuzz::TakeLine(input));
  while (!input.empty()) {
    const std::string_view line = fuzz::TakeLine(input);
    if (!line.empty() && line.front() == '!') {
      const std::string apiLine(line.substr(1));
      (void)InternetSetCookieA(url.c_str(), nullptr, apiLine.c_str());
    } else {
      detail::StoreSetCookie(url, line);
    }
  }

  CheckHeader(detail::CookieHeaderFor(url, true), url);
  CheckHeader(detail::CookieHeaderFor(url, false), url);

  DWORD needed = 0;
  if (InternetGetCookieA(url.c_str(), nullptr, nullptr, &needed)) {
    std::vector<char> buffer(needed, '\x7F');
    DWORD length = needed;
    fuzz::Check(InternetGetCookieA(url.c_str(), nullptr, buffer.data(), &length) == TRUE,
                "InternetGetCookieA fails with the size it asked for", url);
    fuzz::Check(length <= needed && std::string_view(buffer.data()) == detail::CookieHeaderFor(url.c_str(), false),
                "InternetGetCookieA gives other text than the jar's header", url);
  } else {
    const DWORD error = rtl::GetLastError();
    fuzz::Check(error == ERROR_NO_MORE_ITEMS || error == ERROR_INTERNET_INVALID_URL ||
                    error == ERROR_INTERNET_UNRECOGNIZED_SCHEME,
                "InternetGetCookieA: unexpected error", url);
  }

  CheckIsolation(url, other);
  return 0;
}
