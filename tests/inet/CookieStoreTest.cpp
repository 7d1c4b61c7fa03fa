// The native cookie store: Set-Cookie values, the Cookie header, the cookie files and their
// names, the connection's load and save points, and the three cookie policies on the wire.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "inet/CookieStore.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/System.h"
#include "tests/inet/HttpRequestFixture.h"

namespace inet::testing {
namespace {

using CookieStoreTest = HttpRequestFixture;

constexpr const char* kPersistent = "p=2; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/x; secure";

rtl::TDateTime PersistentExpiry() { return rtl::EncodeDate(2100, 6, 9) + rtl::EncodeTime(10, 18, 14, 0); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

void AddCookieRoutes(testsupport::HttpServer& server) {
  server.Routes().Get("/setcookie", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "s=1");
    res.set_header("Set-Cookie", kPersistent);
    res.set_content("set", "text/plain");
  });
}

TEST_F(CookieStoreTest, SetCookieValuesMakeCookies) {
  struct Row {
    const char* header;
    const char* name;
    const char* value;
    const char* path;
    bool secure;
    bool session;
  };
  const Row rows[] = {
      {"a=1", "a", "1", "", false, true},
      {"bare", "NO_NAME", "", "", false, true},
      {"bare; =x", "NO_NAME", "x", "", false, true},
      // Names lose their blanks, as the cookie file keeps them.
      {"a\t =1;  path =/p", "a", "1", "/p", false, true},
      {"  q=\"a;b\"; Path=/p; SECURE", "q", "\"a;b\"", "/p", true, true},
      {"enc=a%20b+c", "enc", "a b c", "", false, true},
      {"e=1; expires=not a date", "e", "1", "", false, true},
      {kPersistent, "p", "2", "/x", true, false},
      {"first=1; first=2; path=/a; path=/b", "first", "1", "/a", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    THTTPCookies jar(connection.get());
    jar.AddFromSetCookie(row.header);
    ASSERT_EQ(jar.Count(), 1);
    const THTTPCookie* cookie = jar.GetItem(0);
    EXPECT_EQ(cookie->GetName(), row.name);
    EXPECT_EQ(cookie->Value, row.value);
    EXPECT_EQ(cookie->Path, row.path);
    EXPECT_EQ(cookie->Secure, row.secure);
    if (row.session)
      EXPECT_EQ(cookie->Expires, kSessionCookieExpires);
    else
      EXPECT_DOUBLE_EQ(cookie->Expires, PersistentExpiry());
  }
}

TEST_F(CookieStoreTest, CookieHeaderUpdatesAndBadEscapes) {
  THTTPCookies jar(connection.get());
  EXPECT_EQ(jar.GetCookieHeader(), "");
  jar.AddFromSetCookie("A=1");
  jar.AddFromSetCookie("b=1 2;");
  jar.AddFromSetCookie("a=3");
  ASSERT_EQ(jar.Count(), 2);
  EXPECT_EQ(jar.GetItem(0)->GetName(), "a");
  EXPECT_EQ(jar.GetCookieHeader(), "a=3; b=1+2");
  jar.AddFromSetCookie("NO_NAME=v");
  EXPECT_EQ(jar.GetCookieHeader(), "a=3; b=1+2; =v");

  EXPECT_THROW(jar.AddFromSetCookie("x=%zz"), rtl::EConvertError);
  EXPECT_EQ(jar.Count(), 3);
  jar.AddFromSetCookie(" ; ;");
  EXPECT_EQ(jar.Count(), 3);

  THTTPCookie copy(nullptr);
  copy.Assign(jar.GetItem(0));
  EXPECT_EQ(copy.GetName(), "a");
  EXPECT_EQ(copy.Value, "3");
}

TEST_F(CookieStoreTest, FileNamesStayInTheirFolder) {
  THTTPCookies jar(connection.get());
  const std::string cookies = CookieFolder();
  struct Row {
    const char* user;
    const char* server;
    std::string expected;
  };
  const Row rows[] = {
      {"", "www.example.test", cookies + "www_example_test.cookie"},
      {"", "HTTP://a.b", cookies + "a_b.cookie"},
      {"", "../../etc/passwd", cookies + "______etc_passwd.cookie"},
      {"", "..\\..\\x", cookies + "______x.cookie"},
      {"john.doe", "a.b", cookies + "john.doe/a_b.cookie"},
      {"../up", "a.b", cookies + ".._up/a_b.cookie"},
      {"..", "a.b", cookies + "__/a_b.cookie"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.user) + " " + row.server);
    session->SetCurrentUser(row.user);
    EXPECT_EQ(jar.FileName(row.server), row.expected);
    EXPECT_TRUE(rtl::DirectoryExists(std::string(rtl::ExtractFilePath(row.expected))));
  }
  EXPECT_EQ(ModeOf(cookies), 0700u);

  try {
    (void)jar.FileName("");
    FAIL() << "an empty server name gave a file name";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "Domain property is null.Cannot produce file name");
  }

