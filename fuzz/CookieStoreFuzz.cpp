// The native cookie store: Set-Cookie values feed a connection's cookies, as one response, which
// give the Cookie header and are saved to the server's cookie file in a temporary folder; a
// second collection then loads that file.
//
// Checked: no value raises; one value adds at most one cookie; a server keeps at most its
// bound of cookies, each within the size bound and free of control bytes; names are unique
// without regard to case and never empty; the Cookie header is the cookies' texts joined and
// holds no CR, LF or NUL; the file name fits the file system and lies inside the cookie
// folder; and every cookie with an expiry comes back from the file with its value, path,
// expiry and secure flag, when all such cookies hold text the file can keep (no line break or
// NUL).
//
// Input: the server name up to the first LF (cut to 300 bytes; a leading "@" is dropped and
// selects BasePath instead of TESSEL_COOKIE_DIR), then one Set-Cookie value per line. The
// cookie folder is removed after every input.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzTarget.h"
#include "inet/CookieStore.h"
#include "inet/InternetConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace {

using namespace inet;

// Longer than any legal host name, so that names the file system refuses are met too.
constexpr size_t kMaxServerName = 300;
constexpr size_t kMaxFileName = 255;

// The folder TESSEL_COOKIE_DIR names for the whole run, made once and removed at exit.
struct RunFolder {
  RunFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-cookie-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fuzz::Fail("cannot make a temporary folder");
    setenv("TESSEL_COOKIE_DIR", pattern.c_str(), 1);
    path = pattern + "/";
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

const std::string& TempFolder() {
  static const RunFolder folder;
  return folder.path;
}

[[nodiscard]] bool Storable(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

[[nodiscard]] bool HoldsControlBytes(std::string_view text) {
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return true;
  return false;
}

[[nodiscard]] bool StorableCookie(const THTTPCookie& c) {
  return Storable(c.GetName()) && Storable(c.Value) && Storable(c.Path);
}

void CheckCookies(const THTTPCookies& jar) {
  fuzz::Check(jar.Count() <= kMaxCookiesPerServer, "a server keeps more cookies than its bound");
  std::string joined;
  for (int32_t i = 0; i < jar.Count(); ++i) {
    const THTTPCookie& c = *jar.GetItem(i);
    fuzz::Check(!c.GetName().empty() && rtl::Trim(c.GetName()) == c.GetName(),
                "a cookie name is empty or has surrounding blanks", c.GetName());
    fuzz::Check(jar.FindByName(c.GetName()) == &c, "two cookies share a name", c.GetName());
    fuzz::Check(c.GetName().size() + c.Value.size() + c.Path.size() <= kMaxCookieBytes, "a cookie is too large",
                c.GetName());
    fuzz::Check(!HoldsControlBytes(c.GetName()) && !HoldsControlBytes(c.Value) && !HoldsControlBytes(c.Path),
                "a cookie holds control bytes", c.GetName());
    joined += c.CookieText();
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);
  const std::string header = jar.GetCookieHeader(true);
  fuzz::Check(header == joined, "the Cookie header is not the cookies' texts joined", header);
  fuzz::Check(header.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
              "the Cookie header holds CR, LF or NUL", header);
}

void CheckRoundTrip(TInternetConnection& connection, const std::string& server, const std::string& base) {
  const THTTPCookies& jar = *connection.Cookies();
  for (int32_t i = 0; i < jar.Count(); ++i)
    if (jar.GetItem(i)->Expires != kSessionCookieExpires && !StorableCookie(*jar.GetItem(i))) return;

  const std::string file = jar.FileName(server);
  const std::string folder = base + "cookies/";
  fuzz::Check(file.starts_with(folder) && file.find('/', folder.size()) == std::string::npos,
              "the cookie file lies outside the cookie folder", file);
  fuzz::Check(file.size() - folder.size() <= kMaxFileName, "the cookie file name is too long", file);

  THTTPCookies loaded(&connection);
  loaded.BasePath = jar.BasePath;
  loaded.LoadFromFile();
  for (int32_t i = 0; i < jar.Count(); ++i) {
    const THTTPCookie& c = *jar.GetItem(i);
    if (c.Expires == kSessionCookieExpires) continue;
    const THTTPCookie* back = loaded.FindByName(c.GetName());
    fuzz::Check(back != nullptr, "a cookie with an expiry was not loaded back", c.GetName());
    fuzz::Check(back->Value == c.Value, "a loaded cookie has another value", c.Value);
    fuzz::Check(back->Path == c.Path, "a loaded cookie has another path", c.Path);
    fuzz::Check(back->Secure == c.Secure, "a loaded cookie has another secure flag", c.GetName());
    fuzz::Check(std::fabs(back->Expires - c.Expires) < 0.5 / 86400.0, "a loaded cookie has another expiry",
                c.GetName());
  }
  loaded.Clear();  // nothing for its destructor to save
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& temp = TempFolder();
  std::string_view input = fuzz::AsText(data, size);
  std::string server(fuzz::TakeLine(input).substr(0, kMaxServerName));
  const bool useBasePath = !server.empty() && server.front() == '@';
  if (useBasePath) server.erase(0, 1);
  const std::string base = useBasePath ? temp + "base/" : temp;

  {
    TInternetConnection connection(nullptr);
    THTTPCookies& jar = *connection.Cookies();
    if (useBasePath) jar.BasePath = base;
    try {
      connection.SetServer(server);
      while (!input.empty()) {
        const std::string_view line = fuzz::TakeLine(input);
        const int32_t before = jar.Count();
        jar.StoreSetCookie(line);
        fuzz::Check(jar.Count() <= before + 1, "one Set-Cookie value added more than one cookie");
      }
      jar.SaveToFile();
      CheckCookies(jar);
      if (!server.empty()) CheckRoundTrip(connection, server, base);
    } catch (const rtl::Exception& e) {
      fuzz::Fail("a cookie file could not be written", e.Message);
    }
  }

  std::error_code ignored;
  std::filesystem::remove_all(base + "cookies", ignored);
  return 0;
}
