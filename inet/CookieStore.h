// The native cookie store: the cookies of one connection's server, the Cookie header they give,
// the Set-Cookie values that feed them, and the cookie file that keeps the ones with an expiry.
//
// THTTPCookies belongs to its connection, which loads the server's file when it connects and
// when it switches to another server, saves, hands over the empty domain and empties the
// collection when it disconnects, and frees it (which saves the file) when it is destroyed.
// Only the chNative policy feeds it from the network; the connection stores all Set-Cookie
// lines of one response and then writes the server's file once. Names, values and paths are
// kept byte for byte as the server sent them and sent back the same way; a line holding a
// control byte (any below 0x20 but the tab, and 0x7F) or a cookie of more than
// kMaxCookieBytes is skipped, and no line ever raises. Attributes other than path, expires,
// max-age and secure are ignored, and every cookie is sent whatever its path; a secure cookie
// only over TLS. An expiry at or before now, or a Max-Age of 0 or less, removes the cookie
// and its file section; a cookie whose expiry has passed is neither sent nor loaded. A server
// keeps at most kMaxCookiesPerServer cookies; the oldest go first, with their file sections.
//
// The cookie file: <base>cookies/<user>/<server>.cookie, one section per cookie with "VALUE",
// "PATH", "EXPIRES" (an HTTP date in GMT; the short date and long time of the current format
// settings, which older files hold, are read too) and "SECURE" ("1" or "0"). The base is
// BasePath as given (so it ends with a delimiter), else $TESSEL_COOKIE_DIR, else
// $XDG_DATA_HOME/tessel/ (~/.local/share/tessel/). The user folder is the session's CurrentUser
// (none when empty). Names built from the server and the user can never leave their folder:
// "http://" is dropped from the server name, which is written in lower case, dots, "/", "\" and
// control characters become "_", a user name made only of dots is replaced, and a name too
// long for the file system is cut and given a hash of the whole name, so that it stays one
// server's own. The folders are created (mode 0700, missing parents too) only when there is
// something to write; they and the file are used only as the user's own, never through a link
// (see PrivateFiles.h). A save
// reads the file under an exclusive lock, changes only the sections of the cookies that changed
// since the last load or save, and replaces the file whole, so processes that share the file
// lose none of each other's cookies. Session cookies (no expiry) live in memory only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Collection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace inet {

class TCustomInternetConnection;

// The expiry of a session cookie.
inline constexpr rtl::TDateTime kSessionCookieExpires = -1.0;
// The largest cookie a server may set: name, value and path together, in bytes (the size a
// client must at least accept for one cookie).
inline constexpr size_t kMaxCookieBytes = 4096;
// The most cookies one server keeps (a client must accept at least 50 per server; the margin
// leaves room for sites that spread their state over many).
inline constexpr int32_t kMaxCookiesPerServer = 180;
// The status code with which a connection's or a request's OnProgress reports a cookie file
// that could not be read or written (the text is the error's message); the transfer goes on.
inline constexpr uint32_t CookieFileErrorStatus = 2330;

class THTTPCookie : public rtl::TCollectionItem {
public:
  explicit THTTPCookie(rtl::TCollection* Collection);
  const char* ClassName() const override { return "THTTPCookie"; }

  [[nodiscard]] const std::string& GetName() const { return FName; }
  // Stores "NO_NAME" for an empty name.
  void SetName(std::string_view Value);
  // This cookie's share of the Cookie header: the name (empty for "NO_NAME"), "=", the value,
  // "; ", as they came.
  [[nodiscard]] std::string CookieText() const;
  // Into another cookie: all five fields; any other destination raises the assignment error.
  void AssignTo(rtl::TPersistent* Dest) const override;

  std::string Value;  // as it came
  std::string Path;
  rtl::TDateTime Expires = kSessionCookieExpires;  // as sent (GMT), without time-zone conversion
  bool Secure = false;

private:
  friend class THTTPCookies;
  std::string FName;
  bool FUnsaved = false;  // changed since the file was last read or written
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
  // "a=1; b=2" for the cookies in order whose expiry has not passed, the secure ones only when
  // OverTLS; "" for none.
  [[nodiscard]] std::string GetCookieHeader(bool OverTLS = false) const;
  // The fields of a Set-Cookie value, as they are, appended to Fields.
  static void SplitSetCookie(std::string_view Value, rtl::TStrings& Fields);
  // Adds, updates or removes the cookie the value describes (see above), then saves the file.
  // Only the save can raise.
  void AddFromSetCookie(std::string_view Value);
  // As AddFromSetCookie without the save: the change waits for the next SaveToFile.
  void StoreSetCookie(std::string_view Value);
  // Empties the collection and reads the file of the owner's server; nothing without a server.
  // A file or folder that is refused (see above) raises EFOpenError; the collection is empty.
  void LoadFromFile();
  // Writes the changes since the last load or save into the file of the server whose cookies
  // the collection holds; nothing to write, nothing done (no folder made). A file that cannot be
  // written raises EIniFileException "Unable to write to %s", a refused file or folder
  // EFCreateError; the changes then wait for the next save.
  void SaveToFile();
  // The cookie file of Server under the rules above; raises for an empty name. Makes no folder.
  [[nodiscard]] std::string FileName(std::string_view Server) const;
  [[nodiscard]] std::string BaseFolder() const;
  // Saves into the file of the server the cookies came from, then, when the name is new, loads
  // the new server's file (also when the save failed: one server's cookies never stay to be
  // sent to or filed under another); an empty name only saves. The first failure is raised
  // after the switch.
  void SetDomain(std::string_view Server);
  // Empties the collection and forgets the changes not yet written.
  void Discard();
  // The first cookie file failure the connection met and has not reported yet ("" for none),
  // which is then forgotten; the HTTP request reports it once its body is in.
  [[nodiscard]] std::string TakeFileError();
  // Keeps Message as the failure to report unless an earlier one waits.
  void NoteFileError(const std::string& Message);

  [[nodiscard]] std::string GetDomain() const;
  [[nodiscard]] std::string GetCurrentUser() const;
  [[nodiscard]] const std::string& GetLoadedDomain() const { return FLoadedDomain; }
  [[nodiscard]] TCustomInternetConnection* GetOwnerConnection() const { return FOwnerConnection; }

  // Folder under which the "cookies" folder lies; empty means the default (see above).
  std::string BasePath;

private:
  void SaveInto(std::string_view Server);
  // The server whose cookies the collection holds.
  [[nodiscard]] std::string HolderServer() const;
  // Drops the oldest cookies beyond kMaxCookiesPerServer; their sections go at the next save
  // when Forget.
  void Trim(bool Forget);

  std::string FLoadedDomain;
  TCustomInternetConnection* FOwnerConnection;  // not owned; owns this collection
  std::vector<std::string> FErased;  // sections the next save removes
  std::string FFileError;            // first failure not yet reported
};

}  // namespace inet
