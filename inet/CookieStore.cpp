#include "inet/CookieStore.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <utility>

#include "inet/InternetConnection.h"
#include "inet/InternetSession.h"
#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/PrivateFiles.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/WinInet.h"

namespace inet {
namespace {

enum TCookieStoreRes : uint8_t { SDomainIsNull, SUnableToWrite, kCookieStoreResCount };
inline constexpr rtl::TResourceTable<TCookieStoreRes, kCookieStoreResCount> kCookieStoreRes{{
    "Domain property is null.Cannot produce file name",
    "Unable to write to %s",
}};
[[nodiscard]] std::string_view LoadResString(TCookieStoreRes id) { return kCookieStoreRes[id]; }

constexpr std::string_view kNoName = "NO_NAME";
constexpr std::string_view kHttpPrefix = "http://";
constexpr std::string_view kCookieFolder = "cookies";
constexpr std::string_view kCookieExtension = ".cookie";
constexpr const char* kCookieDirVariable = "TESSEL_COOKIE_DIR";
constexpr std::string_view kDataFolder = "tessel/";
// The longest file or folder name the file systems in use take (NAME_MAX).
constexpr size_t kMaxFileNameLength = 255;
// A shortened name ends with "~" and 16 hexadecimal digits of the whole name's hash.
constexpr size_t kNameHashLength = 17;
// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

[[nodiscard]] bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Control bytes a cookie line may not hold: all but the tab, which counts as white space.
[[nodiscard]] bool HoldsControlBytes(std::string_view text) {
  for (char c : text)
    if (IsControl(c) && c != '\t') return true;
  return false;
}

// The current time as a date-time value in GMT, the time base of cookie expiry dates.
[[nodiscard]] rtl::TDateTime NowGMT() {
  return kUnixEpochDays + static_cast<double>(std::time(nullptr)) / kSecondsPerDay;
}

[[nodiscard]] bool Expired(const THTTPCookie& cookie, rtl::TDateTime now) {
  return cookie.Expires != kSessionCookieExpires && cookie.Expires <= now;
}

// A name the file system takes: one too long keeps a readable start and gets the hash (64-bit
// FNV-1a) of the whole name, so two long names that share their start stay apart.
[[nodiscard]] std::string FitFileName(std::string name, std::string_view whole, std::string_view extension) {
  if (name.size() + extension.size() <= kMaxFileNameLength) return name.append(extension);
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : whole) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  name.resize(kMaxFileNameLength - kNameHashLength - extension.size());
  name.push_back('~');
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back("0123456789abcdef"[(hash >> shift) & 15]);
  return name.append(extension);
}

// The server name as a file name: "http://" dropped wherever it stands, every character that
// could name another folder replaced, and the letters A to Z in lower case, since a server name
// is the same whatever its case and so must be its file.
[[nodiscard]] std::string ServerFileName(std::string_view server) {
  const std::string lower = rtl::LowerCase(server);
  server = lower;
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
  return FitFileName(std::move(name), server, kCookieExtension);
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
  return FitFileName(std::move(name), user, "");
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

[[nodiscard]] rtl::TDateTime ParseHttpDate(std::string_view text) {
  if (text.empty()) return kSessionCookieExpires;
  wininet::SYSTEMTIME st{};
  const std::string copy(text);
  if (!wininet::InternetTimeToSystemTimeA(copy.c_str(), &st, 0)) return kSessionCookieExpires;
  const rtl::TSystemTime time{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                              st.wMilliseconds};
  rtl::TDateTime value = kSessionCookieExpires;
  return rtl::TrySystemTimeToDateTime(time, value) ? value : kSessionCookieExpires;
}

// Max-Age of 0 or less: a decimal number, with or without sign, that is not above 0.
[[nodiscard]] bool MaxAgeRemoves(std::string_view text) {
  text = rtl::Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  bool zero = true;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (c != '0') zero = false;
  }
  return negative || zero;
}

// The expiry as the file keeps it: an HTTP date, which does not depend on the format settings.
[[nodiscard]] std::string ExpiresText(rtl::TDateTime value) {
  rtl::TSystemTime time{};
  rtl::DateTimeToSystemTime(value, time);
  const wininet::SYSTEMTIME st{time.wYear, time.wMonth, time.wDayOfWeek, time.wDay, time.wHour, time.wMinute,
                               time.wSecond, 0};
  char text[wininet::INTERNET_RFC1123_BUFSIZE + 1] = {};
  if (wininet::InternetTimeFromSystemTimeA(&st, wininet::INTERNET_RFC1123_FORMAT, text, sizeof text)) return text;
  return rtl::DateTimeToStr(value);  // outside the years an HTTP date can show
}

[[nodiscard]] rtl::TDateTime ReadExpires(rtl::TMemIniFile& ini, const std::string& section) {
  const std::string text = ini.ReadString(section, "EXPIRES", "");
  if (text.empty()) return kSessionCookieExpires;
  rtl::TDateTime value = ParseHttpDate(text);
  if (value != kSessionCookieExpires) return value;
  // Files written before the expiry had a fixed form hold it in the format settings of then.
  if (!rtl::TryStrToDateTime(text, value)) return kSessionCookieExpires;
  return value;
}

[[nodiscard]] bool Keepable(std::string_view name, std::string_view value, std::string_view path) {
  return name.size() + value.size() + path.size() <= kMaxCookieBytes && !HoldsControlBytes(name) &&
         !HoldsControlBytes(value) && !HoldsControlBytes(path);
}

}  // namespace

