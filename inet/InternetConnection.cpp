#include "inet/InternetConnection.h"

#include <cstring>
#include <vector>

#include "inet/CookieStore.h"
#include "inet/InternetRequest.h"
#include "inet/InternetSession.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Text.h"

namespace inet {
namespace {

enum TInternetConnectionRes : uint8_t {
  SConnectionMustBeClosed,
  SNoInternetSession,
  SServerNameRequired,
  kInternetConnectionResCount
};
inline constexpr rtl::TResourceTable<TInternetConnectionRes, kInternetConnectionResCount> kInternetConnectionRes{{
    "Active Connection must be closed before changing %s property!",
    "There is no Interet Session to make an Internet connection",
    "ServerName Required.",
}};
[[nodiscard]] std::string_view LoadResString(TInternetConnectionRes id) { return kInternetConnectionRes[id]; }

constexpr size_t kCookieBufferSize = 4096;

[[noreturn]] void RaiseConnectionActive(std::string_view label) {
  throw rtl::Exception(rtl::Format(LoadResString(SConnectionMustBeClosed), "\"" + std::string(label) + "\""));
}

}  // namespace

TCustomInternetConnection::TCustomInternetConnection(rtl::TComponent* AOwner)
    : TCustomInternetComponent(AOwner),
      FRequests(std::make_unique<rtl::TList>()),
      FCookies(std::make_unique<THTTPCookies>(this)) {}

TCustomInternetConnection::~TCustomInternetConnection() {
  Destroying();
  // Destruction completes whatever the close or the cookie file answer.
  try {
    if (GetConnected()) Disconnect();
  } catch (...) {
  }
  // Freeing the cookie collection saves its file; a failure to write it is not reported.
  FCookies.reset();
  FRequests.reset();
  if (FSession != nullptr) FSession->RemoveConnection(this);
  FSession = nullptr;
}

bool TCustomInternetConnection::GetRedirecting() const { return FRedirecting; }
void TCustomInternetConnection::SetRedirecting(bool Value) { FRedirecting = Value; }

uint32_t TCustomInternetConnection::GetServiceCode() const {
  switch (FService) {
    case ictFTP: return wininet::INTERNET_SERVICE_FTP;
    case ictGOPHER: return wininet::INTERNET_SERVICE_GOPHER;
    case ictUnknown:
    case ictHTTP: break;
  }
  return wininet::INTERNET_SERVICE_HTTP;
}

uint32_t TCustomInternetConnection::GetConnectFlags() const { return 0; }
bool TCustomInternetConnection::GetConnected() const { return GetHandle() != nullptr; }

void TCustomInternetConnection::SetConnected(bool Value) {
  // Connecting needs the session, which a form description sets only after all properties
  // are read: Loaded connects. Disconnecting acts at once.
  if (InState(rtl::csLoading)) {
    FStreamedConnected = Value;
    if (Value) return;
  }
  if (Value == GetConnected()) return;
  if (GetConnected()) Disconnect();
  else Connect();
}

HINTERNET TCustomInternetConnection::GetSessionHandle() const {
  return FSession == nullptr ? nullptr : FSession->GetHandle();
}

TCustomInternetSession* TCustomInternetConnection::GetSession() const { return FSession; }

void TCustomInternetConnection::SetSession(TCustomInternetSession* Value) {
  if (GetConnected()) RaiseConnectionActive("Session");
  if (FSession != nullptr) FSession->RemoveConnection(this);
  FSession = Value;
  if (FSession != nullptr) FSession->AddConnection(this);
}

TInternetSchemes TCustomInternetConnection::GetScheme() const { return FScheme; }
void TCustomInternetConnection::SetScheme(TInternetSchemes Value) { FScheme = Value; }
std::string TCustomInternetConnection::GetServer() const { return FServer; }

void TCustomInternetConnection::SetServer(const std::string& Value) {
  if (rtl::SameText(Value, FServer)) return;
  if (GetConnected() && !FRedirecting) SetConnected(false);
  FServer = Value;
  CookiesSetDomain(FServer);
}

uint32_t TCustomInternetConnection::GetPort() const { return FPort; }

void TCustomInternetConnection::SetPort(uint32_t Value) {
  if (Value == FPort) return;
  if (GetConnected() && !FRedirecting) RaiseConnectionActive("Port");
  FPort = Value;
}

TInternetConnectionTypes TCustomInternetConnection::GetService() const { return FService; }

void TCustomInternetConnection::SetService(TInternetConnectionTypes Value) {
  if (Value == FService) return;
  if (GetConnected()) RaiseConnectionActive("ServiceType");
  FService = Value;
}

std::string TCustomInternetConnection::GetUserName() const { return FUserName; }

void TCustomInternetConnection::SetUserName(const std::string& Value) {
  if (rtl::SameText(Value, FUserName)) return;
  if (GetConnected() && !FRedirecting) RaiseConnectionActive("Username");
  FUserName = Value;
}

std::string TCustomInternetConnection::GetPassword() const { return FPassword; }

void TCustomInternetConnection::SetPassword(const std::string& Value) {
  // A password is a secret: one that differs in letter case is another password.
  if (Value == FPassword) return;
  if (GetConnected() && !FRedirecting) RaiseConnectionActive("Password");
  FPassword = Value;
}

uintptr_t TCustomInternetConnection::GetContext() { return HandleInfo()->Context; }

void TCustomInternetConnection::SetContext(uintptr_t Value) {
  if (GetConnected()) RaiseConnectionActive("Context");
  HandleInfo()->Context = Value;
}

void TCustomInternetConnection::GetCookies(const std::string& Url, std::string& Text) {
  switch (FopCookieHandling) {
    case chAPI: {
      std::vector<char> buffer(kCookieBufferSize, '\0');
      DWORD size = DWORD(buffer.size());
      if (wininet::InternetGetCookieA(Url.c_str(), nullptr, buffer.data(), &size))
        Text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
      break;
    }
    case chNative: Text = CookiesHeader(); break;
    case chNone: break;
  }
}

void TCustomInternetConnection::StoreCookies(const std::string& Url, const rtl::TStrings& Lines) {
  rtl::TStringList lines;
  lines.Assign(&Lines);
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    if (line.empty()) continue;
    switch (FopCookieHandling) {
      case chAPI:
        if (!wininet::InternetSetCookieA(Url.c_str(), nullptr, line.c_str())) rtl::RaiseLastOSError();
        break;
      case chNative: CookiesAdd(line); break;
      case chNone: break;
    }
  }
  CookiesCommit();
}

