/*
 * Tests taking URLs apart and putting them together, through the public WinINet calls and through
 * the detail functions beneath. Crack and Create wrap the two record calls: they set up
 * URL_COMPONENTSA and the 1024-byte buffers and hand back plain strings, so a table row needs only
 * input and expected text. The buffer tests call the API directly, because there the lengths
 * passed in and out are the point. Other tests chain both directions, so splitting and escaping
 * have to change in step.
 */
#include "platform/wininet/Url.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace wininet {
namespace {

constexpr DWORD kBuffer = 1024;

// The parts are filled only when ok is true; error is recorded in both cases.
struct Cracked {
  bool ok = false;
  DWORD error = 0;
  std::string scheme, host, user, password, path, extra;
  int nScheme = 0;
  int port = 0;
};

// Cracks with six caller buffers of 1024 bytes, as the components do.
Cracked Crack(std::string_view url, DWORD flags = ICU_DECODE) {
  // The filler 0x7f is not NUL, so the check for a NUL after each part proves that the call wrote
  // it.
  std::string b[6];
  for (auto& s : b) s.assign(kBuffer, '\x7f');
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof(uc);
  // texts, lengths, b and out share one index, so a new part must go to the same place in each.
  char** texts[] = {&uc.lpszScheme, &uc.lpszHostName, &uc.lpszUserName, &uc.lpszPassword, &uc.lpszUrlPath, &uc.lpszExtraInfo};
  DWORD* lengths[] = {&uc.dwSchemeLength, &uc.dwHostNameLength, &uc.dwUserNameLength, &uc.dwPasswordLength, &uc.dwUrlPathLength, &uc.dwExtraInfoLength};
  // Going in, a length is the room in the buffer; coming back, it is the text length without the
  // NUL.
  for (int i = 0; i < 6; ++i) {
    *texts[i] = b[i].data();
    *lengths[i] = kBuffer;
  }
  rtl::SetLastError(0);
  const std::string copy(url);  // embedded NUL bytes reach the function through the length
  Cracked c;
  c.ok = InternetCrackUrlA(copy.c_str(), DWORD(copy.size()), flags, &uc) != FALSE;
  c.error = rtl::GetLastError();
  // After a refusal a length may be the size needed and not that of a text, so the parts are not
  // read.
  if (!c.ok) return c;
  std::string* out[] = {&c.scheme, &c.host, &c.user, &c.password, &c.path, &c.extra};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*texts[i])[*lengths[i]], '\0');
    out[i]->assign(*texts[i], *lengths[i]);
  }
  c.nScheme = uc.nScheme;
  c.port = uc.nPort;
  return c;
}

// Input for Create, ordered so that a row can stop after the last part it needs. A null scheme
// leaves the choice to nScheme, and port 0 writes no port. The scheme text is borrowed, not
// copied, and has to outlive the record.
struct Record {
  Record(const char* scheme_, int nScheme_, std::string host_ = "", std::string user_ = "",
         std::string password_ = "", std::string path_ = "", std::string extra_ = "", int port_ = 0)
      : scheme(scheme_), nScheme(nScheme_), host(std::move(host_)), user(std::move(user_)),
        password(std::move(password_)), path(std::move(path_)), extra(std::move(extra_)), port(port_) {}
  const char* scheme;
  int nScheme;
  std::string host, user, password, path, extra;
  int port;
};

