#include "inet/InternetComponent.h"

#include <atomic>
#include <cstring>

#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"

namespace inet {
namespace {

enum TInternetComponentRes : uint8_t {
  SResolvingHost,
  SHostNameResolved,
  STryingToConnect,
  SContactedWithHost,
  SSendingRequest,
  SRequestSent,
  SWaitingForResponse,
  SResponseReceivedBytes,
  SClosingConnection,
  SConnectionClosed,
  SSocketInitialized,
  SDetectingProxy,
  SRequestComplete,
  SRedirectingToURL,
  SIntermediateResponse,
  SStateChanged,
  SSendingCookies,
  SReceivingCookies,
  kInternetComponentResCount
};
inline constexpr rtl::TResourceTable<TInternetComponentRes, kInternetComponentResCount> kInternetComponentRes{{
    "Resolving Host %s.",
    "Host Name Resolved as %s.",
    "Trying to connect %s.",
    "Contacted with Host %s.",
    "Sending Request...",
    "Request has been sent (%d bytes).",
    "Waiting for Response...",
    "Response Received (%d bytes).",
    "Closing Connection...",
    "Connection Sucessfuly Closed.",
    "Socket Initialized.",
    "Trying to Detect Proxy Confiuration...",
    "Request has been successfully completed.",
    "Redirecting to URL %s.",
    "Response Received. (%d)",
    "State Changed (%d)",
    "Sending Cookies (%d)",
    "Receiving Cookies (%d)",
}};
[[nodiscard]] std::string_view LoadResString(TInternetComponentRes id) { return kInternetComponentRes[id]; }

constexpr std::string_view kRedirectPrefix = "Redireting to :";

std::atomic<bool> gStatusBusy{false};
// How many reports the calling thread is dispatching right now (nested deliveries included).
thread_local int tDispatching = 0;

// The text a report carries; empty without information. The length, when WinInet gives one,
// bounds the read.
std::string InfoText(const void* info, uint32_t length) {
  if (info == nullptr) return std::string();
  const char* text = static_cast<const char*>(info);
  return length == 0 ? std::string(text) : std::string(text, strnlen(text, length));
}

// The 32-bit number a report carries; 0 without information.
uint32_t InfoNumber(const void* info) {
  if (info == nullptr) return 0;
  uint32_t value = 0;
  std::memcpy(&value, info, sizeof value);
  return value;
}

std::string TextStatus(TInternetComponentRes id, const void* info) {
  return rtl::Format(LoadResString(id), InfoText(info, 0));
}

std::string NumberStatus(TInternetComponentRes id, uint32_t number) { return rtl::Format(LoadResString(id), number); }

// Delivery of one report to its window; the caller holds the busy flag or is nested inside a
// delivery of its own thread.
void Deliver(TInternetStatusReport& report) {
  rtl::SendMessage(rtl::HWND(report.Context), WM_INTERNET_STATUS, reinterpret_cast<rtl::WPARAM>(&report), 0);
}

class TBusyFlag {
public:
  TBusyFlag() {
    while (gStatusBusy.exchange(true, std::memory_order_acquire)) {
      // The delivery in progress may be waiting for this thread to handle a message sent to
      // one of its windows.
      if (rtl::ThreadMessagesWaiting()) rtl::ProcessThreadMessages();
      rtl::Sleep(1);
    }
  }
  ~TBusyFlag() { gStatusBusy.store(false, std::memory_order_release); }
  TBusyFlag(const TBusyFlag&) = delete;
  TBusyFlag& operator=(const TBusyFlag&) = delete;
};

}  // namespace

bool StatusBusy() noexcept { return gStatusBusy.load(std::memory_order_acquire); }

void InternetStatusCallback(HINTERNET hInet, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength) {
  // A handler that handles messages must not change the last error the failing call will set.
  const uint32_t lastError = rtl::GetLastError();
  try {
    TInternetStatusReport report{hInet, Context, Status, Info, InfoLength};
    if (tDispatching > 0) {
      Deliver(report);
    } else {
      TBusyFlag busy;
      Deliver(report);
    }
  } catch (...) {
    // Nothing may leave a callback that WinInet calls.
  }
  rtl::SetLastError(lastError);
}

TCustomInternetComponent::TCustomInternetComponent(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      FINETApi(std::make_unique<TINETApi_Intf>()),
      FINETOptions(std::make_unique<TINETApi_Options>(this)) {
  RegisterInternetComponents();
  FWindowHandle = rtl::AllocateHWnd([this](rtl::TMessage& message) { WndProc(message); });
}

TCustomInternetComponent::~TCustomInternetComponent() {
  Destroying();
  rtl::DeallocateHWnd(FWindowHandle);
  FWindowHandle = 0;
}

HINTERNET TCustomInternetComponent::GetHandle() const { return FHandle; }
void TCustomInternetComponent::SetHandle(HINTERNET Handle) { FHandle = Handle; }
void TCustomInternetComponent::GetHandleInfo(TInternetHandleInfo& Info) const { Info = FHandleInfo; }
void TCustomInternetComponent::SetHandleInfo(const TInternetHandleInfo& Info) { FHandleInfo = Info; }
TInternetHandleInfo* TCustomInternetComponent::HandleInfo() { return &FHandleInfo; }

void TCustomInternetComponent::DoClosingConnection(HINTERNET hInet, DWORD_PTR) {
  DoStatus(hInet, wininet::INTERNET_STATUS_CLOSING_CONNECTION, std::string(LoadResString(SClosingConnection)));
}
void TCustomInternetComponent::DoConnectedToServer(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_CONNECTED_TO_SERVER, TextStatus(SContactedWithHost, Info));
}
void TCustomInternetComponent::DoConnectingToServer(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_CONNECTING_TO_SERVER, TextStatus(STryingToConnect, Info));
}
void TCustomInternetComponent::DoConnectionClosed(HINTERNET hInet, DWORD_PTR) {
  DoStatus(hInet, wininet::INTERNET_STATUS_CONNECTION_CLOSED, std::string(LoadResString(SConnectionClosed)));
}
void TCustomInternetComponent::DoDetectingProxy(HINTERNET hInet, DWORD_PTR) {
  DoStatus(hInet, wininet::INTERNET_STATUS_DETECTING_PROXY, std::string(LoadResString(SDetectingProxy)));
}
void TCustomInternetComponent::DoHandleClosing(HINTERNET, DWORD_PTR) {}
void TCustomInternetComponent::DoHandleCreated(HINTERNET hInet, DWORD_PTR, void*) {
  DoStatus(hInet, wininet::INTERNET_STATUS_HANDLE_CREATED, std::string(LoadResString(SSocketInitialized)));
}
void TCustomInternetComponent::DoResponse(HINTERNET hInet, DWORD_PTR, uint32_t Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_INTERMEDIATE_RESPONSE, NumberStatus(SIntermediateResponse, Info));
}
void TCustomInternetComponent::DoHostNameResolved(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_NAME_RESOLVED, TextStatus(SHostNameResolved, Info));
}
void TCustomInternetComponent::DoWaitingForResponse(HINTERNET hInet, DWORD_PTR) {
  DoStatus(hInet, wininet::INTERNET_STATUS_RECEIVING_RESPONSE, std::string(LoadResString(SWaitingForResponse)));
}
void TCustomInternetComponent::DoRedirect(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_REDIRECT, std::string(kRedirectPrefix) + TextStatus(SRedirectingToURL, Info));
}
// The report's asynchronous result is not used to read ahead: a read here would take bytes
// from the body that the request reads itself.
void TCustomInternetComponent::DoRequestComplete(HINTERNET hInet, DWORD_PTR, void*) {
  DoStatus(hInet, wininet::INTERNET_STATUS_REQUEST_COMPLETE, std::string(LoadResString(SRequestComplete)));
}
void TCustomInternetComponent::DoRequestSent(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_REQUEST_SENT, NumberStatus(SRequestSent, InfoNumber(Info)));
}
void TCustomInternetComponent::DoResolvingHostName(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_RESOLVING_NAME, TextStatus(SResolvingHost, Info));
}
void TCustomInternetComponent::DoResponseReceived(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_RESPONSE_RECEIVED, NumberStatus(SResponseReceivedBytes, InfoNumber(Info)));
}
void TCustomInternetComponent::DoSendingRequest(HINTERNET hInet, DWORD_PTR) {
  DoStatus(hInet, wininet::INTERNET_STATUS_SENDING_REQUEST, std::string(LoadResString(SSendingRequest)));
}
void TCustomInternetComponent::DoStateChange(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_STATE_CHANGE, NumberStatus(SStateChanged, InfoNumber(Info)));
}
void TCustomInternetComponent::DoCookieSent(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_COOKIE_SENT, NumberStatus(SSendingCookies, InfoNumber(Info)));
}
void TCustomInternetComponent::DoCookieReceived(HINTERNET hInet, DWORD_PTR, void* Info) {
  DoStatus(hInet, wininet::INTERNET_STATUS_COOKIE_RECEIVED, NumberStatus(SReceivingCookies, InfoNumber(Info)));
}
void TCustomInternetComponent::DoPrivacyImpacted(HINTERNET, DWORD_PTR, void*) {}
void TCustomInternetComponent::DoP3PHeader(HINTERNET, DWORD_PTR, void*) {}
void TCustomInternetComponent::DoP3PPolicyRef(HINTERNET, DWORD_PTR, void*) {}
void TCustomInternetComponent::DoCookieHistory(HINTERNET, DWORD_PTR, void*) {}