  session->SetCurrentUser("");
  jar.BasePath = cookieDir / "pre";
  EXPECT_EQ(jar.FileName("a.b"), cookieDir / "precookies/a_b.cookie");
}

TEST_F(CookieStoreTest, NativePolicySendsStoresAndFilesCookies) {
  AddCookieRoutes(server);
  server.Start();
  request->SetopCookieHandling(chNative);
  (void)Fetch(server.Url("/setcookie"));
  ASSERT_EQ(connection->Cookies()->Count(), 2);

  const std::string file = CookieFolder() + "127_0_0_1.cookie";
  {
    rtl::TIniFile ini(file);
    rtl::TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.GetText(), "p\r\n");
    EXPECT_EQ(ini.ReadString("p", "VALUE", ""), "2");
    EXPECT_EQ(ini.ReadString("p", "PATH", ""), "/x");
    EXPECT_EQ(ini.ReadString("p", "EXPIRES", ""), rtl::DateTimeToStr(PersistentExpiry()));
    EXPECT_EQ(ini.ReadString("p", "SECURE", ""), "1");
  }
  EXPECT_EQ(ModeOf(file) & 077, 0u);
  // The layer's own jar was not used.
  char buffer[256];
  DWORD size = sizeof buffer;
  EXPECT_FALSE(wininet::InternetGetCookieA(server.Url("/").c_str(), nullptr, buffer, &size));

  EXPECT_TRUE(Contains(Fetch(server.Url("/echo")), "Cookie: s=1; p=2\n"));

  // After a reconnect only the cookie with an expiry comes back, from the file.
  connection->SetConnected(false);
  EXPECT_EQ(connection->Cookies()->Count(), 0);
  const std::string echo = Fetch(server.Url("/echo"));
  EXPECT_TRUE(Contains(echo, "Cookie: p=2\n")) << echo;
}

TEST_F(CookieStoreTest, NoCookiePolicyNeitherSendsNorStores) {
  AddCookieRoutes(server);
  server.Start();
  request->SetopCookieHandling(chNone);
  (void)Fetch(server.Url("/setcookie"));
  EXPECT_EQ(connection->Cookies()->Count(), 0);
  EXPECT_FALSE(Contains(Fetch(server.Url("/echo")), "Cookie:"));
  EXPECT_FALSE(rtl::FileExists(CookieFolder() + "127_0_0_1.cookie"));
}

TEST_F(CookieStoreTest, ApiPolicyLeavesTheCookiesToTheLayer) {
  AddCookieRoutes(server);
  server.Start();
  (void)Fetch(server.Url("/setcookie"));
  EXPECT_EQ(connection->Cookies()->Count(), 0);
  // The layer sends the cookie whose path matches; the one for /x stays back.
  const std::string echo = Fetch(server.Url("/echo"));
  EXPECT_TRUE(Contains(echo, "Cookie: s=1\n")) << echo;
  std::string text = "unchanged";
  connection->GetCookies(server.Url("/"), text);
  EXPECT_EQ(text, "s=1");
  EXPECT_FALSE(rtl::FileExists(CookieFolder() + "127_0_0_1.cookie"));
}