// Creates into a 1024-byte buffer; "" and the error on failure.
std::string Create(const Record& r, DWORD flags, DWORD* error = nullptr) {
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof(uc);
  uc.lpszScheme = const_cast<char*>(r.scheme);
  uc.dwSchemeLength = r.scheme ? DWORD(std::strlen(r.scheme)) : 0;
  // The cast lets a number outside the enumeration, such as 42, reach the call.
  uc.nScheme = INTERNET_SCHEME(r.nScheme);
  // An empty part becomes a null pointer, which means absent. A pointer with length 0 would be
  // read up to its NUL instead.
  auto set = [](const std::string& s, char*& text, DWORD& length) {
    text = s.empty() ? nullptr : const_cast<char*>(s.data());
    length = DWORD(s.size());
  };
  set(r.host, uc.lpszHostName, uc.dwHostNameLength);
  set(r.user, uc.lpszUserName, uc.dwUserNameLength);
  set(r.password, uc.lpszPassword, uc.dwPasswordLength);
  set(r.path, uc.lpszUrlPath, uc.dwUrlPathLength);
  set(r.extra, uc.lpszExtraInfo, uc.dwExtraInfoLength);
  uc.nPort = INTERNET_PORT(r.port);
  char buffer[kBuffer];
  DWORD length = kBuffer;
  rtl::SetLastError(0);
  const BOOL ok = InternetCreateUrlA(&uc, flags, buffer, &length);
  if (error) *error = ok ? 0 : rtl::GetLastError();
  if (!ok) return {};
  // Equal lengths show two things: the returned length leaves out the NUL, and no NUL sits inside
  // the URL.
  EXPECT_EQ(length, std::strlen(buffer));
  return std::string(buffer, length);
}

TEST(UrlTest, CrackSplitsEveryPart) {
  struct Row {
    const char* url;
    const char *scheme, *host, *user, *password, *path, *extra;
    int nScheme, port;
  };
  // Extra information starts at the first ? or #, so #f?not-a-query stays whole. The last @ ends
  // the credentials: a@b@h gives user a@b and host h. ICU_DECODE touches the credentials but not
  // path or extra, and a bad escape such as %zz stays as it stands. mailto and news have no host,
  // so what follows the colon goes to the path, up to the extra part. An absent or empty port
  // gives the scheme's default, or 0 where it has none.
  const Row rows[] = {
      {"http://user:pw@www.example.com:8080/dir/page.html?a=1&b=%26#frag", "http", "www.example.com", "user", "pw",
       "/dir/page.html", "?a=1&b=%26#frag", INTERNET_SCHEME_HTTP, 8080},
      {"https://example.com", "https", "example.com", "", "", "", "", INTERNET_SCHEME_HTTPS, 443},
      {"HTTP://Example.COM/", "HTTP", "Example.COM", "", "", "/", "", INTERNET_SCHEME_HTTP, 80},
      {"http://", "http", "", "", "", "", "", INTERNET_SCHEME_HTTP, 80},
      {"  http://h/x  ", "http", "h", "", "", "/x", "", INTERNET_SCHEME_HTTP, 80},
      {"http://h/a b/%41%2F?q= x&r=%26", "http", "h", "", "", "/a b/%41%2F", "?q= x&r=%26", INTERNET_SCHEME_HTTP, 80},
      {"http://h?x=1", "http", "h", "", "", "", "?x=1", INTERNET_SCHEME_HTTP, 80},
      {"http://h#top", "http", "h", "", "", "", "#top", INTERNET_SCHEME_HTTP, 80},
      {"http://h/p#f?not-a-query", "http", "h", "", "", "/p", "#f?not-a-query", INTERNET_SCHEME_HTTP, 80},
      {"http://u%40x:p%3Aw%zz@h/", "http", "h", "u@x", "p:w%zz", "/", "", INTERNET_SCHEME_HTTP, 80},
      {"http://a@b@h/", "http", "h", "a@b", "", "/", "", INTERNET_SCHEME_HTTP, 80},
      {"http://h:/x", "http", "h", "", "", "/x", "", INTERNET_SCHEME_HTTP, 80},
      {"http://[::1]:8080/x", "http", "[::1]", "", "", "/x", "", INTERNET_SCHEME_HTTP, 8080},
      {"ftp://h/pub", "ftp", "h", "", "", "/pub", "", INTERNET_SCHEME_FTP, 21},
      {"gopher://h", "gopher", "h", "", "", "", "", INTERNET_SCHEME_GOPHER, 70},
      {"socks://h", "socks", "h", "", "", "", "", INTERNET_SCHEME_SOCKS, 1080},
      {"news:comp.lang.c", "news", "", "", "", "comp.lang.c", "", INTERNET_SCHEME_NEWS, 119},
      {"file:///tmp/a.html", "file", "", "", "", "/tmp/a.html", "", INTERNET_SCHEME_FILE, 0},
      {"mailto:a@b.example?subject=x", "mailto", "", "", "", "a@b.example", "?subject=x", INTERNET_SCHEME_MAILTO, 0},
      {"JavaScript:alert(1)", "JavaScript", "", "", "", "alert(1)", "", INTERNET_SCHEME_JAVASCRIPT, 0},
      {"vbscript:x", "vbscript", "", "", "", "x", "", INTERNET_SCHEME_VBSCRIPT, 0},
      {"foo+bar://h/x", "foo+bar", "h", "", "", "/x", "", INTERNET_SCHEME_UNKNOWN, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.url);
    const Cracked c = Crack(r.url);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.scheme, r.scheme);
    EXPECT_EQ(c.host, r.host);
    EXPECT_EQ(c.user, r.user);
    EXPECT_EQ(c.password, r.password);
    EXPECT_EQ(c.path, r.path);
    EXPECT_EQ(c.extra, r.extra);
    EXPECT_EQ(c.nScheme, r.nScheme);
    EXPECT_EQ(c.port, r.port);
  }
}