void TCustomInternetComponent::DoProgress(HINTERNET hInet, uint32_t Progress, uint32_t ProgressMax,
                                          uint32_t StatusCode, const std::string& StatusText,
                                          rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime, long double Speed,
                                          const std::string& SpeedUnit) {
  if (FOnProgress)
    FOnProgress(this, hInet, Progress, ProgressMax, StatusCode, StatusText, ElapsedTime, EstimatedTime, Speed,
                SpeedUnit);
}

void TCustomInternetComponent::DoStatus(HINTERNET hInet, uint32_t StatusCode, const std::string& StatusText) {
  DoProgress(hInet, 0, 0, StatusCode, StatusText, 0, 0, 0, std::string());
}

void TCustomInternetComponent::StatusCallback(HINTERNET hInet, DWORD_PTR Context, uint32_t Status, void* Info,
                                              uint32_t InfoLength) {
  if (InState(rtl::csDestroying)) return;
  // A text report is read only up to the length WinInet gave, and never past it.
  std::string boundedText;
  void* text = Info;
  if (Info != nullptr && InfoLength > 0) {
    boundedText = InfoText(Info, InfoLength);
    text = boundedText.data();
  }
  void* number = (Info != nullptr && InfoLength > 0 && InfoLength < sizeof(uint32_t)) ? nullptr : Info;
  try {
    switch (Status) {
      case wininet::INTERNET_STATUS_RESOLVING_NAME: DoResolvingHostName(hInet, Context, text); break;
      case wininet::INTERNET_STATUS_NAME_RESOLVED: DoHostNameResolved(hInet, Context, text); break;
      case wininet::INTERNET_STATUS_CONNECTING_TO_SERVER: DoConnectingToServer(hInet, Context, text); break;
      case wininet::INTERNET_STATUS_CONNECTED_TO_SERVER: DoConnectedToServer(hInet, Context, text); break;
      case wininet::INTERNET_STATUS_SENDING_REQUEST: DoSendingRequest(hInet, Context); break;
      case wininet::INTERNET_STATUS_REQUEST_SENT: DoRequestSent(hInet, Context, number); break;
      case wininet::INTERNET_STATUS_RECEIVING_RESPONSE: DoWaitingForResponse(hInet, Context); break;
      case wininet::INTERNET_STATUS_RESPONSE_RECEIVED: DoResponseReceived(hInet, Context, number); break;
      case wininet::INTERNET_STATUS_CLOSING_CONNECTION: DoClosingConnection(hInet, Context); break;
      case wininet::INTERNET_STATUS_CONNECTION_CLOSED: DoConnectionClosed(hInet, Context); break;
      case wininet::INTERNET_STATUS_HANDLE_CREATED: DoHandleCreated(hInet, Context, Info); break;
      case wininet::INTERNET_STATUS_HANDLE_CLOSING: DoHandleClosing(hInet, Context); break;
      case wininet::INTERNET_STATUS_DETECTING_PROXY: DoDetectingProxy(hInet, Context); break;
      case wininet::INTERNET_STATUS_REQUEST_COMPLETE: DoRequestComplete(hInet, Context, Info); break;
      case wininet::INTERNET_STATUS_REDIRECT: DoRedirect(hInet, Context, text); break;
      case wininet::INTERNET_STATUS_INTERMEDIATE_RESPONSE: DoResponse(hInet, Context, InfoNumber(number)); break;
      case wininet::INTERNET_STATUS_STATE_CHANGE: DoStateChange(hInet, Context, number); break;
      case wininet::INTERNET_STATUS_COOKIE_SENT: DoCookieSent(hInet, Context, number); break;
      case wininet::INTERNET_STATUS_COOKIE_RECEIVED: DoCookieReceived(hInet, Context, number); break;
      case wininet::INTERNET_STATUS_PRIVACY_IMPACTED: DoPrivacyImpacted(hInet, Context, Info); break;
      case wininet::INTERNET_STATUS_P3P_HEADER: DoP3PHeader(hInet, Context, Info); break;
      case wininet::INTERNET_STATUS_P3P_POLICYREF: DoP3PPolicyRef(hInet, Context, Info); break;
      case wininet::INTERNET_STATUS_COOKIE_HISTORY: DoCookieHistory(hInet, Context, Info); break;
      default: break;
    }
  } catch (...) {
    // A failing handler loses its one event; the transfer goes on.
  }
}