THTTPCookie::THTTPCookie(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}

void THTTPCookie::SetName(std::string_view Value) { FName = Value.empty() ? std::string(kNoName) : std::string(Value); }

std::string THTTPCookie::CookieText() const {
  std::string text;
  const bool noName = rtl::SameText(FName, kNoName);
  text.reserve((noName ? 0 : FName.size()) + Value.size() + 3);
  if (!noName) text.append(FName);
  text.push_back('=');
  text.append(Value);
  text.append("; ");
  return text;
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

std::string THTTPCookies::GetCookieHeader(bool OverTLS) const {
  const rtl::TDateTime now = NowGMT();
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) {
    const THTTPCookie& cookie = *GetItem(i);
    if (Expired(cookie, now) || (cookie.Secure && !OverTLS)) continue;
    text += cookie.CookieText();
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}

void THTTPCookies::SplitSetCookie(std::string_view Value, rtl::TStrings& Fields) {
  (void)rtl::ExtractHeaderFields(";", " ", Value, Fields, false);
}

void THTTPCookies::StoreSetCookie(std::string_view Value) {
  if (HoldsControlBytes(Value)) return;
  rtl::TStringList fields;
  SplitSetCookie(Value, fields);
  if (fields.Count() == 0) return;

  const std::string name(FieldName(fields.Strings(0)));
  std::string_view value, path, expires, maxAge;
  bool secure = false, hasMaxAge = false;
  bool haveValue = false, havePath = false, haveExpires = false;
  std::string_view text;
  for (int32_t i = 0; i < fields.Count(); ++i) {
    const std::string& field = fields.Strings(i);
    if (!haveValue && FieldNamed(field, name, text)) {
      value = text;
      haveValue = true;
    } else if (i > 0 && !havePath && FieldNamed(field, "path", text)) {
      path = text;
      havePath = true;
    } else if (i > 0 && !haveExpires && FieldNamed(field, "expires", text)) {
      expires = text;
      haveExpires = true;
    } else if (i > 0 && !hasMaxAge && FieldNamed(field, "max-age", text)) {
      maxAge = text;
      hasMaxAge = true;
    } else if (i > 0 && rtl::SameText(field, "secure")) {
      secure = true;
    }
  }
  if (!Keepable(name, value, path)) return;

  const rtl::TDateTime expiry = ParseHttpDate(expires);
  THTTPCookie* cookie = FindByName(name);
  if ((hasMaxAge && MaxAgeRemoves(maxAge)) || (expiry != kSessionCookieExpires && expiry <= NowGMT())) {
    if (cookie != nullptr) Delete(cookie->Index());
    FErased.push_back(name.empty() ? std::string(kNoName) : name);
    return;
  }
  const bool added = cookie == nullptr;
  if (added) cookie = Add();
  cookie->SetName(name);
  cookie->Value = std::string(value);
  cookie->Path = std::string(path);
  cookie->Expires = expiry;
  cookie->Secure = secure;
  // A cookie that turns into a session cookie keeps its old section in the file.
  if (cookie->Expires != kSessionCookieExpires) cookie->FUnsaved = true;
  if (added) Trim(true);
}

void THTTPCookies::AddFromSetCookie(std::string_view Value) {
  StoreSetCookie(Value);
  SaveToFile();
}

void THTTPCookies::Trim(bool Forget) {
  while (Count() > kMaxCookiesPerServer) {
    if (Forget) FErased.push_back(GetItem(0)->GetName());
    Delete(0);
  }
}

std::string THTTPCookies::GetDomain() const {
  return FOwnerConnection == nullptr ? std::string() : FOwnerConnection->GetServer();
}

std::string THTTPCookies::GetCurrentUser() const {
  if (FOwnerConnection == nullptr || FOwnerConnection->GetSession() == nullptr) return std::string();
  return FOwnerConnection->GetSession()->GetCurrentUser();
}

std::string THTTPCookies::HolderServer() const { return FLoadedDomain.empty() ? GetDomain() : FLoadedDomain; }

std::string THTTPCookies::BaseFolder() const {
  if (!BasePath.empty()) return BasePath;
  const char* dir = std::getenv(kCookieDirVariable);
  if (dir != nullptr && *dir != '\0') return rtl::IncludeTrailingPathDelimiter(dir);
  return rtl::UserDataFolder() + std::string(kDataFolder);
}

std::string THTTPCookies::FileName(std::string_view Server) const {
  if (Server.empty()) throw rtl::Exception(std::string(LoadResString(SDomainIsNull)));
  std::string folder = BaseFolder();
  folder.append(kCookieFolder);
  folder.push_back(rtl::PathDelim);
  const std::string user = GetCurrentUser();
  if (!user.empty()) {
    folder.append(UserFolderName(user));
    folder.push_back(rtl::PathDelim);
  }
  return folder + ServerFileName(Server);
}

void THTTPCookies::Discard() {
  Clear();
  FErased.clear();
}

void THTTPCookies::LoadFromFile() {
  const std::string server = GetDomain();
  if (server.empty()) return;
  Discard();
  FLoadedDomain = server;
  const std::string fileName = FileName(server);
  const std::string user = GetCurrentUser();
  std::unique_ptr<rtl::TPrivateFolder> folder =
      rtl::TPrivateFolder::Open(BaseFolder() + std::string(kCookieFolder), false);
  if (folder != nullptr && !user.empty()) folder = folder->OpenFolder(UserFolderName(user), false);
  std::string text;
  if (folder == nullptr || !folder->ReadFile(rtl::ExtractFileName(fileName), text)) return;

  rtl::TMemIniFile ini;
  ini.SetText(text);
  rtl::TStringList sections;
  ini.ReadSections(sections);
  const rtl::TDateTime now = NowGMT();
  for (int32_t i = 0; i < sections.Count(); ++i) {
    const std::string& section = sections.Strings(i);
    const rtl::TDateTime expires = ReadExpires(ini, section);
    if (expires == kSessionCookieExpires || expires <= now) continue;
    std::string value = ini.ReadString(section, "VALUE", "");
    std::string path = ini.ReadString(section, "PATH", "/");
    if (!Keepable(section, value, path)) continue;
    THTTPCookie* cookie = FindByName(section);
    if (cookie == nullptr) cookie = Add();
    cookie->SetName(section);
    cookie->Value = std::move(value);
    cookie->Path = std::move(path);
    cookie->Expires = expires;
    cookie->Secure = ini.ReadInteger(section, "SECURE", 0) != 0;
  }
  Trim(false);
}

void THTTPCookies::SaveInto(std::string_view Server) {
  bool unsaved = !FErased.empty();
  for (int32_t i = 0; i < Count() && !unsaved; ++i) unsaved = GetItem(i)->FUnsaved;
  if (!unsaved) return;

  const std::string fileName = FileName(Server);
  const std::string user = GetCurrentUser();
  std::unique_ptr<rtl::TPrivateFolder> folder =
      rtl::TPrivateFolder::Open(BaseFolder() + std::string(kCookieFolder), true);
  if (!user.empty()) folder = folder->OpenFolder(UserFolderName(user), true);
  const std::unique_ptr<rtl::TLockedFile> file = rtl::TLockedFile::Open(*folder, rtl::ExtractFileName(fileName));

  rtl::TMemIniFile ini;
  ini.SetText(file->Text());
  for (const std::string& name : FErased) ini.EraseSection(name);
  for (int32_t i = 0; i < Count(); ++i) {
    const THTTPCookie* cookie = GetItem(i);
    if (!cookie->FUnsaved || cookie->Expires == kSessionCookieExpires) continue;
    ini.WriteString(cookie->GetName(), "VALUE", cookie->Value);
    ini.WriteString(cookie->GetName(), "PATH", cookie->Path);
    ini.WriteString(cookie->GetName(), "EXPIRES", ExpiresText(cookie->Expires));
    ini.WriteString(cookie->GetName(), "SECURE", cookie->Secure ? "1" : "0");
  }
  // The file keeps no more cookies than the server may have; the oldest sections go first.
  rtl::TStringList sections;
  ini.ReadSections(sections);
  for (int32_t i = 0; i + kMaxCookiesPerServer < sections.Count(); ++i) ini.EraseSection(sections.Strings(i));

  const std::string text = ini.GetText();
  if (text != file->Text() && !file->Replace(text))
    throw rtl::EIniFileException(rtl::Format(LoadResString(SUnableToWrite), fileName));
  FErased.clear();
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->FUnsaved = false;
}

void THTTPCookies::SaveToFile() {
  const std::string server = HolderServer();
  if (!server.empty()) SaveInto(server);
}

void THTTPCookies::SetDomain(std::string_view Server) {
  std::exception_ptr failure;
  if (!FLoadedDomain.empty()) {
    try {
      SaveInto(FLoadedDomain);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!Server.empty() && !rtl::SameText(Server, FLoadedDomain)) {
    // The cookies of the server left behind go, saved or not.
    Discard();
    FLoadedDomain = std::string(Server);
    try {
      LoadFromFile();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void THTTPCookies::NoteFileError(const std::string& Message) {
  if (FFileError.empty()) FFileError = Message;
}

std::string THTTPCookies::TakeFileError() { return std::exchange(FFileError, std::string()); }

// The connection's side of the cookie store. None of these steps raises for a cookie file: a
// file that cannot be read or written costs no page and no connection; its failure is kept
// for the request to report after the body, or reported at once by a disconnect.

namespace {

template <typename Step>
void GuardFileStep(THTTPCookies& cookies, Step&& step) {
  try {
    step();
  } catch (const rtl::Exception& e) {
    cookies.NoteFileError(e.Message);
  } catch (const std::exception& e) {
    cookies.NoteFileError(e.what());
  }
}

}  // namespace

void TCustomInternetConnection::CookiesLoad() {
  if (FCookies != nullptr) GuardFileStep(*FCookies, [&] { FCookies->LoadFromFile(); });
}

void TCustomInternetConnection::CookiesSaveAndClear() {
  if (FCookies == nullptr) return;
  GuardFileStep(*FCookies, [&] { FCookies->SaveToFile(); });
  FCookies->Discard();
  const std::string failure = FCookies->TakeFileError();
  if (!failure.empty() && !InState(rtl::csDestroying)) {
    try {
      DoStatus(GetHandle(), CookieFileErrorStatus, failure);
    } catch (...) {
      // A failing progress handler does not make the disconnect fail.
    }
  }
}

void TCustomInternetConnection::CookiesSetDomain(const std::string& Server) {
  if (FCookies != nullptr) GuardFileStep(*FCookies, [&] { FCookies->SetDomain(Server); });
}

std::string TCustomInternetConnection::CookiesHeader() {
  return FCookies == nullptr ? std::string() : FCookies->GetCookieHeader(FScheme == isHTTPS);
}

void TCustomInternetConnection::CookiesAdd(const std::string& SetCookieLine) {
  if (FCookies != nullptr) FCookies->StoreSetCookie(SetCookieLine);
}

void TCustomInternetConnection::CookiesCommit() {
  if (FCookies != nullptr) GuardFileStep(*FCookies, [&] { FCookies->SaveToFile(); });
}

}  // namespace inet