TEST(UrlTest, CrackRefusesWhatIsNoUrl) {
  struct Row {
    const char* url;
    DWORD error;
  };
  // Without a valid scheme the error is the scheme one; after that, a bad host or port gives
  // ERROR_INTERNET_INVALID_URL. 65536 is one over the 16-bit port range, and 0065535 is refused
  // although its value would fit. A line break in the host would end a header line written from
  // it.
  const Row rows[] = {
      {"www.example.com", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"/relative/path", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"1http://h/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"://h/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http://h:65536/", ERROR_INTERNET_INVALID_URL},
      {"http://h:8x/", ERROR_INTERNET_INVALID_URL},
      {"http://h:0065535/", ERROR_INTERNET_INVALID_URL},
      {"http://h:-1/", ERROR_INTERNET_INVALID_URL},
      {"http://[::1/", ERROR_INTERNET_INVALID_URL},
      {"http://[::1]x/", ERROR_INTERNET_INVALID_URL},
      {"http://a b/", ERROR_INTERNET_INVALID_URL},
      {"http://a\r\nHost: evil/", ERROR_INTERNET_INVALID_URL},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.url);
    const Cracked c = Crack(r.url);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.error, r.error);
  }
}

TEST(UrlTest, CrackWithoutDecodeKeepsCredentialsAsWritten) {
  const Cracked c = Crack("http://u%40x:p%3A@h/", 0);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.user, "u%40x");
  EXPECT_EQ(c.password, "p%3A");
}