void TCustomInternetComponent::WndProc(rtl::TMessage& Message) {
  try {
    if (Message.Msg == WM_INTERNET_STATUS) {
      HandleStatusMessage(Message);
      return;
    }
  } catch (...) {
  }
  Message.Result = rtl::DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TCustomInternetComponent::HandleStatusMessage(rtl::TMessage& Message) {
  Message.Result = 0;
  auto* report = reinterpret_cast<TInternetStatusReport*>(Message.WParam);
  if (report == nullptr) return;
  ++tDispatching;
  try {
    StatusCallback(report->Handle, report->Context, report->Status, report->Info, report->InfoLength);
  } catch (...) {
  }
  --tDispatching;
}

#define INET_EVENT_ACCESSORS(Name, Type)                                                                         \
  const Type& TCustomInternetComponent::Get##Name() const { return F##Name; }                                    \
  void TCustomInternetComponent::Set##Name(Type Value) { F##Name = std::move(Value); }

INET_EVENT_ACCESSORS(OnClosingConnection, TInternetOnClosingConnectionEvent)
INET_EVENT_ACCESSORS(OnConnectedToServer, TInternetOnConnectedEvent)
INET_EVENT_ACCESSORS(OnConnectingToServer, TInternetOnConnectingEvent)
INET_EVENT_ACCESSORS(OnConnectionClosed, TInternetOnConnectionClosedEvent)
INET_EVENT_ACCESSORS(OnDetectingProxy, TInternetOnDetectingProxyEvent)
INET_EVENT_ACCESSORS(OnHandleCreated, TInternetOnHandleCreatedEvent)
INET_EVENT_ACCESSORS(OnHandleClosing, TInternetOnHandleClosingEvent)
INET_EVENT_ACCESSORS(OnHostNameResolved, TInternetOnHostNameResolvedEvent)
INET_EVENT_ACCESSORS(OnRedirect, TInternetOnRedirectEvent)
INET_EVENT_ACCESSORS(OnRequestComplete, TInternetOnRequestCompleteEvent)
INET_EVENT_ACCESSORS(OnRequestSent, TInternetOnRequestSentEvent)
INET_EVENT_ACCESSORS(OnResolvingHostName, TInternetOnResolvingHostNameEvent)
INET_EVENT_ACCESSORS(OnResponse, TInternetOnResponseEvent)
INET_EVENT_ACCESSORS(OnResponseReceived, TInternetNotifyEvent)
INET_EVENT_ACCESSORS(OnWaitingForResponse, TInternetOnWaitingForResponseEvent)
INET_EVENT_ACCESSORS(OnProgress, TInternetOnProgressEvent)

#undef INET_EVENT_ACCESSORS

}  // namespace inet