THTTPCookieHandlingTypes TCustomInternetConnection::GetopCookieHandling() const { return FopCookieHandling; }
void TCustomInternetConnection::SetopCookieHandling(THTTPCookieHandlingTypes Value) { FopCookieHandling = Value; }

// The list keeps each request as its component base, so that a request being destroyed can be
// found by the address its notification gives, after its own parts are gone.
TCustomInternetRequest* TCustomInternetConnection::GetRequest(int32_t Index) const {
  return static_cast<TCustomInternetRequest*>(static_cast<rtl::TComponent*>(FRequests->Items(Index)));
}

void TCustomInternetConnection::PutRequest(int32_t Index, TCustomInternetRequest* Request) {
  FRequests->SetItems(Index, static_cast<rtl::TComponent*>(Request));
  if (Request != nullptr) FreeNotification(Request);
}

int32_t TCustomInternetConnection::AddRequest(TCustomInternetRequest* Request) {
  if (Request != nullptr) FreeNotification(Request);
  return FRequests->Add(static_cast<rtl::TComponent*>(Request));
}

int32_t TCustomInternetConnection::RemoveRequest(TCustomInternetRequest* Request) {
  return FRequests->Remove(static_cast<rtl::TComponent*>(Request));
}
int32_t TCustomInternetConnection::GetRequestCount() const { return FRequests->Count(); }