TEST(UrlTest, CrackBufferRules) {
  const char* url = "http://abcd/x";
  char host[8];
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof(uc);
  uc.lpszHostName = host;

  uc.dwHostNameLength = 4;  // no room for the NUL
  EXPECT_FALSE(InternetCrackUrlA(url, 0, ICU_DECODE, &uc));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // abcd needs 5 with its NUL, and that goes into the record, so a caller can repeat the call with
  // the record unchanged. Success gives 4, the text alone.
  EXPECT_EQ(uc.dwHostNameLength, 5u);
  // The retry with the size given back succeeds.
  EXPECT_TRUE(InternetCrackUrlA(url, 0, ICU_DECODE, &uc));
  EXPECT_STREQ(host, "abcd");
  EXPECT_EQ(uc.dwHostNameLength, 4u);

  // Without a buffer but with a length, the part is pointed at inside the URL.
  URL_COMPONENTSA pc{};
  pc.dwStructSize = sizeof(pc);
  // The 1 only asks for the part and is no limit: the path comes back with length 2.
  pc.dwUrlPathLength = 1;
  pc.dwHostNameLength = 1;
  ASSERT_TRUE(InternetCrackUrlA(url, 0, 0, &pc));
  EXPECT_EQ(pc.lpszUrlPath, url + 11);
  EXPECT_EQ(pc.dwUrlPathLength, 2u);
  EXPECT_EQ(std::string(pc.lpszHostName, pc.dwHostNameLength), "abcd");
  EXPECT_EQ(pc.lpszScheme, nullptr);  // not asked for
  EXPECT_EQ(pc.nPort, 80);

  // A length argument bounds the URL text.
  pc = URL_COMPONENTSA{};
  pc.dwStructSize = sizeof(pc);
  pc.dwUrlPathLength = 1;
  // Eleven characters end right after abcd, so /xyz is not seen and the path is empty.
  ASSERT_TRUE(InternetCrackUrlA("http://abcd/xyz", 11, 0, &pc));
  EXPECT_EQ(pc.dwUrlPathLength, 0u);

  URL_COMPONENTSA bad{};
  bad.dwStructSize = 60;
  EXPECT_FALSE(InternetCrackUrlA(url, 0, 0, &bad));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(InternetCrackUrlA(nullptr, 0, 0, &uc));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(UrlTest, CreateBuildsFromTheRecord) {
  struct Row {
    const char* name;
    Record record;
    DWORD flags;
    const char* url;
  };
  const DWORD kEsc = ICU_ESCAPE | ICU_USERNAME;
  // A port is written only if it is not the scheme's own: 80 goes for http but stays for https. A
  // percent sign is treated in two ways. In credentials it is data, so y% becomes y%25; in path
  // and extra it may start an escape, so %26 stays %26. Without ICU_ESCAPE all parts are written
  // raw.
  const Row rows[] = {
      {"fresh request", {nullptr, INTERNET_SCHEME_HTTP}, kEsc, "http://"},
      {"default scheme", {nullptr, INTERNET_SCHEME_DEFAULT}, kEsc, "http://"},
      {"host alone", {nullptr, INTERNET_SCHEME_HTTP, "h"}, kEsc, "http://h"},
      {"default port dropped", {nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "/p", "?q=1", 80}, kEsc, "http://h/p?q=1"},
      {"other port kept", {nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "/p", "", 8080}, kEsc, "http://h:8080/p"},
      {"https default", {nullptr, INTERNET_SCHEME_HTTPS, "h", "", "", "/", "", 443}, kEsc, "https://h/"},
      {"80 is no default for https", {nullptr, INTERNET_SCHEME_HTTPS, "h", "", "", "/", "", 80}, kEsc, "https://h:80/"},
      {"slash put in front", {nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "p", ""}, kEsc, "http://h/p"},
      {"scheme name wins", {"HTTPS", INTERNET_SCHEME_HTTP, "h", "", "", "/", ""}, kEsc, "HTTPS://h/"},
      {"credentials", {nullptr, INTERNET_SCHEME_HTTP, "h", "u", "p", "/", ""}, kEsc, "http://u:p@h/"},
      {"user alone", {nullptr, INTERNET_SCHEME_HTTP, "h", "u", "", "/", ""}, kEsc, "http://u@h/"},
      {"credentials escaped", {nullptr, INTERNET_SCHEME_HTTP, "h", "a@b:c", "x/y%", "/", ""}, kEsc,
       "http://a%40b%3Ac:x%2Fy%25@h/"},
      {"credentials raw without escape", {nullptr, INTERNET_SCHEME_HTTP, "h", "a b", "", "/", ""}, ICU_USERNAME,
       "http://a b@h/"},
      {"unsafe bytes escaped, % kept", {nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "/a b\"<>\\^`{|}\x01\x7f\xe9%26", "?x=%26 y#f g"},
       kEsc, "http://h/a%20b%22%3C%3E%5C%5E%60%7B%7C%7D%01%7F%E9%26?x=%26%20y#f%20g"},
      {"nothing escaped without the flag", {nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "/a b", "?c d"}, 0,
       "http://h/a b?c d"},
      {"ipv6 bracketed", {nullptr, INTERNET_SCHEME_HTTP, "::1", "", "", "/", "", 81}, kEsc, "http://[::1]:81/"},
      {"opaque scheme", {nullptr, INTERNET_SCHEME_MAILTO, "", "", "", "a@b.example", ""}, kEsc, "mailto:a@b.example"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DWORD error = 0;
    EXPECT_EQ(Create(r.record, r.flags, &error), r.url);
    EXPECT_EQ(error, 0u);
  }
}

TEST(UrlTest, CreateRefusesWhatCannotBeWritten) {
  struct Row {
    const char* name;
    Record record;
    DWORD error;
  };
  // A host is checked, not escaped: a slash in it would start the path, and a line break would
  // start a new header line.
  const Row rows[] = {
      {"unknown scheme", {nullptr, INTERNET_SCHEME_UNKNOWN, "h"}, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"partial scheme", {nullptr, INTERNET_SCHEME_PARTIAL, "h"}, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"out of range", {nullptr, 42, "h"}, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"bad scheme name", {"ht tp", INTERNET_SCHEME_HTTP, "h"}, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"slash in host", {nullptr, INTERNET_SCHEME_HTTP, "h/evil"}, ERROR_INTERNET_INVALID_URL},
      {"line break in host", {nullptr, INTERNET_SCHEME_HTTP, "h\r\nX: y"}, ERROR_INTERNET_INVALID_URL},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DWORD error = 0;
    EXPECT_EQ(Create(r.record, ICU_ESCAPE, &error), "");
    EXPECT_EQ(error, r.error);
  }
}

TEST(UrlTest, CreateBufferRules) {
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof(uc);
  uc.nScheme = INTERNET_SCHEME_HTTP;
  uc.lpszHostName = const_cast<char*>("host");  // length 0: NUL-terminated
  const std::string expected = "http://host";

  DWORD length = 0;
  EXPECT_FALSE(InternetCreateUrlA(&uc, 0, nullptr, &length));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, expected.size() + 1);

  std::vector<char> buffer(expected.size() + 1, 'x');
  length = DWORD(expected.size());  // one short
  EXPECT_FALSE(InternetCreateUrlA(&uc, 0, buffer.data(), &length));
  EXPECT_EQ(length, expected.size() + 1);
  EXPECT_EQ(buffer[0], 'x');  // nothing written

  // The failed call left 12 in length, which is just what the buffer holds, so the same variables
  // now succeed.
  EXPECT_TRUE(InternetCreateUrlA(&uc, 0, buffer.data(), &length));
  EXPECT_EQ(length, expected.size());
  EXPECT_STREQ(buffer.data(), expected.c_str());

  uc.dwStructSize = 60;
  EXPECT_FALSE(InternetCreateUrlA(&uc, 0, buffer.data(), &length));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
}

// Long parts fail with 122 at the 1024-byte buffers of the call layer, and 1023 fits.
TEST(UrlTest, PartsAtTheCallLayerBufferSize) {
  // One slash and 1022 letters make 1023 bytes, which fill 1024 with the NUL; one more letter
  // needs 1025.
  const std::string fits = "/" + std::string(1022, 'a');
  const Cracked ok = Crack("http://h" + fits);
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.path, fits);
  const Cracked tooLong = Crack("http://h" + fits + "a");
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.error, ERROR_INSUFFICIENT_BUFFER);

  DWORD error = 0;
  EXPECT_EQ(Create({nullptr, INTERNET_SCHEME_HTTP, "h", "", "", std::string(1024, 'a'), ""}, 0, &error), "");
  EXPECT_EQ(error, ERROR_INSUFFICIENT_BUFFER);
}

