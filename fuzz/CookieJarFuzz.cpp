// The cookie jar: Set-Cookie lines received from a URL are stored, then the jar is asked for
// the Cookie header of that URL, through the layer's functions and the cookie API.
//
// Input: the request URL up to the first LF, then one Set-Cookie value per line; a line that
// starts with "!" goes through InternetSetCookieA instead (without the "!"). The jar is
// emptied after every input.
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/System.h"
#include "platform/wininet/CookieJar.h"

namespace {

using namespace wininet;

void CheckHeader(std::string_view header, std::string_view url) {
  fuzz::Check(header.size() <= detail::kMaxCookieHeaderLength, "Cookie header over its limit", url);
  fuzz::Check(header.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
              "Cookie header holds CR, LF or NUL", header);
}

struct ClearJarOnExit {
  ~ClearJarOnExit() { detail::ClearCookieJar(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ClearJarOnExit clear;
  std::string_view input = fuzz::AsText(data, size);
  const std::string url(fuzz::TakeLine(input));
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
  return 0;
}