void TCustomInternetConnection::OpenHandle() {
  if (FSession == nullptr) throw rtl::Exception(std::string(LoadResString(SNoInternetSession)));
  if (FServer.empty()) throw rtl::Exception(std::string(LoadResString(SServerNameRequired)));
  if (!FSession->GetActive()) FSession->Open();
  const HINTERNET handle = INETApi().Connect(GetSessionHandle(), FServer, uint16_t(FPort), FUserName, FPassword,
                                             GetServiceCode(), GetConnectFlags(), WindowHandle());
  if (handle == nullptr) RaiseWinInetError();
  SetHandle(handle);
  FHandleServer = FServer;
  FHandlePort = FPort;
  FHandleUserName = FUserName;
  FHandlePassword = FPassword;
}

void TCustomInternetConnection::Connect() {
  OpenHandle();
  CookiesLoad();
  (void)TINETApi_Intf::InstallStatusCallback(GetHandle());
}

bool TCustomInternetConnection::CloseConnectionHandle() {
  const HINTERNET handle = GetHandle();
  if (handle == nullptr) return true;
  try {
    for (int32_t i = 0; i < FRequests->Count(); ++i) {
      TCustomInternetRequest* request = GetRequest(i);
      if (request != nullptr && request->GetActive()) request->Close();
    }
    (void)TINETApi_Intf::RemoveStatusCallback(handle);
  } catch (...) {
    // The first failure is the one reported; the handle is closed all the same.
    (void)INETApi().CloseHandle(handle);
    SetHandle(nullptr);
    throw;
  }
  const bool closed = INETApi().CloseHandle(handle);
  const uint32_t error = closed ? 0 : rtl::GetLastError();
  SetHandle(nullptr);
  if (!closed) rtl::SetLastError(error);
  return closed;
}

void TCustomInternetConnection::Disconnect() {
  bool closed = true;
  uint32_t closeError = 0;
  try {
    closed = CloseConnectionHandle();
  } catch (...) {
    // The connection reads as closed before the cookie steps, which may raise themselves.
    try {
      CookiesSaveAndClear();
      CookiesSetDomain(std::string());
    } catch (...) {
    }
    throw;
  }
  if (!closed) closeError = rtl::GetLastError();
  // The handle is gone: the connection reads as closed even when saving its cookies fails.
  SetHandle(nullptr);
  try {
    CookiesSaveAndClear();
  } catch (...) {
    CookiesSetDomain(std::string());
    throw;
  }
  CookiesSetDomain(std::string());
  if (!closed) {
    rtl::SetLastError(closeError);
    RaiseWinInetError();
  }
}

bool TCustomInternetConnection::NeedsReconnect() const {
  return GetConnected() && (FServer != FHandleServer || FPort != FHandlePort || FUserName != FHandleUserName ||
                            FPassword != FHandlePassword);
}

void TCustomInternetConnection::Reconnect() {
  if (!GetConnected()) {
    Connect();
    return;
  }
  // Whatever fails below leaves the connection disconnected; its cookies are then saved and
  // emptied as at every disconnect, and the first failure is the one reported.
  auto dropCookies = [this] {
    try {
      CookiesSaveAndClear();
      CookiesSetDomain(std::string());
    } catch (...) {
    }
  };
  bool closed = true;
  try {
    closed = CloseConnectionHandle();
  } catch (...) {
    dropCookies();
    throw;
  }
  if (!closed) {
    const uint32_t error = rtl::GetLastError();
    dropCookies();
    rtl::SetLastError(error);
    RaiseWinInetError();
  }
  try {
    OpenHandle();
  } catch (...) {
    dropCookies();
    throw;
  }
  (void)TINETApi_Intf::InstallStatusCallback(GetHandle());
}

void TCustomInternetConnection::Loaded() {
  TCustomInternetComponent::Loaded();
  if (FStreamedConnected) SetConnected(true);
}

void TCustomInternetConnection::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TCustomInternetComponent::Notification(AComponent, Operation);
  if (Operation != rtl::opRemove || FRequests == nullptr) return;
  while (FRequests->Remove(AComponent) >= 0) {
  }
}

}  // namespace inet
