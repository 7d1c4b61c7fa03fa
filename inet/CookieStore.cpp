#include "inet/CookieStore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "inet/InternetConnection.h"
#include "inet/InternetSession.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/WinInet.h"

namespace inet {
namespace {

enum TCookieStoreRes : uint8_t { SDomainIsNull, kCookieStoreResCount };
inline constexpr rtl::TResourceTable<TCookieStoreRes, kCookieStoreResCount> kCookieStoreRes{{
    "Domain property is null.Cannot produce file name",
}};
[[nodiscard]] std::string_view LoadResString(TCookieStoreRes id) { return kCookieStoreRes[id]; }

constexpr std::string_view kNoName = "NO_NAME";
constexpr std::string_view kHttpPrefix = "http://";
constexpr std::string_view kCookieFolder = "cookies";
constexpr std::string_view kCookieExtension = ".cookie";
constexpr const char* kCookieDirVariable = "TESSEL_COOKIE_DIR";

[[nodiscard]] bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The server name as a file name: "http://" dropped wherever it stands, and every character
// that could name another folder replaced.
[[nodiscard]] std::string ServerFileName(std::string_view server) {
  std::string name;
  name.reserve(server.size() + kCookieExtension.size());
  size_t i = 0;
  while (i < server.size()) {
    if (server.size() - i >= kHttpPrefix.size() && rtl::SameText(server.substr(i, kHttpPrefix.size()), kHttpPrefix)) {
      i += kHttpPrefix.size();
      continue;
    }
    const char c = server[i++];
    name.push_back(c == '.' || c == '/' || c == '\\' || IsControl(c) ? '_' : c);
  }
  name.append(kCookieExtension);
  return name;
}

// The user name as a folder name inside the cookie folder.
[[nodiscard]] std::string UserFolderName(std::string_view user) {
  std::string name(user);
  bool onlyDots = true;
  for (char& c : name) {
    if (c == '/' || c == '\\' || IsControl(c)) c = '_';
    if (c != '.') onlyDots = false;
  }
  if (onlyDots)
    for (char& c : name) c = '_';
  return name;
}

// Creates a folder of the cookie store, readable by its owner only.
void MakePrivateFolder(const std::string& folder) {
  if (!rtl::DirectoryExists(folder)) {
    if (rtl::ForceDirectories(folder)) (void)::chmod(folder.c_str(), S_IRWXU);
  }
}

// The name of a field: its text before the first "=" without surrounding blanks; fields without
// "=" have none. The cookie file keeps names trimmed, so a name with blanks could not be read
// back as the same cookie.
[[nodiscard]] std::string_view FieldName(std::string_view field) {
  const size_t eq = field.find('=');
  return eq == std::string_view::npos ? std::string_view() : rtl::Trim(field.substr(0, eq));
}

[[nodiscard]] bool FieldNamed(std::string_view field, std::string_view name, std::string_view& value) {
  const size_t eq = field.find('=');
  if (eq == std::string_view::npos || !rtl::SameText(rtl::Trim(field.substr(0, eq)), name)) return false;
  value = field.substr(eq + 1);
  return true;
}

[[nodiscard]] rtl::TDateTime ParseExpires(std::string_view text) {
  if (text.empty()) return kSessionCookieExpires;
  try {
    wininet::SYSTEMTIME st{};
    const std::string copy(text);
    if (!wininet::InternetTimeToSystemTimeA(copy.c_str(), &st, 0)) RaiseWinInetError();
    rtl::TSystemTime time{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                          st.wMilliseconds};
    return rtl::SystemTimeToDateTime(time);
  } catch (const std::exception&) {
    return kSessionCookieExpires;
  }
}

[[nodiscard]] rtl::TDateTime ReadExpires(rtl::TIniFile& ini, const std::string& section) {
  const std::string text = ini.ReadString(section, "EXPIRES", "");
  rtl::TDateTime value = kSessionCookieExpires;
  if (text.empty() || !rtl::TryStrToDateTime(text, value)) return kSessionCookieExpires;
  return value;
}

}  // namespace

THTTPCookie::THTTPCookie(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}

void THTTPCookie::SetName(std::string_view Value) { FName = Value.empty() ? std::string(kNoName) : std::string(Value); }

std::string THTTPCookie::CookieText() const {
  const std::string name = rtl::SameText(FName, kNoName) ? std::string() : rtl::HTTPEncode(FName);
  return name + "=" + rtl::HTTPEncode(Value) + "; ";
}

void THTTPCookie::AssignTo(rtl::TPersistent* Dest) const {
  auto* cookie = dynamic_cast<THTTPCookie*>(Dest);
  if (cookie == nullptr) {
    rtl::TCollectionItem::AssignTo(Dest);
    return;
  }
  cookie->SetName(FName);
  cookie->Value = Value;
  cookie->Path = Path;
  cookie->Expires = Expires;
  cookie->Secure = Secure;
}

THTTPCookies::THTTPCookies(TCustomInternetConnection* OwnerConnection)
    : rtl::TCollection(&rtl::CollectionItemClass<THTTPCookie>), FOwnerConnection(OwnerConnection) {}

THTTPCookies::~THTTPCookies() {
  try {
    SaveToFile();
  } catch (...) {
  }
}

THTTPCookie* THTTPCookies::Add() { return static_cast<THTTPCookie*>(rtl::TCollection::Add()); }
THTTPCookie* THTTPCookies::GetItem(int32_t Index) const { return static_cast<THTTPCookie*>(Items(Index)); }

THTTPCookie* THTTPCookies::FindByName(std::string_view Name) const {
  const std::string_view wanted = Name.empty() ? kNoName : Name;
  for (int32_t i = 0; i < Count(); ++i)
    if (rtl::SameText(GetItem(i)->GetName(), wanted)) return GetItem(i);
  return nullptr;
}

std::string THTTPCookies::GetCookieHeader() const {
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) text += GetItem(i)->CookieText();
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}

