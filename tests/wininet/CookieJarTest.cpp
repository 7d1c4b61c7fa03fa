/*
 * Checks the cookie jar from two sides: StoreSetCookie and CookieHeaderFor, which act as the
 * transfer code does with response and request headers, and the InternetSetCookieA and
 * InternetGetCookieA calls, which report errors through the last-error code. Both sides work on
 * the same jar, so a cookie stored through one can be read through the other. The jar outlives a
 * single test, which is why the fixture empties it around each one. Most expectations compare the
 * complete Cookie header, so an extra, missing or misplaced cookie fails the test.
 */
#include "platform/wininet/CookieJar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/System.h"

namespace wininet {
namespace {

using detail::CookieHeaderFor;
using detail::StoreSetCookie;

// Clears the jar on both sides of a test, so neither cookies left by other code before it nor its
// own cookies can affect a result.
class CookieJarTest : public ::testing::Test {
protected:
  void SetUp() override { detail::ClearCookieJar(); }
  void TearDown() override { detail::ClearCookieJar(); }
};

// Stores one Set-Cookie line per row and asks for the header at several URLs; an empty header
// means that the cookie was refused, has expired or does not match. Refusing a cookie and ignoring
// an attribute are different outcomes. Domain=other.com drops the whole cookie, whereas an empty
// Domain leaves a cookie for the exact host only. Likewise a Max-Age of "1x" is skipped, so the
// Expires date in the same line decides.
TEST_F(CookieJarTest, MatchesHostDomainPathSecureAndExpiry) {
  // A URL and the full Cookie header expected for it. The path rows show that a match must end at
  // a slash: a cookie for /docs is sent to /docs and /docs/more/x but not to /docsx.
  struct Query {
    const char* url;
    const char* header;
  };
  // The URL that sets the cookie matters as much as the line, since it supplies the default host
  // and path. For /docs/page.html?q=/x the default path is /docs: the query is left out before the
  // last slash is sought.
  struct Row {
    const char* name;
    const char* setUrl;
    const char* line;
    std::vector<Query> queries;
  };
  const Row rows[] = {
      {"host-only", "http://example.com/", "a=1",
       {{"http://example.com/", "a=1"}, {"http://www.example.com/", ""}, {"http://other.com/", ""}}},
      {"domain cookie", "http://www.example.com/", "a=1; Domain=example.com",
       {{"http://example.com/", "a=1"}, {"http://x.www.example.com/", "a=1"}, {"http://badexample.com/", ""}}},
      {"leading dot", "http://www.example.com/", "a=1; domain=.EXAMPLE.com",
       {{"http://sub.example.com/", "a=1"}}},
      {"domain equal to the host covers subdomains", "http://example.com/", "a=1; Domain=example.com",
       {{"http://www.example.com/", "a=1"}}},
      {"foreign domain refused", "http://example.com/", "a=1; Domain=other.com",
       {{"http://other.com/", ""}, {"http://example.com/", ""}}},
      {"domain not at a label boundary refused", "http://badexample.com/", "a=1; Domain=example.com",
       {{"http://example.com/", ""}, {"http://badexample.com/", ""}}},
      {"single-label domain refused", "http://www.example.com/", "a=1; Domain=com",
       {{"http://www.example.com/", ""}, {"http://other.com/", ""}}},
      {"single-label host may name itself", "http://localhost/", "a=1; Domain=localhost",
       {{"http://localhost/", "a=1"}, {"http://x.localhost/", ""}}},
      {"public suffix refused", "http://www.shop.co.uk/", "a=1; Domain=co.uk",
       {{"http://bank.co.uk/", ""}, {"http://www.shop.co.uk/", ""}}},
      {"domain under a public suffix", "http://www.shop.co.uk/", "a=1; Domain=.shop.co.uk",
       {{"http://shop.co.uk/", "a=1"}, {"http://x.shop.co.uk/", "a=1"}, {"http://bank.co.uk/", ""}}},
      {"wildcard public suffix refused", "http://a.b.ck/", "a=1; Domain=b.ck", {{"http://c.b.ck/", ""}}},
      {"public suffix written with the root's dot refused", "http://www.shop.co.uk./", "a=1; Domain=co.uk.",
       {{"http://bank.co.uk./", ""}, {"http://www.shop.co.uk./", ""}}},
      {"public suffix with the root's dot naming itself is host-only", "http://co.uk./", "a=1; Domain=co.uk.",
       {{"http://co.uk./", "a=1"}, {"http://bank.co.uk./", ""}}},
      {"suffix of a hosting service refused", "http://me.github.io/", "a=1; Domain=github.io",
       {{"http://you.github.io/", ""}, {"http://me.github.io/", ""}}},
      {"public suffix naming itself is host-only", "http://github.io/", "a=1; Domain=github.io",
       {{"http://github.io/", "a=1"}, {"http://you.github.io/", ""}}},
      {"ip host: domain above refused", "http://127.0.0.1/", "a=1; Domain=0.0.1", {{"http://127.0.0.1/", ""}}},
      {"ip host: itself is host-only", "http://127.0.0.1/", "a=1; Domain=127.0.0.1",
       {{"http://127.0.0.1/", "a=1"}}},
      {"empty domain ignored", "http://example.com/", "a=1; Domain=",
       {{"http://example.com/", "a=1"}, {"http://www.example.com/", ""}}},
      {"default path", "http://h/docs/page.html?q=/x", "a=1",
       {{"http://h/docs", "a=1"}, {"http://h/docs/", "a=1"}, {"http://h/docs/more/x", "a=1"}, {"http://h/docsx", ""},
        {"http://h/", ""}}},
      {"default path of a top-level page", "http://h/page", "a=1", {{"http://h/", "a=1"}, {"http://h", "a=1"}}},
      {"path attribute", "http://h/", "a=1; Path=/x/", {{"http://h/x/y", "a=1"}, {"http://h/x", ""}}},
      {"path without slash", "http://h/", "a=1; Path=/x", {{"http://h/x", "a=1"}, {"http://h/x/y", "a=1"},
                                                           {"http://h/xy", ""}}},
      {"relative path attribute means the default", "http://h/d/p", "a=1; Path=rel",
       {{"http://h/d/x", "a=1"}, {"http://h/", ""}}},
      {"secure", "https://h/", "a=1; Secure", {{"https://h/", "a=1"}, {"http://h/", ""}}},
      {"expired", "http://h/", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", {{"http://h/", ""}}},
      {"future expiry", "http://h/", "a=1; expires=Fri, 31 Dec 9999 23:59:59 GMT", {{"http://h/", "a=1"}}},
      {"unreadable expiry ignored", "http://h/", "a=1; expires=soon", {{"http://h/", "a=1"}}},
      {"max-age 0", "http://h/", "a=1; Max-Age=0", {{"http://h/", ""}}},
      {"negative max-age", "http://h/", "a=1; Max-Age=-5", {{"http://h/", ""}}},
      {"max-age wins over expires", "http://h/", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=3600",
       {{"http://h/", "a=1"}}},
      {"huge max-age", "http://h/", "a=1; Max-Age=99999999999999999999999", {{"http://h/", "a=1"}}},
      {"bad max-age ignored", "http://h/", "a=1; Max-Age=1x; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
       {{"http://h/", ""}}},
      {"port does not matter", "http://h:8080/", "a=1", {{"http://h:9090/", "a=1"}, {"https://h/", "a=1"}}},
      {"host letter case", "http://EXAMPLE.com/", "a=1", {{"http://example.COM/", "a=1"}}},
      {"blanks trimmed, quotes kept", "http://h/", "  a = \"x y\" ; path=/", {{"http://h/", "a=\"x y\""}}},
      {"empty value", "http://h/", "a=", {{"http://h/", "a="}}},
      {"no equals sign ignored", "http://h/", "justaword", {{"http://h/", ""}}},
      {"empty name ignored", "http://h/", "=value", {{"http://h/", ""}}},
      {"control byte ignored", "http://h/", "a=1\r\nX-Injected: 1", {{"http://h/", ""}}},
      {"other scheme ignored", "ftp://h/", "a=1", {{"ftp://h/", ""}, {"http://h/", ""}}},
      {"no host ignored", "http://", "a=1", {{"http://", ""}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Many rows use the same host and cookie name, so a cookie left from one row would answer the
    // queries of the next.
    detail::ClearCookieJar();
    StoreSetCookie(r.setUrl, r.line);
    for (const Query& q : r.queries) {
      SCOPED_TRACE(q.url);
      // Passing true includes HttpOnly cookies, as for a real request.
      EXPECT_EQ(CookieHeaderFor(q.url, true), q.header);
    }
  }
}

TEST_F(CookieJarTest, OrdersReplacesAndDeletes) {
  StoreSetCookie("http://h/a/b/page", "short=1; Path=/");
  StoreSetCookie("http://h/a/b/page", "deep=2");  // path /a/b
  StoreSetCookie("http://h/a/b/page", "early=3; Path=/");
  // Longer paths come first, then older cookies. "deep" took the default path /a/b and leads
  // although it was stored second; "short" and "early" both have the path / and keep their order
  // of creation.
  EXPECT_EQ(CookieHeaderFor("http://h/a/b/c", false), "deep=2; short=1; early=3");

  // Same name, domain and path: the value is replaced and the place in the order kept.
  StoreSetCookie("http://h/", "short=new; Path=/");
  EXPECT_EQ(CookieHeaderFor("http://h/a/b/c", false), "deep=2; short=new; early=3");
  // Same name on another path is another cookie; names compare with letter case.
  StoreSetCookie("http://h/", "SHORT=other; Path=/a");
  EXPECT_EQ(CookieHeaderFor("http://h/a/x", false), "SHORT=other; short=new; early=3");

  // An expired cookie with the same name, domain and path deletes the stored one. The query below
  // is for /, so SHORT on the path /a does not appear either.
  StoreSetCookie("http://h/", "short=gone; Path=/; Max-Age=0");
  EXPECT_EQ(CookieHeaderFor("http://h/", false), "early=3");
  // This date is one second before the Unix epoch, a time of -1, and must still count as expired
  // rather than as a cookie without an expiry.
  StoreSetCookie("http://h/", "early=gone; Path=/; Expires=Wed, 31 Dec 1969 23:59:59 GMT");
  EXPECT_EQ(CookieHeaderFor("http://h/", false), "");
}

// StoreSetCookie plays the server's part and may create HttpOnly cookies. The second argument of
// CookieHeaderFor decides whether they are listed: true for requests, false for the view that the
// API gives.
TEST_F(CookieJarTest, HttpOnlyCookiesStayWithRequests) {
  StoreSetCookie("http://h/", "session=s; HttpOnly");
  StoreSetCookie("http://h/", "visible=v");
  EXPECT_EQ(CookieHeaderFor("http://h/", true), "session=s; visible=v");
  EXPECT_EQ(CookieHeaderFor("http://h/", false), "visible=v");

  char buffer[64];
  DWORD size = sizeof(buffer);
  ASSERT_TRUE(InternetGetCookieA("http://h/", nullptr, buffer, &size));
  EXPECT_STREQ(buffer, "visible=v");

  // The API can neither make an HttpOnly cookie nor overwrite one.
  EXPECT_FALSE(InternetSetCookieA("http://h/", nullptr, "other=o; HttpOnly"));
  EXPECT_EQ(rtl::GetLastError(), ERROR_HTTP_COOKIE_DECLINED);
  EXPECT_FALSE(InternetSetCookieA("http://h/", nullptr, "session=forged"));
  EXPECT_EQ(rtl::GetLastError(), ERROR_HTTP_COOKIE_DECLINED);
  // Neither declined call changed the jar: the session value is the old one and "other" is absent.
  EXPECT_EQ(CookieHeaderFor("http://h/", true), "session=s; visible=v");
}

// Follows the size argument through the calls. It goes in as the room in the buffer and comes out
// as the number of bytes needed, counting the terminating NUL. For "a=1; b=22" that is 9
// characters and 10 bytes.
TEST_F(CookieJarTest, GetCookieBufferRules) {
  char buffer[16];
  DWORD size = sizeof(buffer);
  // An empty jar is reported as a failure with its own error code, not as an empty string.
  EXPECT_FALSE(InternetGetCookieA("http://h/", nullptr, buffer, &size));
  EXPECT_EQ(rtl::GetLastError(), ERROR_NO_MORE_ITEMS);

  ASSERT_TRUE(InternetSetCookieA("http://h/", nullptr, "a=1; path=/"));
  ASSERT_TRUE(InternetSetCookieA("http://h/", "b", "22"));  // the name argument makes "b=22"
  const std::string expected = "a=1; b=22";

  // Without a buffer the call succeeds and only reports the size, even though the size passed in
  // is 0.
  size = 0;
  ASSERT_TRUE(InternetGetCookieA("http://h/", nullptr, nullptr, &size));
  EXPECT_EQ(size, expected.size() + 1);

  size = DWORD(expected.size());  // no room for the NUL
  // The fill byte shows whether a failing call writes anything: the first byte must still be 'x'
  // afterwards.
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_FALSE(InternetGetCookieA("http://h/", nullptr, buffer, &size));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(buffer[0], 'x');

  // The size still holds the 10 that the failed call stored, so this also proves that a buffer of
  // exactly that size is enough.
  ASSERT_TRUE(InternetGetCookieA("http://h/", nullptr, buffer, &size));
  EXPECT_STREQ(buffer, expected.c_str());

  size = sizeof(buffer);
  EXPECT_FALSE(InternetGetCookieA("not a url", nullptr, buffer, &size));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  EXPECT_FALSE(InternetGetCookieA(nullptr, nullptr, buffer, &size));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
}

// Separates three kinds of refusal by error code: a missing or malformed cookie, a URL without a
// usable scheme or host, and a well-formed request whose cookie the jar declines, for example for
// a foreign domain or a control byte.
TEST_F(CookieJarTest, SetCookieRefusals) {
  struct Row {
    const char* url;
    const char* line;
    DWORD error;
  };
  const Row rows[] = {
      {"http://h/", "noequals; path=/", ERROR_INVALID_PARAMETER},
      {"http://h/", "", ERROR_INVALID_PARAMETER},
      {"www.h.example", "a=1", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"mailto:x@h", "a=1", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http://", "a=1", ERROR_INTERNET_INVALID_URL},
      {"http://h/", "a=1; Domain=elsewhere.example", ERROR_HTTP_COOKIE_DECLINED},
      {"http://www.shop.co.uk/", "a=1; Domain=co.uk", ERROR_HTTP_COOKIE_DECLINED},
      {"http://h/", "a=1\nb=2", ERROR_HTTP_COOKIE_DECLINED},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Resets the code so that the value left by the previous row cannot satisfy this one;
    // neighbouring rows expect the same error.
    rtl::SetLastError(0);
    EXPECT_FALSE(InternetSetCookieA(r.url, nullptr, r.line));
    EXPECT_EQ(rtl::GetLastError(), r.error);
  }
  EXPECT_FALSE(InternetSetCookieA("http://h/", nullptr, nullptr));
  EXPECT_EQ(rtl::GetLastError(), ERROR_INVALID_PARAMETER);
  // Several rows use this host, so an empty header shows that a refused call stores nothing.
  EXPECT_EQ(CookieHeaderFor("http://h/", true), "");
}

TEST_F(CookieJarTest, SizeAndCountLimits) {
  // Lines and cookies over their limits are ignored whole.
  StoreSetCookie("http://h/", "big=" + std::string(detail::kMaxCookieNameValueLength, 'v'));
  // The cookie itself is tiny here. Only the ignored attribute makes the line too long, which
  // shows that the line limit applies apart from the limit on name and value.
  StoreSetCookie("http://h/", "long=1; comment=" + std::string(detail::kMaxSetCookieLineLength, 'c'));
  EXPECT_EQ(CookieHeaderFor("http://h/", true), "");
  // The three letters of "fit" plus this value reach the limit exactly, so the limit is inclusive
  // and the equals sign is not counted. The "big" cookie above exceeds it by three.
  const std::string fits(detail::kMaxCookieNameValueLength - 3, 'v');
  StoreSetCookie("http://h/", "fit=" + fits);
  EXPECT_EQ(CookieHeaderFor("http://h/", true), "fit=" + fits);

  // The Cookie header stops before its limit.
  StoreSetCookie("http://h/", "two=" + fits);
  StoreSetCookie("http://h/", "three=" + fits);
  EXPECT_LE(CookieHeaderFor("http://h/", true).size(), detail::kMaxCookieHeaderLength);
  // rfind with position 0 can match only at the very start, so this checks that the oldest cookie
  // leads the header.
  EXPECT_EQ(CookieHeaderFor("http://h/", true).rfind("fit=", 0), 0u);

  // Past the per-domain limit the cookie used least recently goes first.
  detail::ClearCookieJar();
  // Fills the domain exactly to its limit, so that nothing has been dropped before "extra"
  // arrives.
  for (size_t i = 0; i < detail::kMaxCookiesPerDomain; ++i)
    StoreSetCookie("http://h/", "c" + std::to_string(i) + "=1");
  (void)CookieHeaderFor("http://h/", true);  // every cookie used once, in creation order
  StoreSetCookie("http://h/", "c0=touched");  // c0 replaced: now the most recent
  StoreSetCookie("http://h/", "extra=1");
  const std::string header = CookieHeaderFor("http://h/", true);
  EXPECT_NE(header.find("c0=touched"), std::string::npos);
  // With c0 refreshed, c1 is the least recently used and has to go. The equals sign in the search
  // text keeps c10 and its like from matching.
  EXPECT_EQ(header.find("c1="), std::string::npos);
  EXPECT_NE(header.find("extra=1"), std::string::npos);
  // Each cookie contributes one equals sign, so the count shows that exactly one cookie made way
  // for the new one.
  EXPECT_EQ(size_t(std::count(header.begin(), header.end(), '=')), detail::kMaxCookiesPerDomain);
}

// Each thread writes cookies for its own host while it reads its own and its neighbour's, so reads
// and writes of the shared jar overlap. Thread 7 wraps round to host0. The results are checked
// after all threads have been joined.
TEST_F(CookieJarTest, ThreadsShareOneJar) {
  constexpr int kThreads = 8;
  constexpr int kCookies = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string url = "http://host" + std::to_string(t) + ".example/";
      for (int i = 0; i < kCookies; ++i) {
        // The value is the thread's number, so a cookie filed under the wrong host could be
        // recognised.
        StoreSetCookie(url, "n" + std::to_string(i) + "=" + std::to_string(t));
        (void)CookieHeaderFor(url, true);
        (void)CookieHeaderFor("http://host" + std::to_string((t + 1) % kThreads) + ".example/", true);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    const std::string header = CookieHeaderFor("http://host" + std::to_string(t) + ".example/", true);
    // One equals sign per cookie: every host must have all 20, with none lost to a concurrent
    // write. The n19 check below looks for the last one stored, with the value of the right
    // thread.
    EXPECT_EQ(std::count(header.begin(), header.end(), '='), kCookies);
    EXPECT_NE(header.find("n19=" + std::to_string(t)), std::string::npos);
  }
}

}  // namespace
}  // namespace wininet