TEST(UrlTest, CrackThenCreateGivesTheUrlBack) {
  // The ports written here are not default ones, because building leaves a default port out and
  // the text would not come back the same. u%40x is decoded to u@x and escaped again on the way.
  const char* urls[] = {
      "http://u:p@h:8080/a/b.html?x=%26&y=2#f",
      "http://",
      "https://h",
      "http://h?x",
      "http://h/%7Euser/%20x?%41=%2526",
      "ftp://h:2121/pub/",
      "http://[::1]:81/",
      "http://u%40x:p%3Aw@h/",
      "mailto:a@b.example",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const Cracked c = Crack(url);
    ASSERT_TRUE(c.ok);
    // The record borrows the scheme text from c, so c has to stay alive until Create returns.
    Record r{c.scheme.c_str(), c.nScheme, c.host, c.user, c.password, c.path, c.extra, c.port};
    EXPECT_EQ(Create(r, ICU_ESCAPE | ICU_USERNAME), url);
  }
}

TEST(UrlTest, EscapingRoundTripsEveryByte) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // Letters on both sides keep the byte off the ends of the text, and the count form of
    // std::string can hold a NUL.
    const std::string text = "a" + std::string(1, char(b)) + "z";
    // The user name is escaped on the way out and decoded on the way back.
    const std::string withUser = Create({nullptr, INTERNET_SCHEME_HTTP, "h", text, "", "/", ""}, ICU_ESCAPE);
    // The user name is written although ICU_USERNAME is not given. A NUL in it has to go out
    // escaped, as Create checks that none is in the URL.
    const Cracked c = Crack(withUser);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.user, text);
    // A path is escaped once: building again from what cracking gives changes nothing.
    // ("?" and "#" are left alone: they start the extra information.)
    if (b == '?' || b == '#') continue;
    const std::string withPath = Create({nullptr, INTERNET_SCHEME_HTTP, "h", "", "", "/" + text, ""}, ICU_ESCAPE);
    const Cracked p = Crack(withPath);
    ASSERT_TRUE(p.ok);
    // Cracking leaves the path escaped, unlike the user name, so the second build meets %20 and
    // not a blank. Escaping its percent sign again would give %2520.
    EXPECT_EQ(Create({nullptr, INTERNET_SCHEME_HTTP, "h", "", "", p.path, ""}, ICU_ESCAPE), withPath);
    EXPECT_EQ(withPath.find_first_of(" \"<>\\^`{|}"), std::string::npos);
  }
}