void THTTPCookies::SplitSetCookie(std::string_view Value, rtl::TStrings& Fields) {
  (void)rtl::ExtractHeaderFields(";", " ", Value, Fields, true);
}

void THTTPCookies::AddFromSetCookie(std::string_view Value) {
  rtl::TStringList fields;
  SplitSetCookie(Value, fields);
  if (fields.Count() == 0) return;

  const std::string name(FieldName(fields.Strings(0)));
  THTTPCookie* cookie = FindByName(name);
  if (cookie == nullptr) cookie = Add();
  cookie->SetName(name);

  std::string_view value;
  cookie->Value.clear();
  for (int32_t i = 0; i < fields.Count(); ++i)
    if (FieldNamed(fields.Strings(i), name, value)) {
      cookie->Value = std::string(value);
      break;
    }
  cookie->Path.clear();
  for (int32_t i = 0; i < fields.Count(); ++i)
    if (FieldNamed(fields.Strings(i), "path", value)) {
      cookie->Path = std::string(value);
      break;
    }
  std::string_view expires;
  for (int32_t i = 0; i < fields.Count(); ++i)
    if (FieldNamed(fields.Strings(i), "expires", expires)) break;
  cookie->Expires = ParseExpires(expires);
  cookie->Secure = false;
  for (int32_t i = 1; i < fields.Count(); ++i)
    if (rtl::SameText(fields.Strings(i), "secure")) cookie->Secure = true;

  SaveToFile();
}

std::string THTTPCookies::GetDomain() const {
  return FOwnerConnection == nullptr ? std::string() : FOwnerConnection->GetServer();
}

std::string THTTPCookies::GetCurrentUser() const {
  if (FOwnerConnection == nullptr || FOwnerConnection->GetSession() == nullptr) return std::string();
  return FOwnerConnection->GetSession()->GetCurrentUser();
}

