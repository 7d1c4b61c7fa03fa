/*
 * Takes URLs apart, puts them together, normalises them and resolves relative references, first as
 * helpers on C++ strings and then as the InternetXxxUrlA calls built on them. Cracking, splitting
 * and canonicalizing share ParseUrl, which yields undecoded views into the input; building goes
 * through Join, and resolving uses ParseReference, which accepts any text. The parsing helpers
 * return error codes, and the public calls turn these into FALSE plus the thread's last error
 * through Fail or CopyOut. The views own nothing, so the input text must outlive them. The scheme
 * table is constant and is the only data the functions share.
 */
#include "platform/wininet/Url.h"

#include <cstring>
#include <vector>

#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace wininet {

namespace detail {

namespace {

// One row ties a scheme's name to its code, its default port (0 for none) and the way Join writes
// it.
struct SchemeEntry {
  std::string_view name;
  INTERNET_SCHEME code;
  INTERNET_PORT defaultPort;
  bool hierarchical;  // written "scheme://authority/path" even when the authority is empty
};

// Both lookups scan this table, so a new scheme needs an enum value and a row here. PARTIAL,
// UNKNOWN and DEFAULT have no row, which is why FindScheme returns null for them and callers
// handle DEFAULT separately.
constexpr SchemeEntry kSchemes[] = {
    {"ftp", INTERNET_SCHEME_FTP, INTERNET_DEFAULT_FTP_PORT, true},
    {"gopher", INTERNET_SCHEME_GOPHER, INTERNET_DEFAULT_GOPHER_PORT, true},
    {"http", INTERNET_SCHEME_HTTP, INTERNET_DEFAULT_HTTP_PORT, true},
    {"https", INTERNET_SCHEME_HTTPS, INTERNET_DEFAULT_HTTPS_PORT, true},
    {"file", INTERNET_SCHEME_FILE, 0, true},
    {"news", INTERNET_SCHEME_NEWS, 119, false},
    {"mailto", INTERNET_SCHEME_MAILTO, 0, false},
    {"socks", INTERNET_SCHEME_SOCKS, INTERNET_DEFAULT_SOCKS_PORT, true},
    {"javascript", INTERNET_SCHEME_JAVASCRIPT, 0, false},
    {"vbscript", INTERNET_SCHEME_VBSCRIPT, 0, false},
    {"res", INTERNET_SCHEME_RES, 0, true},
};

const SchemeEntry* FindScheme(INTERNET_SCHEME code) noexcept {
  for (const auto& e : kSchemes)
    if (e.code == code) return &e;
  return nullptr;
}

// Plain ASCII ranges, so the result does not depend on the locale and a negative char is no
// problem, as it would be for isalpha.
bool IsAlpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsControlOrBlank(char c) noexcept {
  // Without the cast, bytes from 0x80 would be negative where char is signed and would pass as
  // control characters.
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

// Decodes every well-formed "%XX"; a "%" not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view s) {
  // One pass only, so decoded output is not decoded again: "%2541" becomes "%41", not "A".
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. For "%41" high
    // is 4 and low is 1, giving 4 * 16 + 1 = 65, "A".
    const int high = s[i] == '%' && i + 2 < s.size() ? rtl::HexDigitValue(s[i + 1]) : -1;
    const int low = high >= 0 ? rtl::HexDigitValue(s[i + 2]) : -1;
    if (low >= 0) {
      out.push_back(char(high * 16 + low));
      // Skips the two digits; the loop's own increment skips the "%".
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

enum EscapeSet : uint8_t {
  kEscapeUnsafe,       // blanks, control bytes, bytes from 0x80, " < > \ ^ ` { | }
  kEscapeSpacesOnly,   // blanks alone
  kEscapeUserInfo,     // the unsafe set, "%" and the delimiters of the authority
  kEscapeNothing,
};

// "%" is outside the unsafe set, so escapes already present survive; only user information treats
// it as a character to escape.
bool NeedsEscape(char c, EscapeSet set) noexcept {
  const auto u = static_cast<unsigned char>(c);
  if (set == kEscapeNothing) return false;
  if (set == kEscapeSpacesOnly) return c == ' ';
  if (u <= 0x20 || u >= 0x7F) return true;
  // strchr also matches the terminating NUL of its list, but a NUL byte has already returned true
  // on the line above.
  if (std::strchr("\"<>\\^`{|}", c) != nullptr) return true;
  return set == kEscapeUserInfo && std::strchr("%:@/?#[]", c) != nullptr;
}

// With the unsafe set "a%20b c" becomes "a%20b%20c"; with percentToo it becomes "a%2520b%20c".
// percentToo works with every set, even the one for spaces alone.
void AppendEscaped(std::string& out, std::string_view s, EscapeSet set, bool percentToo = false) {
  for (char c : s) {
    if (NeedsEscape(c, set) || (percentToo && c == '%')) {
      rtl::detail::AppendPercentEscape(out, static_cast<unsigned char>(c));
    } else {
      out.push_back(c);
    }
  }
}

// A URL split into views of its text, nothing decoded.
struct UrlView {
  // The host keeps the brackets of an IPv6 address, and extra keeps its leading "?" or "#".
  // Everything points into the text given to ParseUrl.
  std::string_view scheme, user, password, host, path, extra;
  bool hasAuthority = false;
  // Set only when digits follow the colon, so an explicit port 0 differs from no port.
  bool hasPort = false;
  INTERNET_PORT port = 0;
};

// Length of a scheme name at the start of s followed by ":", or 0.
size_t SchemeLength(std::string_view s) noexcept {
  // A scheme must start with a letter and end at a colon. "http" without a colon gives 0, while
  // "localhost:8080" gives 9, because "localhost" is a well-formed scheme name.
  if (s.empty() || !IsAlpha(s[0])) return 0;
  size_t i = 1;
  while (i < s.size() && (IsAlpha(s[i]) || IsDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  return i < s.size() && s[i] == ':' ? i : 0;
}

// Fills v from left to right and returns at the first error, so after a failure v may be partly
// filled and should not be used.
DWORD ParseUrl(std::string_view url, UrlView& v) {
  url = rtl::Trim(url);
  const size_t schemeLength = SchemeLength(url);
  if (schemeLength == 0) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  v.scheme = url.substr(0, schemeLength);
  std::string_view rest = url.substr(schemeLength + 1);

  if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    v.hasAuthority = true;
    rest.remove_prefix(2);
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);

    // The last "@" separates the user information, so "a@b@host" gives user "a@b" and host "host".
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      const std::string_view userInfo = authority.substr(0, at);
      // The first colon ends the user name, so a password may contain colons: "u:p:q" is user "u"
      // with password "p:q". Without a colon, substr with npos takes the whole text as the user.
      const size_t colon = userInfo.find(':');
      v.user = userInfo.substr(0, colon);
      if (colon != std::string_view::npos) v.password = userInfo.substr(colon + 1);
      authority.remove_prefix(at + 1);
    }

    std::string_view portText;
    bool hasColon = false;
    // Colons inside brackets belong to an IPv6 address, so the port is looked for only after "]".
    // "[::1]:8080" gives host "[::1]" and port 8080; anything but a colon after the bracket is an
    // error.
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      if (close == std::string_view::npos) return ERROR_INTERNET_INVALID_URL;
      v.host = authority.substr(0, close + 1);
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return ERROR_INTERNET_INVALID_URL;
        hasColon = true;
        portText = after.substr(1);
      }
    } else {
      const size_t colon = authority.find(':');
      v.host = authority.substr(0, colon);
      if (colon != std::string_view::npos) {
        hasColon = true;
        portText = authority.substr(colon + 1);
      }
    }
    for (char c : v.host)
      if (IsControlOrBlank(c)) return ERROR_INTERNET_INVALID_URL;
    // "host:" with nothing after the colon is accepted and means no explicit port.
    if (hasColon && !portText.empty()) {
      // Counts characters, not value, so "000080" is refused although it would equal 80.
      if (portText.size() > INTERNET_MAX_PORT_NUMBER_LENGTH) return ERROR_INTERNET_INVALID_URL;
      uint32_t port = 0;
      for (char c : portText) {
        if (!IsDigit(c)) return ERROR_INTERNET_INVALID_URL;
        port = port * 10 + uint32_t(c - '0');
      }
      if (port > INTERNET_MAX_PORT_NUMBER_VALUE) return ERROR_INTERNET_INVALID_URL;
      v.hasPort = true;
      v.port = INTERNET_PORT(port);
    }
  }

