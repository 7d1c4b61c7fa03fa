// The native cookie store: Set-Cookie values, the Cookie header, the cookie files and their
// names and folders, the connection's load and save points, the three cookie policies on the
// wire, files that cannot be written or were planted, and processes sharing one file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "inet/CookieStore.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/WinInet.h"
#include "tests/inet/HttpRequestFixture.h"
#include "tests/support/Certificates.h"

namespace inet::testing {
namespace {

using CookieStoreTest = HttpRequestFixture;

namespace fs = std::filesystem;

constexpr const char* kExpiry = "Wed, 09 Jun 2100 10:18:14 GMT";
constexpr const char* kPersistent = "p=2; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/x; secure";
constexpr const char* kPlainPersistent = "p=2; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/x";

rtl::TDateTime PersistentExpiry() { return rtl::EncodeDate(2100, 6, 9) + rtl::EncodeTime(10, 18, 14, 0); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

std::string Persistent(const std::string& nameValue) { return nameValue + "; expires=" + kExpiry; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The section names of a cookie file, one per line.
std::string Sections(const std::string& file) {
  rtl::TIniFile ini(file);
  rtl::TStringList sections;
  ini.ReadSections(sections);
  return sections.GetText();
}

void AddCookieRoutes(testsupport::HttpServer& server) {
  server.Routes().Get("/setcookie", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "s=1");
    res.set_header("Set-Cookie", kPlainPersistent);
    res.set_content("set", "text/plain");
  });
}

TEST_F(CookieStoreTest, SetCookieValuesMakeCookies) {
  struct Row {
    std::string header;
    const char* name;  // nullptr: the line is skipped
    const char* value;
    const char* path;
    bool secure;
    bool session;
  };
  const std::string big(kMaxCookieBytes - 1 - 5, 'v');  // "b", "=", value, path "/path"
  const Row rows[] = {
      {"a=1", "a", "1", "", false, true},
      {"bare", "NO_NAME", "", "", false, true},
      {"bare; =x", "NO_NAME", "x", "", false, true},
      // Names lose their blanks, as the cookie file keeps them.
      {"a\t =1;  path =/p", "a", "1", "/p", false, true},
      {"  q=\"a;b\"; Path=/p; SECURE", "q", "\"a;b\"", "/p", true, true},
      // Kept byte for byte: nothing is decoded, and a bad escape is just text.
      {"enc=a%20b+c", "enc", "a%20b+c", "", false, true},
      {"t=YWJj==", "t", "YWJj==", "", false, true},
      {"x=%zz", "x", "%zz", "", false, true},
      {"e=1; expires=not a date", "e", "1", "", false, true},
      {"m=1; max-age=60", "m", "1", "", false, true},
      {kPersistent, "p", "2", "/x", true, false},
      {"first=1; first=2; path=/a; path=/b", "first", "1", "/a", false, true},
      {"b=" + big + "; path=/path", "b", big.c_str(), "/path", false, true},
      {"b=" + big + "v; path=/path", nullptr, nullptr, nullptr, false, true},
      {"c=1\r\nSet-Cookie: d=2", nullptr, nullptr, nullptr, false, true},
      {std::string("c=1\0d", 5), nullptr, nullptr, nullptr, false, true},
      {"c=\x7f", nullptr, nullptr, nullptr, false, true},
      {" ; ;", nullptr, nullptr, nullptr, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header.substr(0, 60));
    THTTPCookies jar(connection.get());
    EXPECT_NO_THROW(jar.AddFromSetCookie(row.header));
    if (row.name == nullptr) {
      EXPECT_EQ(jar.Count(), 0);
      continue;
    }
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

TEST_F(CookieStoreTest, CookieHeaderSendsWhatCameAndOnlyWhatMaySend) {
  THTTPCookies jar(connection.get());
  EXPECT_EQ(jar.GetCookieHeader(), "");
  jar.AddFromSetCookie("A=1");
  jar.AddFromSetCookie("b=1 2;");
  jar.AddFromSetCookie("a=3");
  jar.AddFromSetCookie("t=YWJj==");
  ASSERT_EQ(jar.Count(), 3);
  EXPECT_EQ(jar.GetItem(0)->GetName(), "a");
  EXPECT_EQ(jar.GetCookieHeader(), "a=3; b=1 2; t=YWJj==");
  jar.AddFromSetCookie("NO_NAME=v");
  EXPECT_EQ(jar.GetCookieHeader(), "a=3; b=1 2; t=YWJj==; =v");

  // A secure cookie goes over TLS only; one whose expiry has passed goes nowhere.
  jar.AddFromSetCookie("s=1; secure");
  EXPECT_EQ(jar.GetCookieHeader(false), "a=3; b=1 2; t=YWJj==; =v");
  EXPECT_EQ(jar.GetCookieHeader(true), "a=3; b=1 2; t=YWJj==; =v; s=1");
  jar.GetItem(0)->Expires = rtl::EncodeDate(2001, 2, 3);
  EXPECT_EQ(jar.GetCookieHeader(true), "b=1 2; t=YWJj==; =v; s=1");

  THTTPCookie copy(nullptr);
  copy.Assign(jar.GetItem(1));
  EXPECT_EQ(copy.GetName(), "b");
  EXPECT_EQ(copy.Value, "1 2");
}

TEST_F(CookieStoreTest, ExpiredOrZeroMaxAgeRemovesTheCookieAndItsSection) {
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  const std::string file = CookieFolder() + "a_test.cookie";
  const char* removals[] = {"k=; expires=Thu, 01 Jan 1970 00:00:00 GMT", "K=gone; Max-Age=0", "k=x; max-age=-1",
                            "k=x; Max-Age=0; expires=Wed, 09 Jun 2100 10:18:14 GMT"};
  for (const char* removal : removals) {
    SCOPED_TRACE(removal);
    jar.AddFromSetCookie(Persistent("keep=1"));
    jar.AddFromSetCookie(Persistent("k=1"));
    ASSERT_EQ(Sections(file), "keep\r\nk\r\n");
    jar.AddFromSetCookie(removal);
    EXPECT_EQ(jar.GetCookieHeader(), "keep=1");
    EXPECT_EQ(Sections(file), "keep\r\n");
  }
  // A removal of a cookie this collection never had still takes its section out of the file.
  cookieDir.Write("cookies/a_test.cookie", "[old]\r\nVALUE=1\r\nEXPIRES=" + std::string(kExpiry) + "\r\n");
  jar.AddFromSetCookie("old=; Max-Age=0");
  EXPECT_EQ(Sections(file), "");
}

TEST_F(CookieStoreTest, AServerKeepsItsNewestCookiesOnly) {
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  rtl::TStringList lines;
  for (int i = 0; i < kMaxCookiesPerServer + 20; ++i) lines.Add(Persistent("c" + std::to_string(i) + "=1"));
  connection->SetopCookieHandling(chNative);
  connection->StoreCookies("http://a.test/", lines);
  ASSERT_EQ(jar.Count(), kMaxCookiesPerServer);
  EXPECT_EQ(jar.GetItem(0)->GetName(), "c20");
  EXPECT_EQ(jar.FindByName("c19"), nullptr);
  jar.LoadFromFile();
  ASSERT_EQ(jar.Count(), kMaxCookiesPerServer);
  EXPECT_EQ(jar.GetItem(0)->GetName(), "c20");
  EXPECT_EQ(jar.GetItem(kMaxCookiesPerServer - 1)->GetName(), "c199");
}

TEST_F(CookieStoreTest, FileKeepsLongValuesAndAFixedExpiryForm) {
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  const std::string longValue(4000, 'v');
  jar.AddFromSetCookie(Persistent("long=" + longValue));
  jar.AddFromSetCookie(Persistent("t=YWJj==; path=/a b"));
  const std::string file = CookieFolder() + "a_test.cookie";
  EXPECT_TRUE(Contains(ReadText(file), "EXPIRES=Wed, 09 Jun 2100 10:18:14 GMT\r\n"));
  EXPECT_EQ(ModeOf(file), 0600u);

  // A file written with the expiry in the format settings is read too; a passed expiry is not.
  rtl::TIniFile ini(file);
  ini.WriteString("old", "VALUE", "1");
  ini.WriteString("old", "EXPIRES", rtl::DateTimeToStr(PersistentExpiry()));
  ini.WriteString("past", "VALUE", "1");
  ini.WriteString("past", "EXPIRES", "Sat, 03 Feb 2001 00:00:00 GMT");
  ini.WriteString("ctl", "VALUE", "a\x01");
  ini.WriteString("ctl", "EXPIRES", kExpiry);

  jar.LoadFromFile();
  ASSERT_EQ(jar.Count(), 3);
  EXPECT_EQ(jar.GetItem(0)->Value, longValue);
  EXPECT_DOUBLE_EQ(jar.GetItem(0)->Expires, PersistentExpiry());
  EXPECT_EQ(jar.GetItem(1)->Value, "YWJj==");
  EXPECT_EQ(jar.GetItem(1)->Path, "/a b");
  EXPECT_EQ(jar.GetItem(2)->GetName(), "old");
  EXPECT_DOUBLE_EQ(jar.GetItem(2)->Expires, PersistentExpiry());
}

TEST_F(CookieStoreTest, FileNamesStayInTheirFolderAndFitTheFileSystem) {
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
      {"", "WWW.Example.TEST", cookies + "www_example_test.cookie"},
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
  }
  // Forming a name makes no folder.
  EXPECT_FALSE(fs::exists(cookies));

  try {
    (void)jar.FileName("");
    FAIL() << "an empty server name gave a file name";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "Domain property is null.Cannot produce file name");
  }

  session->SetCurrentUser("");
  jar.BasePath = cookieDir / "pre";
  EXPECT_EQ(jar.FileName("a.b"), cookieDir / "precookies/a_b.cookie");

  // A legal host name of 252 characters: the name is cut to what the file system takes, and
  // two such names that differ only at the end stay two files.
  std::string label(63, 'a');
  const std::string longA = label + "." + label + "." + label + "." + std::string(59, 'a') + "a";
  const std::string longB = label + "." + label + "." + label + "." + std::string(59, 'a') + "b";
  ASSERT_EQ(longA.size(), 252u);
  jar.BasePath.clear();
  const std::string nameA(rtl::ExtractFileName(jar.FileName(longA)));
  const std::string nameB(rtl::ExtractFileName(jar.FileName(longB)));
  EXPECT_LE(nameA.size(), 255u);
  EXPECT_NE(nameA, nameB);
  EXPECT_EQ(jar.FileName(rtl::UpperCase(longA)), jar.FileName(longA));
  EXPECT_TRUE(nameA.starts_with(label));
  EXPECT_TRUE(nameA.ends_with(".cookie"));
  EXPECT_EQ(rtl::ExtractFileName(jar.FileName("a.b")), "a_b.cookie");

  // Such a server's cookies are saved and come back.
  connection->SetServer(longA);
  THTTPCookies& own = *connection->Cookies();
  EXPECT_NO_THROW(own.AddFromSetCookie(Persistent("long=1")));
  EXPECT_TRUE(rtl::FileExists(cookies + nameA));
  own.LoadFromFile();
  EXPECT_EQ(own.GetCookieHeader(), "long=1");
}

TEST_F(CookieStoreTest, TheCookieFolderIsMadeOnlyWhenANativeStoreWrites) {
  {
    testsupport::ScopedEnv noDir("TESSEL_COOKIE_DIR", nullptr);
    testsupport::ScopedEnv data("XDG_DATA_HOME", (cookieDir / "data").c_str());
    EXPECT_EQ(THTTPCookies(connection.get()).BaseFolder(), cookieDir / "data/tessel/");
    testsupport::ScopedEnv relative("XDG_DATA_HOME", "relative");
    testsupport::ScopedEnv home("HOME", cookieDir.Path().c_str());
    EXPECT_EQ(THTTPCookies(connection.get()).BaseFolder(), cookieDir / ".local/share/tessel/");
  }

  AddCookieRoutes(server);
  server.Start();
  // Under chAPI nothing is written, and so no folder is made.
  (void)Fetch(server.Url("/setcookie"));
  connection->SetConnected(false);
  EXPECT_FALSE(fs::exists(CookieFolder()));
  // Session cookies alone write nothing either.
  request->SetopCookieHandling(chNative);
  (void)Fetch(server.Url("/cookies"));
  connection->SetConnected(false);
  EXPECT_FALSE(fs::exists(CookieFolder()));

  // A write makes the missing folders, private to the user.
  testsupport::ScopedEnv deep("TESSEL_COOKIE_DIR", (cookieDir / "x/y").c_str());
  session->SetCurrentUser("u");
  (void)Fetch(server.Url("/setcookie"));
  EXPECT_TRUE(rtl::FileExists(cookieDir / "x/y/cookies/u/127_0_0_1.cookie"));
  for (const char* folder : {"x", "x/y", "x/y/cookies", "x/y/cookies/u"}) EXPECT_EQ(ModeOf(cookieDir / folder), 0700u);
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
    EXPECT_EQ(Sections(file), "p\r\n");
    EXPECT_EQ(ini.ReadString("p", "VALUE", ""), "2");
    EXPECT_EQ(ini.ReadString("p", "PATH", ""), "/x");
    EXPECT_EQ(ini.ReadString("p", "EXPIRES", ""), kExpiry);
    EXPECT_EQ(ini.ReadString("p", "SECURE", ""), "0");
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

// A login answers with a redirect that sets the session cookie: it is stored before the
// redirect is followed, goes with the hop to the same server, and is filed under the server
// that set it also when the redirect leads to another server, which gets its own cookies.
TEST_F(CookieStoreTest, RedirectResponsesSetCookiesBeforeTheHop) {
  AddCookieRoutes(server);
  server.Routes().Get("/login", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Set-Cookie", Persistent("sid=42"));
    res.set_header("Location", req.has_param("to") ? req.get_param_value("to") : "/echo");
  });
  server.Start();
  for (THTTPCookieHandlingTypes policy : {chNative, chAPI}) {
    SCOPED_TRACE(int(policy));
    request->SetopCookieHandling(policy);
    const std::string echo = Fetch(server.Url("/login"));
    EXPECT_TRUE(Contains(echo, "Cookie: sid=42\n")) << echo;
  }
  request->SetopCookieHandling(chNative);
  connection->SetConnected(false);
  const std::string other = "http://localhost:" + std::to_string(server.Port());
  (void)Fetch(other + "/setcookie");
  connection->SetConnected(false);
  const std::string echo = Fetch(server.Url("/login?to=" + other + "/echo"));
  EXPECT_TRUE(Contains(echo, "Cookie: p=2\n")) << echo;
  EXPECT_EQ(Sections(CookieFolder() + "127_0_0_1.cookie"), "sid\r\n");
  EXPECT_EQ(Sections(CookieFolder() + "localhost.cookie"), "p\r\n");
}

TEST_F(CookieStoreTest, SecureCookiesTravelOverTLSOnly) {
  const testsupport::TestPki& pki = testsupport::SharedPki();
  wininet::SetTrustedCaFile(pki.caFile);
  testsupport::HttpServer secure(pki.good);
  secure.Routes().Get("/set", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", Persistent("sec=1; secure"));
    res.set_header("Set-Cookie", Persistent("any=1"));
    res.set_content("set", "text/plain");
  });
  secure.Routes().Get("/tohttp", [this](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", server.Url("/echo"));
  });
  secure.Start();
  server.Start();
  request->SetopCookieHandling(chNative);
  request->SetOption(opSecure, true);
  (void)Fetch(secure.Url("/set"));
  const std::string overTls = Fetch(secure.Url("/echo"));
  EXPECT_TRUE(Contains(overTls, "Cookie: sec=1; any=1\n")) << overTls;
  // A redirect from https to http on the same server name leaves the secure one behind.
  request->SetOption(opIgnoreRedirectToHTTP, true);
  const std::string redirected = Fetch(secure.Url("/tohttp"));
  EXPECT_TRUE(Contains(redirected, "Cookie: any=1\n")) << redirected;
  request->SetOption(opIgnoreRedirectToHTTP, false);
  // The same server name over plain HTTP: the same cookies (from the file), but not the
  // secure one.
  request->Close();
  connection->SetConnected(false);
  request->SetOption(opSecure, false);
  const std::string plain = Fetch(server.Url("/echo"));
  EXPECT_TRUE(Contains(plain, "Cookie: any=1\n")) << plain;
  request->Close();
  connection->SetConnected(false);
  session->SetActive(false);
  wininet::SetTrustedCaFile("");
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

// Leaving the native mode takes back the Cookie header the store set: the next server, with
// the layer's own cookies, never gets the previous server's.
TEST_F(CookieStoreTest, LeavingTheNativePolicyTakesBackItsCookieHeader) {
  AddCookieRoutes(server);
  server.Start();
  request->SetopCookieHandling(chNative);
  (void)Fetch(server.Url("/setcookie"));
  EXPECT_TRUE(Contains(Fetch(server.Url("/echo")), "Cookie: s=1; p=2\n"));
  request->SetopCookieHandling(chAPI);
  const std::string echo = Fetch("http://localhost:" + std::to_string(server.Port()) + "/echo");
  EXPECT_FALSE(Contains(echo, "Cookie:")) << echo;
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

// A server whose file cannot be written keeps its cookies to itself: after the switch they
// are neither sent to the next server nor filed under its name.
TEST_F(CookieStoreTest, AFailedSaveNeverFilesCookiesUnderAnotherServer) {
  connection->SetServer("a.test");
  THTTPCookies& jar = *connection->Cookies();
  ASSERT_TRUE(rtl::ForceDirectories(CookieFolder()));
  ASSERT_EQ(::mkfifo((CookieFolder() + "a_test.cookie").c_str(), 0600), 0);
  EXPECT_THROW(jar.AddFromSetCookie(Persistent("mine=1")), rtl::EFCreateError);
  EXPECT_EQ(jar.Count(), 1);

  connection->SetServer("b.test");
  EXPECT_EQ(jar.GetCookieHeader(), "");
  EXPECT_EQ(jar.GetLoadedDomain(), "b.test");
  EXPECT_TRUE(Contains(jar.TakeFileError(), CookieFolder() + "a_test.cookie"));
  jar.AddFromSetCookie(Persistent("theirs=1"));
  connection->SetConnected(false);
  EXPECT_EQ(Sections(CookieFolder() + "b_test.cookie"), "theirs\r\n");
}

// Files and folders planted in place of the store's own are refused with an error that names
// them, at once (a FIFO does not hang), and nothing is written through them.
TEST_F(CookieStoreTest, PlantedFilesAndFoldersAreRefused) {
  const std::string outside = cookieDir / "outside";
  struct Row {
    const char* name;
    std::function<void(const std::string& file)> plant;
    const char* reason;
  };
  const Row rows[] = {
      {"fifo", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
      {"hard link", [&](const std::string& file) { ASSERT_EQ(::link(outside.c_str(), file.c_str()), 0); },
       "more than one link"},
      {"symbolic link", [&](const std::string& file) { fs::create_symlink(outside, file); }, "symbolic link"},
      {"another user's", [](const std::string& file) {
         std::ofstream(file) << "[x]\r\n";
         ASSERT_EQ(::chown(file.c_str(), 12345, 12345), 0);
       }, "another user"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(CookieFolder());
    std::ofstream(outside) << "keep";
    ASSERT_TRUE(rtl::ForceDirectories(CookieFolder()));
    const std::string file = CookieFolder() + "a_test.cookie";
    if (geteuid() != 0 && std::string(row.name) == "another user's") continue;
    row.plant(file);
    THTTPCookies jar(connection.get());
    connection->SetServer("a.test");
    jar.StoreSetCookie(Persistent("c=1"));
    try {
      jar.SaveToFile();
      ADD_FAILURE() << "the save went through";
    } catch (const rtl::EFCreateError& e) {
      EXPECT_TRUE(Contains(e.Message, file)) << e.Message;
      EXPECT_TRUE(Contains(e.Message, row.reason)) << e.Message;
    }
    EXPECT_THROW(jar.LoadFromFile(), rtl::EFOpenError);
    EXPECT_EQ(ReadText(outside), "keep");
    jar.Discard();
  }

  // A symbolic link in place of the cookie folder is not followed either.
  fs::remove_all(CookieFolder());
  fs::create_directory(cookieDir / "elsewhere");
  fs::create_directory_symlink(cookieDir / "elsewhere", cookieDir / "cookies");
  THTTPCookies jar(connection.get());
  jar.StoreSetCookie(Persistent("c=1"));
  try {
    jar.SaveToFile();
    ADD_FAILURE() << "the save went through";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_TRUE(Contains(e.Message, CookieFolder())) << e.Message;
  }
  EXPECT_TRUE(fs::is_empty(cookieDir / "elsewhere"));
  jar.Discard();
}

// A cookie file that cannot be written costs no page: the body comes whole, the request reports
// the failure through OnProgress once the body is in, and neither a disconnect nor the
// connection's destruction raises for it.
TEST_F(CookieStoreTest, AnUnwritableCookieFileCostsNoPage) {
  server.Routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", Persistent("p=1"));
    res.set_content(testsupport::PatternBody(100000), "text/plain");
  });
  server.Start();
  cookieDir.Write("plain", "a file, not a folder");
  testsupport::ScopedEnv unwritable("TESSEL_COOKIE_DIR", (cookieDir / "plain").c_str());
  request->SetopCookieHandling(chNative);
  std::vector<ProgressRecord> connectionReports;
  connection->SetOnProgress([&](TObject*, HINTERNET, uint32_t progress, uint32_t maximum, uint32_t status,
                                const std::string& text, rtl::TDateTime, rtl::TDateTime, long double,
                                const std::string&) { connectionReports.push_back({progress, maximum, status, text}); });

  EXPECT_EQ(Fetch(server.Url("/big")), testsupport::PatternBody(100000));
  const std::vector<ProgressRecord> reports = Reports(CookieFileErrorStatus);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(Contains(reports[0].StatusText, cookieDir / "plain/cookies")) << reports[0].StatusText;
  // The report comes after the last of the body.
  EXPECT_EQ(progress_.back().StatusCode, CookieFileErrorStatus);
  EXPECT_EQ(progress_[progress_.size() - 2].StatusCode, DownloadProgressStatus);
  EXPECT_EQ(connection->Cookies()->GetCookieHeader(), "p=1");

  EXPECT_NO_THROW(connection->SetConnected(false));
  EXPECT_FALSE(connection->GetConnected());
  EXPECT_EQ(connection->Cookies()->Count(), 0);
  ASSERT_EQ(connectionReports.size(), 1u);
  EXPECT_EQ(connectionReports[0].StatusCode, CookieFileErrorStatus);

  auto doomed = std::make_unique<TInternetConnection>(nullptr);
  doomed->SetServer("a.test");
  doomed->Cookies()->StoreSetCookie(Persistent("p=1"));
  EXPECT_NO_THROW(doomed.reset());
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

// Processes that store cookies of one server at the same time lose none of each other's: each
// save reads and replaces the file under a lock.
TEST_F(CookieStoreTest, ProcessesSharingAFileKeepEveryCookie) {
  constexpr int kProcesses = 3;
  constexpr int kCookiesEach = 50;
  static_assert(kProcesses * kCookiesEach <= kMaxCookiesPerServer);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        TInternetConnection own(nullptr);
        own.SetServer("shared.test");
        own.SetopCookieHandling(chNative);
        for (int i = 0; i < kCookiesEach; ++i) {
          rtl::TStringList line;
          line.Add(Persistent("p" + std::to_string(p) + "c" + std::to_string(i) + "=1"));
          own.StoreCookies("http://shared.test/", line);
          const std::string failure = own.Cookies()->TakeFileError();
          if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            status = 2;
          }
        }
      } catch (...) {
        status = 3;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  connection->SetServer("shared.test");
  EXPECT_EQ(connection->Cookies()->Count(), kProcesses * kCookiesEach);
}

}  // namespace
}  // namespace inet::testing