TEST_F(CookieStoreTest, LoadingSkipsSessionsAndCutsLongValues) {
  const std::string longValue(2100, 'v');
  const rtl::TDateTime past = rtl::EncodeDate(2001, 2, 3);
  rtl::ForceDirectories(CookieFolder());
  cookieDir.Write("cookies/a_b.cookie",
                  "[old]\r\nVALUE=" + longValue + "\r\nEXPIRES=" + rtl::DateTimeToStr(past) +
                      "\r\nSECURE=yes\r\n[bad]\r\nVALUE=1\r\nEXPIRES=never\r\n[s]\r\nVALUE=2\r\n");
  connection->SetServer("a.b");
  THTTPCookies& jar = *connection->Cookies();
  ASSERT_EQ(jar.Count(), 1);
  const THTTPCookie* cookie = jar.GetItem(0);
  EXPECT_EQ(cookie->GetName(), "old");
  EXPECT_EQ(cookie->Value, std::string(2047, 'v'));
  EXPECT_EQ(cookie->Path, "/");
  EXPECT_DOUBLE_EQ(cookie->Expires, past);
  EXPECT_FALSE(cookie->Secure);
  EXPECT_EQ(jar.GetCookieHeader(), "old=" + std::string(2047, 'v'));
}

TEST_F(CookieStoreTest, DomainSwitchSavesTheOldServerAndLoadsTheNew) {
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  jar.AddFromSetCookie(kPersistent);
  jar.AddFromSetCookie("s=1");
  connection->SetServer("b.test");
  EXPECT_EQ(jar.Count(), 0);
  EXPECT_EQ(jar.GetLoadedDomain(), "b.test");
  jar.AddFromSetCookie("onb=1; expires=Wed, 09 Jun 2100 10:18:14 GMT");

  connection->SetServer("a.test");
  ASSERT_EQ(jar.Count(), 1);
  EXPECT_EQ(jar.GetItem(0)->GetName(), "p");

  // A cookie that loses its expiry lives in memory only; its old section stays in the file.
  jar.AddFromSetCookie("p=3");
  EXPECT_EQ(jar.GetItem(0)->Value, "3");
  jar.LoadFromFile();
  ASSERT_EQ(jar.Count(), 1);
  EXPECT_EQ(jar.GetItem(0)->Value, "2");
  EXPECT_TRUE(rtl::FileExists(CookieFolder() + "b_test.cookie"));
}

TEST_F(CookieStoreTest, UnwritableFolderRaisesTheWriterError) {
  cookieDir.Write("plain", "a file, not a folder");
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  jar.BasePath = (cookieDir / "plain") + "/";
  EXPECT_THROW(jar.AddFromSetCookie(kPersistent), rtl::EIniFileException);
  EXPECT_EQ(jar.Count(), 1);
}

// A cookie file that cannot be written when the connection closes is reported, and the
// connection reads as closed all the same (its handle is gone).
TEST_F(CookieStoreTest, AFailedSaveOnDisconnectLeavesTheConnectionClosed) {
  AddCookieRoutes(server);
  server.Start();
  request->SetopCookieHandling(chNative);
  (void)Fetch(server.Url("/setcookie"));
  ASSERT_TRUE(connection->GetConnected());
  cookieDir.Write("plain", "a file, not a folder");
  connection->Cookies()->BasePath = (cookieDir / "plain") + "/";
  EXPECT_THROW(connection->SetConnected(false), rtl::EIniFileException);
  EXPECT_FALSE(connection->GetConnected());
  EXPECT_EQ(connection->Cookies()->Count(), 0);
}

TEST_F(CookieStoreTest, NativeCookiesOfOneServerDoNotGoToAnother) {
  AddCookieRoutes(server);
  server.Start();
  request->SetopCookieHandling(chNative);
  (void)Fetch(server.Url("/setcookie"));
  EXPECT_TRUE(Contains(Fetch(server.Url("/echo")), "Cookie: s=1; p=2\n"));
  // The same server under another name is another cookie domain, with no cookies yet.
  const std::string other = "http://localhost:" + std::to_string(server.Port()) + "/echo";
  const std::string echo = Fetch(other);
  EXPECT_FALSE(Contains(echo, "Cookie:")) << echo;
  EXPECT_EQ(request->GetRequestHeader(hdqCookie), "");

  // A Cookie value the caller sets stays.
  request->SetRequestHeader(hdqCookie, "mine=1");
  EXPECT_TRUE(Contains(Fetch(other), "Cookie: mine=1\n"));
}

}  // namespace
}  // namespace inet::testing