  // Also runs for URLs without "//": "mailto:a@b?subject=x" gets path "a@b" and extra
  // "?subject=x".
  const size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
  v.path = rest.substr(0, pathEnd);
  v.extra = rest.substr(pathEnd);
  return ERROR_SUCCESS;
}

// Removes "." and ".." segments, as reference resolution does.
std::string RemoveDotSegments(std::string_view path) {
  // Works on a copy because the branches for a final "/." or "/.." write a slash into it. For
  // "/a/b/../c", "/a" and "/b" are copied, "/../" drops "/b", and "/c" follows, giving "/a/c".
  std::string in(path);
  std::string out;
  out.reserve(in.size());
  const size_t n = in.size();
  size_t i = 0;
  // compare clips at the end of the text, so a pattern longer than what remains simply does not
  // match.
  auto at = [&](std::string_view s) { return in.compare(i, s.size(), s) == 0; };
  auto rest = [&](std::string_view s) { return n - i == s.size() && at(s); };
  auto popSegment = [&] {
    // Removes the last output segment with its slash. With nothing left to remove the output stays
    // empty, so ".." cannot climb above the root: "/../x" gives "/x".
    const size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
  };
  while (i < n) {
    // Leading "../" and "./" have no segment before them to act on and are dropped.
    if (at("../")) {
      i += 3;
    } else if (at("./")) {
      i += 2;
    } else if (at("/./")) {
      // Advances by two, not three, so the second slash stays to begin the next segment.
      i += 2;
    } else if (rest("/.")) {
      i += 1;
      // Turns the final dot into the slash still to be copied, so "/a/." ends as "/a/" and keeps
      // its trailing slash.
      in[i] = '/';
    } else if (at("/../")) {
      i += 3;
      popSegment();
    } else if (rest("/..")) {
      i += 2;
      // As above, but after the previous segment is dropped: "/a/b/.." becomes "/a/".
      in[i] = '/';
      popSegment();
    } else if (rest(".") || rest("..")) {
      i = n;
    } else {
      // Copies one segment with its leading slash, stopping before the next slash. Empty segments
      // survive, so "/a//b" is unchanged.
      const size_t start = i;
      if (in[i] == '/') ++i;
      while (i < n && in[i] != '/') ++i;
      out.append(in, start, i - start);
    }
  }
  return out;
}

// The generic pieces of a URI reference.
struct Reference {
  // Unlike in UrlView, query and fragment are held without their "?" and "#". The flags tell an
  // empty part from an absent one, so "x?" keeps its question mark when it is written back.
  std::string_view scheme, authority, path, query, fragment;
  bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

// Cannot fail: text that fits no other part ends up in the path.
Reference ParseReference(std::string_view s) {
  Reference r;
  const size_t schemeLength = SchemeLength(s);
  if (schemeLength > 0) {
    r.hasScheme = true;
    r.scheme = s.substr(0, schemeLength);
    s.remove_prefix(schemeLength + 1);
  }
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/') {
    r.hasAuthority = true;
    s.remove_prefix(2);
    const size_t end = std::min(s.find_first_of("/?#"), s.size());
    r.authority = s.substr(0, end);
    s.remove_prefix(end);
  }
  // The fragment is cut off before the query is sought, because a "?" after "#" belongs to the
  // fragment: "a#b?c" has fragment "b?c" and no query.
  const size_t hash = s.find('#');
  if (hash != std::string_view::npos) {
    r.hasFragment = true;
    r.fragment = s.substr(hash + 1);
    s = s.substr(0, hash);
  }
  const size_t question = s.find('?');
  if (question != std::string_view::npos) {
    r.hasQuery = true;
    r.query = s.substr(question + 1);
    s = s.substr(0, question);
  }
  r.path = s;
  return r;
}

// Writes text into the caller's buffer under the layer's buffer rule.
BOOL CopyOut(const std::string& text, char* buffer, DWORD* length) {
  // On failure the length counts the NUL, on success it does not. For "abc" a length of 3 fails
  // and reports 4, while a length of 4 succeeds and reports 3. The buffer is not touched on
  // failure, and length itself must not be null, which the callers check first.
  const size_t needed = text.size() + 1;
  if (buffer == nullptr || *length < needed) {
    *length = DWORD(needed);
    rtl::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  *length = DWORD(text.size());
  return TRUE;
}

BOOL Fail(DWORD code) {
  rtl::SetLastError(code);
  return FALSE;
}

// InternetCanonicalizeUrl's work on an absolute URL; ERROR_SUCCESS or the code.
DWORD Canonicalize(std::string_view url, DWORD flags, std::string& out) {
  // Only the path and extra part are rewritten; the scheme and authority are copied as they stand,
  // with their case, user information and port.
  UrlView v;
  const DWORD rc = ParseUrl(url, v);
  if (rc != ERROR_SUCCESS) return rc;
  // ParseUrl trimmed its own copy of the view. The same trim here makes the offset to the path
  // count from the scheme, so leading blanks are not copied to the output.
  url = rtl::Trim(url);
  std::string path;
  // Dot segments have a meaning only in a path under an authority or starting with "/", so an
  // opaque path such as that of a mailto URL is left alone.
  if ((flags & ICU_NO_META) == 0 && (v.hasAuthority || (!v.path.empty() && v.path[0] == '/')))
    path = RemoveDotSegments(v.path);
  else
    path = std::string(v.path);
  if (v.hasAuthority && path.empty()) path = "/";

  // Valid for an empty path too, since its view still points at the place where the path would
  // begin.
  out.assign(url.substr(0, size_t(v.path.data() - url.data())));
  if (flags & ICU_DECODE) {
    out += PercentDecode(path);
    out += PercentDecode(v.extra);
  } else if (flags & ICU_NO_ENCODE) {
    out += path;
    out += v.extra;
  } else {
    const EscapeSet set = (flags & ICU_ENCODE_SPACES_ONLY) ? kEscapeSpacesOnly : kEscapeUnsafe;
    const bool percent = (flags & ICU_ENCODE_PERCENT) != 0;
    AppendEscaped(out, path, set, percent);
    AppendEscaped(out, v.extra, set, percent);
  }
  return ERROR_SUCCESS;
}

// One text of a URL_COMPONENTSA given to InternetCreateUrl: NULL is empty, a length of 0
// means NUL-terminated.
std::string_view RecordText(const char* text, DWORD length) {
  // The null test must come first, because building a string_view from a null pointer is
  // undefined.
  if (text == nullptr) return {};
  return length == 0 ? std::string_view(text) : std::string_view(text, length);
}

}  // namespace

INTERNET_SCHEME SchemeFromName(std::string_view name) noexcept {
  for (const auto& e : kSchemes)
    if (rtl::SameText(e.name, name)) return e.code;
  return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT DefaultPortOf(INTERNET_SCHEME scheme) noexcept {
  const SchemeEntry* e = FindScheme(scheme);
  return e ? e->defaultPort : 0;
}

// Leaves out unchanged on failure and otherwise fills it with copies that do not depend on url.
// User name and password are decoded only after the split, so "a%40b@h" gives user "a@b" and host
// "h" instead of splitting at the escaped "@". Host, path and extra stay as written.
DWORD SplitUrlWithError(std::string_view url, UrlParts& out) {
  UrlView v;
  const DWORD rc = ParseUrl(url, v);
  if (rc != ERROR_SUCCESS) return rc;
  out.schemeName = std::string(v.scheme);
  out.scheme = SchemeFromName(v.scheme);
  out.host = std::string(v.host);
  out.user = PercentDecode(v.user);
  out.password = PercentDecode(v.password);
  out.path = std::string(v.path);
  out.extra = std::string(v.extra);
  out.hasExplicitPort = v.hasPort;
  out.port = v.hasPort ? v.port : DefaultPortOf(out.scheme);
  return ERROR_SUCCESS;
}

bool SplitUrl(std::string_view url, UrlParts& out) { return SplitUrlWithError(url, out) == ERROR_SUCCESS; }

namespace {

// Writes the parts back in URL order. The parts are taken as they are, with only user name and
// password escaped on request, so callers must check the scheme and host beforehand.
std::string Join(const UrlParts& parts, bool escapeUserInfo) {
  std::string url;
  url.reserve(parts.schemeName.size() + parts.host.size() + parts.path.size() + parts.extra.size() + 32);
  // The scheme text wins over the code, which keeps names that are not in the table.
  const INTERNET_SCHEME code = parts.schemeName.empty() ? parts.scheme : SchemeFromName(parts.schemeName);
  const SchemeEntry* entry = FindScheme(code);
  if (!parts.schemeName.empty())
    url += parts.schemeName;
  else if (code == INTERNET_SCHEME_DEFAULT)
    url += "http";
  else if (entry != nullptr)
    url += entry->name;
  url += ':';

  const bool showPort = parts.hasExplicitPort || (parts.port != 0 && parts.port != DefaultPortOf(code));
  const bool hierarchical = code == INTERNET_SCHEME_DEFAULT || (entry != nullptr && entry->hierarchical);
  const bool relativePath = !parts.path.empty() && parts.path[0] != '/';
  // A path that starts with "//" needs the (empty) authority written before it, or its first
  // segment would read back as the host.
  const bool pathLooksLikeAuthority = parts.path.size() >= 2 && parts.path[0] == '/' && parts.path[1] == '/';
  const bool authority = !parts.host.empty() || !parts.user.empty() || !parts.password.empty() ||
                         showPort || (hierarchical && !relativePath) || pathLooksLikeAuthority;
  if (authority) {
    url += "//";
    if (!parts.user.empty() || !parts.password.empty()) {
      // Escaping the delimiters lets the text parse back to the same parts: password "p@ss" is
      // written "p%40ss".
      const EscapeSet set = escapeUserInfo ? kEscapeUserInfo : kEscapeNothing;
      AppendEscaped(url, parts.user, set);
      if (!parts.password.empty()) {
        url += ':';
        AppendEscaped(url, parts.password, set);
      }
      url += '@';
    }
    url += parts.host;
    if (showPort) {
      url += ':';
      url += rtl::IntToStr(parts.port);
    }
    // Separates a path like "index.html" from the host or port before it.
    if (relativePath) url += '/';
  }
  url += parts.path;
  url += parts.extra;
  return url;
}

}  // namespace

std::string JoinUrl(const UrlParts& parts) { return Join(parts, true); }

// Returns an empty string if the base has no scheme, even when the reference is absolute;
// InternetCombineUrlA takes that as failure. A successful result holds at least the scheme and its
// colon, so the two cannot be confused.
std::string ResolveUrl(std::string_view base, std::string_view reference) {
  base = rtl::Trim(base);
  reference = rtl::Trim(reference);
  const Reference b = ParseReference(base);
  if (!b.hasScheme) return {};
  const Reference r = ParseReference(reference);

  // Starts from the base's parts, and each branch replaces what the reference overrides. The
  // base's fragment is never carried over.
  std::string_view scheme = b.scheme, authority = b.authority, query = b.query;
  bool hasAuthority = b.hasAuthority, hasQuery = b.hasQuery;
  std::string path;
  if (r.hasScheme) {
    scheme = r.scheme;
    hasAuthority = r.hasAuthority;
    authority = r.authority;
    path = RemoveDotSegments(r.path);
    hasQuery = r.hasQuery;
    query = r.query;
  } else if (r.hasAuthority) {
    hasAuthority = true;
    authority = r.authority;
    path = RemoveDotSegments(r.path);
    hasQuery = r.hasQuery;
    query = r.query;
  } else if (r.path.empty()) {
    path = std::string(b.path);
    if (r.hasQuery) {
      hasQuery = true;
      query = r.query;
    }
  } else {
    if (r.path[0] == '/') {
      path = RemoveDotSegments(r.path);
    } else {
      std::string merged;
      if (b.hasAuthority && b.path.empty()) {
        merged = "/";
      } else {
        // Everything after the base's last slash is replaced: "/a/b" with "../c" merges to
        // "/a/../c", which reduces to "/c".
        const size_t slash = b.path.rfind('/');
        if (slash != std::string_view::npos) merged = std::string(b.path.substr(0, slash + 1));
      }
      merged += r.path;
      path = RemoveDotSegments(merged);
    }
    hasQuery = r.hasQuery;
    query = r.query;
  }

  std::string out;
  out.reserve(base.size() + reference.size() + 4);
  out += scheme;
  out += ':';
  if (hasAuthority) {
    out += "//";
    out += authority;
  } else if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
    // Without an authority a path that starts with "//" would read back as one naming a
    // server; "/." keeps it a path (RFC 3986, 5.2.4).
    out += "/.";
  }
  out += path;
  if (hasQuery) {
    out += '?';
    out += query;
  }
  if (r.hasFragment) {
    out += '#';
    out += r.fragment;
  }
  return out;
}

}  // namespace detail

