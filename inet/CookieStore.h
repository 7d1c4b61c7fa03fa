// The native cookie store: the cookies of one connection's server, the Cookie header they give,
// the Set-Cookie values that feed them, and the cookie file that keeps the ones with an expiry.
//
// THTTPCookies belongs to its connection, which loads the server's file when it connects and
// when it switches to another server, saves, hands over the empty domain and empties the
// collection when it disconnects, and frees it (which saves the file) when it is destroyed.
// Only the chNative policy feeds it from the network. Expiry dates are kept as the server sent
// them and never compared with the clock; attributes other than path, expires and secure are
// ignored, and every cookie is sent whatever its path.
//
// The cookie file: <base>cookies/<user>/<server>.cookie, one section per cookie with "VALUE",
// "PATH", "EXPIRES" (short date, then the long time unless it is midnight, in the current
// format settings) and "SECURE" ("1" or "0"). The base is BasePath as given (so it ends with a
// delimiter), else the folder TESSEL_COOKIE_DIR names, else the program's own folder. The user
// folder is the session's CurrentUser (none when empty). Names built from the server and the
// user can never leave their folder: "http://" is dropped from the server name, dots, "/",
// "\" and control characters become "_", and a user name made only of dots is replaced. The
// folders are private to the user, and so are the files. Session cookies (no expiry) live in
// memory only, and nothing is ever deleted from a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Collection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace inet {

class TCustomInternetConnection;

// The expiry of a session cookie.
inline constexpr rtl::TDateTime kSessionCookieExpires = -1.0;

class THTTPCookie : public rtl::TCollectionItem {
public:
  explicit THTTPCookie(rtl::TCollection* Collection);
  const char* ClassName() const override { return "THTTPCookie"; }

  [[nodiscard]] const std::string& GetName() const { return FName; }
  // Stores "NO_NAME" for an empty name.
  void SetName(std::string_view Value);
  // This cookie's share of the Cookie header: encoded name (empty for "NO_NAME"), "=", encoded
  // value, "; ".
  [[nodiscard]] std::string CookieText() const;
  // Into another cookie: all five fields; any other destination raises the assignment error.
  void AssignTo(rtl::TPersistent* Dest) const override;

  std::string Value;  // URL-decoded as it came
  std::string Path;
  rtl::TDateTime Expires = kSessionCookieExpires;  // as sent, without time-zone conversion
  bool Secure = false;

private:
  std::string FName;
};

class THTTPCookies : public rtl::TCollection {
public:
  explicit THTTPCookies(TCustomInternetConnection* OwnerConnection);
  // Saves the file first; a file that cannot be written is not reported here.
  ~THTTPCookies() override;
  const char* ClassName() const override { return "THTTPCookies"; }

  THTTPCookie* Add();
  [[nodiscard]] THTTPCookie* GetItem(int32_t Index) const;
  // The first cookie of that name without regard to case ("NO_NAME" for ""); nullptr for none.
  [[nodiscard]] THTTPCookie* FindByName(std::string_view Name) const;
  // "a=1; b=2" for all cookies in order; "" for none.
  [[nodiscard]] std::string GetCookieHeader() const;
  // The URL-decoded fields of a Set-Cookie value, appended to Fields. A bad escape raises
  // EConvertError.
  static void SplitSetCookie(std::string_view Value, rtl::TStrings& Fields);
  // Adds or updates the cookie the value describes, then saves the file. A bad escape raises
  // before any cookie changes.
  void AddFromSetCookie(std::string_view Value);
  // Empties the collection and reads the file of the owner's server; nothing without a server.
  void LoadFromFile();
  // Writes every cookie with an expiry into the file of the owner's server.
  void SaveToFile();
  // The cookie file of Server, creating its folders; raises for an empty name.
  [[nodiscard]] std::string FileName(std::string_view Server) const;
  [[nodiscard]] std::string BaseFolder() const;
  // Saves into the file of the server the cookies came from, then loads the new server's file
  // when the name is new; an empty name only saves.
  void SetDomain(std::string_view Server);

  [[nodiscard]] std::string GetDomain() const;
  [[nodiscard]] std::string GetCurrentUser() const;
  [[nodiscard]] const std::string& GetLoadedDomain() const { return FLoadedDomain; }
  [[nodiscard]] TCustomInternetConnection* GetOwnerConnection() const { return FOwnerConnection; }

  // Folder under which the "cookies" folder lies; empty means the default (see above).
  std::string BasePath;

private:
  void SaveInto(std::string_view Server);

  std::string FLoadedDomain;
  TCustomInternetConnection* FOwnerConnection;  // not owned; owns this collection
};

}  // namespace inet