TEST(UrlTest, SplitAndJoinAreInverse) {
  // Unlike building through a record, joining keeps an explicit default port, so :80 comes back.
  const char* urls[] = {
      "http://h:80/explicit-default", "https://u:p@h/x?y#z", "http://", "news:comp.lang.c",
      "http://h?q", "file:///tmp/x", "foo://h/x", "http:relative",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    detail::UrlParts parts;
    ASSERT_TRUE(detail::SplitUrl(url, parts));
    EXPECT_EQ(detail::JoinUrl(parts), url);
  }
  detail::UrlParts parts;
  ASSERT_TRUE(detail::SplitUrl("HTTPS://h/", parts));
  EXPECT_EQ(parts.scheme, INTERNET_SCHEME_HTTPS);
  EXPECT_EQ(parts.port, 443);
  // The port is filled in with the scheme's 443 even if the text had none. This flag tells the two
  // cases apart, so that joining can leave out a port that was not written.
  EXPECT_FALSE(parts.hasExplicitPort);
  EXPECT_FALSE(detail::SplitUrl("no-scheme", parts));
  EXPECT_EQ(detail::SplitUrlWithError("http://h:99999/", parts), ERROR_INTERNET_INVALID_URL);
}

TEST(UrlTest, ResolveFollowsReferenceResolution) {
  // A relative path replaces what follows the last slash of the base path, so g goes to /b/c/g.
  // Steps above the root are dropped: ../../../g would climb three levels from /b/c/ but ends at
  // /g.
  const char* base = "http://a/b/c/d;p?q";
  struct Row {
    const char* reference;
    const char* result;
  };
  // A reference with a scheme is taken whole, even http:g with the base's own scheme. ?y replaces
  // the query and keeps d;p, while #s keeps the query too. Dot segments are removed from the path
  // only, so g?y/./x stays as written, and g.. or ..g are plain names. Nothing is escaped at this
  // level.
  const Row rows[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
      {"https://other/x y", "https://other/x y"},
      {"  /trimmed  ", "http://a/trimmed"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.reference);
    EXPECT_EQ(detail::ResolveUrl(base, r.reference), r.result);
  }
  // A base with a host and no path gets a slash when a path is joined on, but not for a bare
  // fragment. An old fragment is replaced, and a base without a scheme gives an empty result.
  EXPECT_EQ(detail::ResolveUrl("http://a", "g"), "http://a/g");
  EXPECT_EQ(detail::ResolveUrl("http://a", "#f"), "http://a#f");
  EXPECT_EQ(detail::ResolveUrl("http://a/b#old", "#new"), "http://a/b#new");
  EXPECT_EQ(detail::ResolveUrl("not/absolute", "g"), "");
}