std::string THTTPCookies::BaseFolder() const {
  if (!BasePath.empty()) return BasePath;
  const char* dir = std::getenv(kCookieDirVariable);
  if (dir != nullptr && *dir != '\0') return rtl::IncludeTrailingPathDelimiter(dir);
  return rtl::GetProgramFolder();
}

std::string THTTPCookies::FileName(std::string_view Server) const {
  if (Server.empty()) throw rtl::Exception(std::string(LoadResString(SDomainIsNull)));
  std::string folder = BaseFolder();
  folder.append(kCookieFolder);
  MakePrivateFolder(folder);
  folder.push_back(rtl::PathDelim);
  folder.append(UserFolderName(GetCurrentUser()));
  MakePrivateFolder(folder);
  if (folder.back() != rtl::PathDelim) folder.push_back(rtl::PathDelim);
  return folder + ServerFileName(Server);
}

void THTTPCookies::LoadFromFile() {
  const std::string server = GetDomain();
  if (server.empty()) return;
  Clear();
  rtl::TIniFile ini(FileName(server));
  rtl::TStringList sections;
  ini.ReadSections(sections);
  for (int32_t i = 0; i < sections.Count(); ++i) {
    const std::string& section = sections.Strings(i);
    const rtl::TDateTime expires = ReadExpires(ini, section);
    if (expires == kSessionCookieExpires) continue;
    THTTPCookie* cookie = FindByName(section);
    if (cookie == nullptr) cookie = Add();
    cookie->SetName(section);
    cookie->Value = ini.ReadString(section, "VALUE", "");
    cookie->Path = ini.ReadString(section, "PATH", "/");
    cookie->Expires = expires;
    cookie->Secure = ini.ReadInteger(section, "SECURE", 0) != 0;
  }
}

void THTTPCookies::SaveInto(std::string_view Server) {
  rtl::TIniFile ini(FileName(Server));
  for (int32_t i = 0; i < Count(); ++i) {
    const THTTPCookie* cookie = GetItem(i);
    if (cookie->Expires == kSessionCookieExpires) continue;
    ini.WriteString(cookie->GetName(), "VALUE", cookie->Value);
    ini.WriteString(cookie->GetName(), "PATH", cookie->Path);
    ini.WriteString(cookie->GetName(), "EXPIRES", rtl::DateTimeToStr(cookie->Expires));
    ini.WriteString(cookie->GetName(), "SECURE", cookie->Secure ? "1" : "0");
  }
}

void THTTPCookies::SaveToFile() {
  const std::string server = GetDomain();
  if (!server.empty()) SaveInto(server);
}

void THTTPCookies::SetDomain(std::string_view Server) {
  if (!FLoadedDomain.empty()) SaveInto(FLoadedDomain);
  if (Server.empty() || rtl::SameText(Server, FLoadedDomain)) return;
  FLoadedDomain = std::string(Server);
  LoadFromFile();
}

// The connection's side of the cookie store.

void TCustomInternetConnection::CookiesLoad() {
  if (FCookies != nullptr) FCookies->LoadFromFile();
}

void TCustomInternetConnection::CookiesSaveAndClear() {
  if (FCookies == nullptr) return;
  // The collection is emptied whether or not its file could be written.
  try {
    FCookies->SaveToFile();
  } catch (...) {
    FCookies->Clear();
    throw;
  }
  FCookies->Clear();
}

void TCustomInternetConnection::CookiesSetDomain(const std::string& Server) {
  if (FCookies != nullptr) FCookies->SetDomain(Server);
}

std::string TCustomInternetConnection::CookiesHeader() {
  return FCookies == nullptr ? std::string() : FCookies->GetCookieHeader();
}

void TCustomInternetConnection::CookiesAdd(const std::string& SetCookieLine) {
  if (FCookies != nullptr) FCookies->AddFromSetCookie(SetCookieLine);
}

}  // namespace inet
