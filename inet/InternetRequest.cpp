#include "inet/InternetRequest.h"

#include "inet/InternetConnection.h"
#include "inet/WinInetErrors.h"

namespace inet {
namespace {

constexpr std::string_view kEmptyHttpURL = "http://";

[[noreturn]] void RaiseAbstractError() { throw rtl::EAbstractError("Abstract Error"); }

}  // namespace

TCustomInternetRequest::TCustomInternetRequest(rtl::TComponent* AOwner) : TCustomInternetComponent(AOwner) {}

TCustomInternetRequest::~TCustomInternetRequest() {
  Destroying();
  if (FConnection != nullptr) RemoveFreeNotification(FConnection);
  FConnection = nullptr;
  FConnectionLink = nullptr;
}

bool TCustomInternetRequest::GetActive() const { return GetHandle() != nullptr; }

void TCustomInternetRequest::SetActive(bool Value) {
  if (Value == GetActive()) return;
  if (Value) Open();
  else Close();
}

TCustomInternetConnection* TCustomInternetRequest::GetConnection() const { return FConnection; }

void TCustomInternetRequest::SetConnection(TCustomInternetConnection* Value) {
  if (Value == FConnection) return;
  if (FConnection != nullptr) RemoveFreeNotification(FConnection);
  FConnection = Value;
  FConnectionLink = Value;
  if (FConnection != nullptr) FreeNotification(FConnection);
}

std::string TCustomInternetRequest::GetURL() {
  if (InState(rtl::csLoading)) return std::string();
  TURL_Components parts;
  const TInternetSchemes scheme = GetScheme();
  parts.SchemeName = std::string(SchemeNames[scheme < kInternetSchemesCount ? scheme : isUnknown]);
  parts.Scheme = scheme;
  parts.HostName = GetServer();
  parts.Port = uint16_t(GetPort());
  parts.Reserved = 0;
  parts.UserName = GetUserName();
  parts.Password = GetPassword();
  parts.UrlPath = GetObjectName();
  parts.ExtraInfo = GetExtraInfo();
  std::string url;
  if (!TINETApi_Intf::CreateUrl(parts, ufEscape | ufUserName, url)) RaiseWinInetError();
  return url;
}

void TCustomInternetRequest::SetURL(const std::string& Value) {
  if (InState(rtl::csLoading)) {
    FStreamedURL = Value;
    return;
  }
  if (Value == kEmptyHttpURL) return;
  TURL_Components parts;
  if (!CrackURL(Value, ufDecode, parts)) RaiseWinInetError();
  SetScheme(parts.Scheme);
  SetServer(parts.HostName);
  // A URL on the same server with another port or other credentials moves the connection
  // rather than being refused: the connection takes them as during a redirect and then
  // reconnects, keeping its server's cookies. A new server name has closed the connection
  // already.
  TCustomInternetConnection* connection = FConnection;
  const bool move = connection != nullptr && connection->GetConnected() && !connection->GetRedirecting();
  if (move) connection->SetRedirecting(true);
  try {
    SetPort(parts.Port);
    SetUserName(parts.UserName);
    SetPassword(parts.Password);
  } catch (...) {
    if (move) connection->SetRedirecting(false);
    throw;
  }
  if (move) connection->SetRedirecting(false);
  SetObjectName(parts.UrlPath);
  SetExtraInfo(parts.ExtraInfo);
  if (move && connection->NeedsReconnect()) connection->Reconnect();
}

TInternetSchemes TCustomInternetRequest::GetScheme() const {
  return FConnection == nullptr ? isUnknown : FConnection->GetScheme();
}

void TCustomInternetRequest::SetScheme(TInternetSchemes Value) {
  if (InState(rtl::csLoading)) {
    FStreamedScheme = Value;
    return;
  }
  if (FConnection != nullptr) FConnection->SetScheme(Value);
}

std::string TCustomInternetRequest::GetServer() const {
  return FConnection == nullptr ? std::string() : FConnection->GetServer();
}

void TCustomInternetRequest::SetServer(const std::string& Value) {
  if (!InState(rtl::csLoading) && FConnection != nullptr) FConnection->SetServer(Value);
}

uint32_t TCustomInternetRequest::GetPort() const {
  return (InState(rtl::csLoading) || FConnection == nullptr) ? 0 : FConnection->GetPort();
}

void TCustomInternetRequest::SetPort(uint32_t Value) {
  if (!InState(rtl::csLoading) && FConnection != nullptr) FConnection->SetPort(Value);
}

TInternetConnectionTypes TCustomInternetRequest::GetService() const {
  return (InState(rtl::csLoading) || FConnection == nullptr) ? ictUnknown : FConnection->GetService();
}

void TCustomInternetRequest::SetService(TInternetConnectionTypes Value) {
  if (!InState(rtl::csLoading) && FConnection != nullptr) FConnection->SetService(Value);
}

std::string TCustomInternetRequest::GetUserName() const {
  return (InState(rtl::csLoading) || FConnection == nullptr) ? std::string() : FConnection->GetUserName();
}

void TCustomInternetRequest::SetUserName(const std::string& Value) {
  if (!InState(rtl::csLoading) && FConnection != nullptr) FConnection->SetUserName(Value);
}

std::string TCustomInternetRequest::GetPassword() const {
  return (InState(rtl::csLoading) || FConnection == nullptr) ? std::string() : FConnection->GetPassword();
}

void TCustomInternetRequest::SetPassword(const std::string& Value) {
  if (!InState(rtl::csLoading) && FConnection != nullptr) FConnection->SetPassword(Value);
}

std::string TCustomInternetRequest::GetObjectName() const { return FObjectName; }
void TCustomInternetRequest::SetObjectName(const std::string& Value) { FObjectName = Value; }
std::string TCustomInternetRequest::GetExtraInfo() const { return FExtraInfo; }
void TCustomInternetRequest::SetExtraInfo(const std::string& Value) { FExtraInfo = Value; }
const TInternetOnLoadedEvent& TCustomInternetRequest::GetOnLoaded() const { return FOnLoaded; }
void TCustomInternetRequest::SetOnLoaded(TInternetOnLoadedEvent Value) { FOnLoaded = std::move(Value); }

void TCustomInternetRequest::Open() { RaiseAbstractError(); }
void TCustomInternetRequest::Execute(rtl::TStream*) { RaiseAbstractError(); }
void TCustomInternetRequest::Close() { RaiseAbstractError(); }

void TCustomInternetRequest::Loaded() {
  TCustomInternetComponent::Loaded();
  SetScheme(FStreamedScheme);
  // A description without a URL stores none; an empty text would not split.
  if (!FStreamedURL.empty()) SetURL(FStreamedURL);
}

void TCustomInternetRequest::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TCustomInternetComponent::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && FConnectionLink != nullptr && AComponent == FConnectionLink) {
    FConnection = nullptr;
    FConnectionLink = nullptr;
  }
}

bool TCustomInternetRequest::IsURLStored() {
  // A URL with a password would put the secret into the description in the clear.
  if (!GetPassword().empty()) return false;
  try {
    return !GetURL().empty();
  } catch (const rtl::Exception&) {
    return false;
  }
}

}  // namespace inet