BOOL InternetCrackUrlA(const char* lpszUrl, DWORD dwUrlLength, DWORD dwFlags,
                       URL_COMPONENTSA* lpUrlComponents) {
  using namespace detail;
  if (lpszUrl == nullptr || lpUrlComponents == nullptr ||
      lpUrlComponents->dwStructSize != sizeof(URL_COMPONENTSA))
    return Fail(ERROR_INVALID_PARAMETER);
  const std::string_view url = dwUrlLength == 0 ? std::string_view(lpszUrl) : std::string_view(lpszUrl, dwUrlLength);
  UrlView v;
  const DWORD rc = ParseUrl(url, v);
  if (rc != ERROR_SUCCESS) return Fail(rc);

  // Either flag decodes the user name and password only; path and extra information are returned
  // as written.
  const bool decode = (dwFlags & (ICU_DECODE | ICU_ESCAPE)) != 0;
  const std::string user = decode ? PercentDecode(v.user) : std::string(v.user);
  const std::string password = decode ? PercentDecode(v.password) : std::string(v.password);

  // Two views per part are needed because a decoded value lives in a local string that dies with
  // the call, so a pointer handed to the caller must use raw.
  struct Field {
    char** text;
    DWORD* length;
    std::string_view raw;  // as written in the URL, for the pointer form
    std::string_view value;
  };
  URL_COMPONENTSA& uc = *lpUrlComponents;
  Field fields[] = {
      {&uc.lpszScheme, &uc.dwSchemeLength, v.scheme, v.scheme},
      {&uc.lpszHostName, &uc.dwHostNameLength, v.host, v.host},
      {&uc.lpszUserName, &uc.dwUserNameLength, v.user, user},
      {&uc.lpszPassword, &uc.dwPasswordLength, v.password, password},
      {&uc.lpszUrlPath, &uc.dwUrlPathLength, v.path, v.path},
      {&uc.lpszExtraInfo, &uc.dwExtraInfoLength, v.extra, v.extra},
  };

  // Check every caller buffer before writing any, so a failure leaves the record as it was
  // apart from the sizes it reports.
  bool tooSmall = false;
  for (const Field& f : fields) {
    // The extra byte is for the NUL: host "abc" needs a length of at least 4.
    if (*f.text != nullptr && *f.length != 0 && *f.length < f.value.size() + 1) tooSmall = true;
  }
  if (tooSmall) {
    // Updates every short length at once, so the caller can enlarge all its buffers before one
    // retry.
    for (const Field& f : fields)
      if (*f.text != nullptr && *f.length != 0 && *f.length < f.value.size() + 1)
        *f.length = DWORD(f.value.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }

  for (const Field& f : fields) {
    if (*f.length == 0) continue;  // not asked for
    // The text returned this way is not NUL-terminated and lasts only as long as the caller's URL;
    // the length marks its end.
    if (*f.text == nullptr) {
      // Pointer form: the part as written, inside the caller's URL text.
      *f.text = f.raw.empty() ? nullptr : const_cast<char*>(f.raw.data());
      *f.length = DWORD(f.raw.size());
    } else {
      // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
      if (!f.value.empty()) std::memcpy(*f.text, f.value.data(), f.value.size());
      (*f.text)[f.value.size()] = '\0';
      *f.length = DWORD(f.value.size());
    }
  }
  uc.nScheme = SchemeFromName(v.scheme);
  uc.nPort = v.hasPort ? v.port : DefaultPortOf(uc.nScheme);
  return TRUE;
}

BOOL InternetCreateUrlA(URL_COMPONENTSA* lpUrlComponents, DWORD dwFlags, char* lpszUrl,
                        DWORD* lpdwUrlLength) {
  using namespace detail;
  if (lpUrlComponents == nullptr || lpdwUrlLength == nullptr ||
      lpUrlComponents->dwStructSize != sizeof(URL_COMPONENTSA))
    return Fail(ERROR_INVALID_PARAMETER);
  const URL_COMPONENTSA& uc = *lpUrlComponents;

  UrlParts parts;
  const std::string_view schemeName = RecordText(uc.lpszScheme, uc.dwSchemeLength);
  if (!schemeName.empty()) {
    // With a colon added, the whole name must scan as one scheme. "a:b" scans to length 1 instead
    // of 3 and is refused.
    if (SchemeLength(std::string(schemeName) + ":") != schemeName.size())
      return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    parts.schemeName = std::string(schemeName);
    parts.scheme = SchemeFromName(schemeName);
  } else {
    // Without scheme text the code must have a name in the table; only DEFAULT is allowed without
    // one, since Join writes "http" for it.
    if (uc.nScheme != INTERNET_SCHEME_DEFAULT && FindScheme(uc.nScheme) == nullptr)
      return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    parts.scheme = uc.nScheme;
  }

  const std::string_view host = RecordText(uc.lpszHostName, uc.dwHostNameLength);
  // Rejects characters that would end the host early or turn part of it into user information when
  // the URL is read back. The control check comes first, so strchr never sees a NUL.
  for (char c : host)
    if (IsControlOrBlank(c) || std::strchr("/?#@", c) != nullptr) return Fail(ERROR_INTERNET_INVALID_URL);
  // A host containing a colon is bracketed, so "::1" becomes "[::1]"; otherwise its first colon
  // would read as the start of a port. The port itself belongs in nPort.
  if (host.find(':') != std::string_view::npos && host[0] != '[')
    parts.host = "[" + std::string(host) + "]";  // an IPv6 address written without its brackets
  else
    parts.host = std::string(host);

  const std::string_view user = RecordText(uc.lpszUserName, uc.dwUserNameLength);
  const std::string_view password = RecordText(uc.lpszPassword, uc.dwPasswordLength);
  const std::string_view path = RecordText(uc.lpszUrlPath, uc.dwUrlPathLength);
  const std::string_view extra = RecordText(uc.lpszExtraInfo, uc.dwExtraInfoLength);
  if (dwFlags & ICU_ESCAPE) {
    // Join escapes the user name and password; path and extra information are escaped here,
    // leaving every "%" as it stands.
    AppendEscaped(parts.path, path, kEscapeUnsafe);
    AppendEscaped(parts.extra, extra, kEscapeUnsafe);
  } else {
    parts.path = std::string(path);
    parts.extra = std::string(extra);
  }
  parts.user = std::string(user);
  parts.password = std::string(password);
  parts.port = uc.nPort;

  const std::string url = Join(parts, (dwFlags & ICU_ESCAPE) != 0);
  // The URL is complete before the buffer is looked at, so a null buffer with a valid length
  // pointer serves to ask for the size needed.
  return CopyOut(url, lpszUrl, lpdwUrlLength);
}

BOOL InternetCanonicalizeUrlA(const char* lpszUrl, char* lpszBuffer, DWORD* lpdwBufferLength,
                              DWORD dwFlags) {
  if (lpszUrl == nullptr || lpdwBufferLength == nullptr) return detail::Fail(ERROR_INVALID_PARAMETER);
  // The result is built in a separate string and copied last, so the input has been read in full
  // before the output buffer is written.
  std::string out;
  const DWORD rc = detail::Canonicalize(lpszUrl, dwFlags, out);
  if (rc != ERROR_SUCCESS) return detail::Fail(rc);
  return detail::CopyOut(out, lpszBuffer, lpdwBufferLength);
}

BOOL InternetCombineUrlA(const char* lpszBaseUrl, const char* lpszRelativeUrl, char* lpszBuffer,
                         DWORD* lpdwBufferLength, DWORD dwFlags) {
  if (lpszBaseUrl == nullptr || lpszRelativeUrl == nullptr || lpdwBufferLength == nullptr)
    return detail::Fail(ERROR_INVALID_PARAMETER);
  const std::string combined = detail::ResolveUrl(lpszBaseUrl, lpszRelativeUrl);
  // An empty result means the base had no scheme; an absolute reference does not make up for that.
  if (combined.empty()) return detail::Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  std::string out;
  // The combined URL already has its dot segments resolved.
  const DWORD rc = detail::Canonicalize(combined, dwFlags | ICU_NO_META, out);
  if (rc != ERROR_SUCCESS) return detail::Fail(rc);
  return detail::CopyOut(out, lpszBuffer, lpdwBufferLength);
}

}  // namespace wininet
