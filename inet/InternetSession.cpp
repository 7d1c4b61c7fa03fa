#include "inet/InternetSession.h"

#include "inet/InternetConnection.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ResourceStrings.h"

namespace inet {
namespace {

enum TInternetSessionRes : uint8_t { SSessionMustBeClosed, kInternetSessionResCount };
inline constexpr rtl::TResourceTable<TInternetSessionRes, kInternetSessionResCount> kInternetSessionRes{{
    "Active Session must be closed before changing %s property!",
}};
[[nodiscard]] std::string_view LoadResString(TInternetSessionRes id) { return kInternetSessionRes[id]; }

constexpr std::string_view kInternetSettingsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

[[noreturn]] void RaiseSessionActive(std::string_view label) {
  throw rtl::Exception(rtl::Format(LoadResString(SSessionMustBeClosed), "\"" + std::string(label) + "\""));
}

}  // namespace

TCustomInternetSession::TCustomInternetSession(rtl::TComponent* AOwner)
    : TCustomInternetComponent(AOwner),
      FProxyByPassList(std::make_unique<rtl::TStringList>()),
      FConnections(std::make_unique<rtl::TList>()) {
  HandleInfo()->Owner = reinterpret_cast<uintptr_t>(this);
}

TCustomInternetSession::~TCustomInternetSession() {
  Destroying();
  // Each connection leaves the list while it is destroyed.
  while (FConnections->Count() > 0) {
    auto* connection = static_cast<TCustomInternetConnection*>(FConnections->First());
    delete connection;
    if (FConnections->Count() > 0 && FConnections->First() == connection) FConnections->Delete(0);
  }
  // A handle still open when the session goes would be lost; it is closed here.
  if (GetHandle() != nullptr) (void)INETApi().CloseHandle(GetHandle());
  SetHandle(nullptr);
}

std::string TCustomInternetSession::GetCurrentUser() const { return FCurrentUser; }
void TCustomInternetSession::SetCurrentUser(const std::string& Value) { FCurrentUser = Value; }
bool TCustomInternetSession::GetActive() const { return GetHandle() != nullptr; }

void TCustomInternetSession::SetActive(bool Value) {
  if (Value && !GetActive()) Open();
  else if (!Value && GetActive()) Close();
}

TInternetHandleTypes TCustomInternetSession::GetServiceType() const { return INETOptions().GetHANDLE_TYPE(); }
bool TCustomInternetSession::GetEnableStatusCallback() const { return FEnableStatusCallback; }
void TCustomInternetSession::SetEnableStatusCallback(bool Value) { FEnableStatusCallback = Value; }

bool TCustomInternetSession::GetOffLine() {
  if (GetActive() && !InState(rtl::csDesigning)) FOffLine = INETOptions().GetOfflineMode();
  return FOffLine;
}

void TCustomInternetSession::SetOffLine(bool Value) {
  FOffLine = Value;
  if (GetActive() && !InState(rtl::csDesigning)) INETOptions().SetOfflineMode(Value);
}

bool TCustomInternetSession::GetAsynchronous() const { return FAsynchronous; }
void TCustomInternetSession::SetAsynchronous(bool Value) { FAsynchronous = Value; }
bool TCustomInternetSession::GetFromCache() const { return FFromCache; }

void TCustomInternetSession::SetFromCache(bool Value) {
  if (GetActive()) RaiseSessionActive("Form Cache");
  FFromCache = Value;
}

std::string TCustomInternetSession::GetUserAgent() {
  if (FUserAgent.empty()) FUserAgent = GetDefaultUserAgent();
  return FUserAgent;
}

void TCustomInternetSession::SetUserAgent(const std::string& Value) {
  if (GetActive()) RaiseSessionActive("UserAgent");
  FUserAgent = Value;
}

std::string TCustomInternetSession::GetDefaultUserAgent() const {
  rtl::TRegistry registry;
  registry.SetRootKey(rtl::HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(kInternetSettingsKey)) return std::string();
  std::string agent = registry.ReadString("User Agent");
  registry.CloseKey();
  return agent;
}

TInternetAccessTypes TCustomInternetSession::GetAccessType() const { return FAccessType; }
void TCustomInternetSession::SetAccessType(TInternetAccessTypes Value) { FAccessType = Value; }

uint32_t TCustomInternetSession::GetWinInetAccessType() const {
  return FAccessType < std::size(AccessTypeCodes) ? AccessTypeCodes[FAccessType] : AccessTypeCodes[atDirect];
}

uint32_t TCustomInternetSession::GetOpenFlags() {
  uint32_t flags = 0;
  if (FAsynchronous) flags |= wininet::INTERNET_FLAG_ASYNC;
  if (GetOffLine()) flags |= wininet::INTERNET_FLAG_OFFLINE;
  if (FFromCache) flags |= wininet::INTERNET_FLAG_FROM_CACHE;
  return flags;
}

rtl::TStrings* TCustomInternetSession::GetProxyByPassList() const { return FProxyByPassList.get(); }

void TCustomInternetSession::SetProxyByPassList(const rtl::TStrings* Value) {
  if (Value == nullptr) FProxyByPassList->Clear();
  else FProxyByPassList->Assign(Value);
}

std::string TCustomInternetSession::GetProxy() const { return FProxy; }
void TCustomInternetSession::SetProxy(const std::string& Value) { FProxy = Value; }

TCustomInternetConnection* TCustomInternetSession::GetConnection(int32_t Index) const {
  return static_cast<TCustomInternetConnection*>(FConnections->Items(Index));
}

void TCustomInternetSession::PutConnection(int32_t Index, TCustomInternetConnection* Connection) {
  FConnections->SetItems(Index, Connection);
}

int32_t TCustomInternetSession::AddConnection(TCustomInternetConnection* Connection) {
  return FConnections->Add(Connection);
}

int32_t TCustomInternetSession::RemoveConnection(TCustomInternetConnection* Connection) {
  return FConnections->Remove(Connection);
}

void TCustomInternetSession::Open() {
  if (GetActive()) return;
  const std::string bypass = FProxyByPassList->Count() == 0 ? std::string() : FProxyByPassList->GetText();
  const uint32_t flags = GetOpenFlags();
  const std::string agent = GetUserAgent();
  const HINTERNET handle = INETApi().Open(agent, GetWinInetAccessType(), FProxy, bypass, flags);
  if (handle == nullptr) RaiseWinInetError();
  SetHandle(handle);
  HandleInfo()->Handle = reinterpret_cast<uintptr_t>(handle);
}

void TCustomInternetSession::Close() {
  const HINTERNET handle = GetHandle();
  if (handle == nullptr) return;
  SetHandle(nullptr);
  (void)INETApi().CloseHandle(handle);
}

HINTERNET TCustomInternetSession::OpenUrl(const std::string& Url, DWORD_PTR Context, DWORD Flags,
                                          const std::string& Headers) {
  const HINTERNET handle = INETApi().OpenUrl(GetHandle(), Url, Headers, Flags, Context);
  if (handle == nullptr) RaiseWinInetError();
  return handle;
}

}  // namespace inet