TEST(UrlTest, CombineAndCanonicalize) {
  struct Row {
    const char* name;
    const char* base;  // nullptr: canonicalize the reference alone
    const char* url;
    DWORD flags;
    const char* result;
  };
  // Escaping is the default, and ICU_NO_ENCODE turns it off. A percent sign is kept unless
  // ICU_ENCODE_PERCENT is given, which makes %2541 of %41. ICU_ENCODE_SPACES_ONLY leaves | alone,
  // ICU_NO_META keeps the dot segments, and an empty path becomes / even before a query.
  const Row rows[] = {
      {"combine escapes", "http://a/b/c", "d e?f g", 0, "http://a/b/d%20e?f%20g"},
      {"combine no encode", "http://a/b/c", "d e", ICU_NO_ENCODE, "http://a/b/d e"},
      {"combine keeps %", "http://a/b/c", "../x%26y", 0, "http://a/x%26y"},
      {"canonical dots and blanks", nullptr, "http://h/a/./b/../c d", 0, "http://h/a/c%20d"},
      {"canonical no meta", nullptr, "http://h/a/../b", ICU_NO_META, "http://h/a/../b"},
      {"canonical decode", nullptr, "http://h/%41%20b?%26", ICU_DECODE, "http://h/A b?&"},
      {"canonical spaces only", nullptr, "http://h/a b|c", ICU_ENCODE_SPACES_ONLY, "http://h/a%20b|c"},
      {"canonical percent", nullptr, "http://h/%41", ICU_ENCODE_PERCENT, "http://h/%2541"},
      {"canonical empty path", nullptr, "http://h?x", 0, "http://h/?x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    char buffer[kBuffer];
    DWORD length = kBuffer;
    const BOOL ok = r.base ? InternetCombineUrlA(r.base, r.url, buffer, &length, r.flags)
                           : InternetCanonicalizeUrlA(r.url, buffer, &length, r.flags);
    ASSERT_TRUE(ok) << rtl::GetLastError();
    EXPECT_STREQ(buffer, r.result);
    EXPECT_EQ(length, std::strlen(r.result));
  }

  char small[8];
  DWORD length = sizeof(small);
  EXPECT_FALSE(InternetCombineUrlA("http://a/b", "c", small, &length, 0));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, std::strlen("http://a/c") + 1);
  // The failed call has put 11 into length, more than the buffer holds, so the true size has to be
  // set again.
  length = sizeof(small);
  EXPECT_FALSE(InternetCombineUrlA("relative", "c", small, &length, 0));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  EXPECT_FALSE(InternetCanonicalizeUrlA("no scheme", small, &length, 0));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
}

}  // namespace
}  // namespace wininet

namespace wininet {
namespace {

// A path that starts with "//" must never read back as naming a server.
TEST(UrlTest, APathStartingWithTwoSlashesStaysAPath) {
  struct Row {
    const char* base;
    const char* reference;
    const char* resolved;
  } rows[] = {
      {"http:a", "/.//evil.example/p", "http:/.//evil.example/p"},
      {"x:a/b", "..//evil.example/p", "x:/.//evil.example/p"},
      {"http://h/a/b", "..//x/p", "http://h//x/p"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + row.reference);
    const std::string resolved = detail::ResolveUrl(row.base, row.reference);
    EXPECT_EQ(resolved, row.resolved);
    detail::UrlParts parts;
    if (detail::SplitUrl(resolved, parts) && std::string(row.base).find("//") == std::string::npos) {
      EXPECT_EQ(parts.host, "");
    }
  }
  for (const char* url : {"foo:////h/p", "mailto:////h/p", "news:////h/p"}) {
    SCOPED_TRACE(url);
    detail::UrlParts parts, again;
    ASSERT_TRUE(detail::SplitUrl(url, parts));
    ASSERT_TRUE(detail::SplitUrl(detail::JoinUrl(parts), again));
    EXPECT_EQ(again.host, parts.host);
    EXPECT_EQ(again.path, parts.path);
  }
}

}  // namespace
}  // namespace wininet
