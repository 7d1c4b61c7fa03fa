// TCustomInternetComponent: the base of the session, the connection and the request, and the
// status bridge that brings WinInet's status reports to the thread that created a component.
//
// WinInet reports progress through one process-wide callback, InternetStatusCallback, on
// whatever thread runs the transfer. The context value of a connection or request handle is the
// handle of the owning component's hidden window. The callback copies its five arguments into a
// TInternetStatusReport and sends it synchronously (WM_INTERNET_STATUS) to that window, so that
// the report is dispatched, and the component's events are raised, on the window's thread. The
// callback owns the report and releases it once the send has returned, also when the window is
// unknown or was released meanwhile.
//
// One report at a time is in delivery, process-wide: the StatusBusy flag is taken with one
// atomic exchange, and a report from another thread waits, polling every millisecond, until it
// is free. Two cases cannot wait and are handled so that nothing deadlocks and nothing is lost:
// - A thread that is itself dispatching a report (a handler that processes pending messages
//   and so starts another transfer, or closes the handle whose report it handles) delivers the
//   report it raises at once, nested inside the outer one; the outer report then completes.
// - A thread waiting for the flag keeps handling the messages sent to its own windows, so that
//   the delivery in progress, which may be addressed to one of them, can end.
//
// The dispatcher StatusCallback calls one virtual handler per status code; the handlers of the
// base turn the report into a status text and raise OnProgress. Exceptions of handlers and of
// events never leave the dispatcher. Reports reaching a component that is being destroyed are
// dropped. Only OnProgress (and, in the HTTP request, OnRedirect) are ever raised; the other
// published events are stored only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "inet/WinInetApi.h"
#include "inet/WinInetOptions.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/MessageWindow.h"

namespace inet {

using rtl::TObject;

// Five pointer-sized words: reserved, the session that created it, the session's handle, the
// Context value of connections and requests, reserved. Nothing reads Owner or Handle back.
struct TInternetHandleInfo {
  uintptr_t Reserved1 = 0;
  uintptr_t Owner = 0;
  uintptr_t Handle = 0;
  uintptr_t Context = 0;
  uintptr_t Reserved2 = 0;
};

// One status report on its way from the callback to a component's window: WinInet's five
// callback arguments in their order. Info points into WinInet's memory and is valid only while
// the report is being delivered.
struct TInternetStatusReport {
  HINTERNET Handle = nullptr;
  DWORD_PTR Context = 0;
  uint32_t Status = 0;
  void* Info = nullptr;
  uint32_t InfoLength = 0;
};

// Carries the address of a TInternetStatusReport in WParam and 0 in LParam.
inline constexpr uint32_t WM_INTERNET_STATUS = rtl::WM_USER + 0x3000;
static_assert(WM_INTERNET_STATUS == 0x3400);

// The process-wide status callback that InstallStatusCallback puts on connection handles.
void InternetStatusCallback(HINTERNET hInet, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength);

// Whether a report is being delivered right now (process-wide).
[[nodiscard]] bool StatusBusy() noexcept;

using TInternetOnProgressEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, uint32_t Progress, uint32_t ProgressMax, uint32_t StatusCode,
                       const std::string& StatusText, rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime,
                       long double Speed, const std::string& SpeedUnit)>;
using TInternetOnResponseEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, uint32_t ResponseCode, const std::string& ResponseHeaders,
                       const std::string& RequestHeaders, std::string& AdditionalRequestHeaders)>;
using TInternetOnConnectingEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr, const std::string& ServerPort)>;
using TInternetOnConnectedEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr, const std::string& ServerPort)>;
using TInternetOnClosingConnectionEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr)>;
using TInternetOnConnectionClosedEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr)>;
using TInternetOnDetectingProxyEvent = std::function<void(TObject* Sender, HINTERNET hInet,
                                                          const std::string& DetectedProxy,
                                                          const std::string& DetectedProxyPort)>;
using TInternetOnHandleCreatedEvent = std::function<void(TObject* Sender, HINTERNET hInet, void* pAsyncResult)>;
using TInternetOnHandleClosingEvent = std::function<void(TObject* Sender, HINTERNET hInet)>;
using TInternetOnResolvingHostNameEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr)>;
using TInternetOnHostNameResolvedEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr, const std::string& IPAddress)>;
using TInternetOnWaitingForResponseEvent =
    std::function<void(TObject* Sender, HINTERNET hInet, const std::string& ServerAddr, const std::string& ServerPort)>;
using TInternetOnRedirectEvent = std::function<void(TObject* Sender, HINTERNET hInet, const std::string& OldURL,
                                                    const std::string& NewURL, bool& cancel)>;
using TInternetOnRequestCompleteEvent = std::function<void(TObject* Sender, HINTERNET hInet, void* pAsyncResult)>;
using TInternetOnRequestSentEvent = std::function<void(TObject* Sender, HINTERNET hInet)>;
using TInternetNotifyEvent = std::function<void(TObject* Sender, HINTERNET hInet)>;

class TCustomInternetComponent : public rtl::TComponent {
public:
  explicit TCustomInternetComponent(rtl::TComponent* AOwner);
  ~TCustomInternetComponent() override;
  const char* ClassName() const override { return "TCustomInternetComponent"; }

  [[nodiscard]] virtual HINTERNET GetHandle() const;
  virtual void SetHandle(HINTERNET Handle);
  virtual void GetHandleInfo(TInternetHandleInfo& Info) const;
  virtual void SetHandleInfo(const TInternetHandleInfo& Info);
  [[nodiscard]] virtual TInternetHandleInfo* HandleInfo();

  [[nodiscard]] TINETApi_Intf& INETApi() const { return *FINETApi; }
  [[nodiscard]] TINETApi_Options& INETOptions() const { return *FINETOptions; }
  [[nodiscard]] rtl::HWND WindowHandle() const { return FWindowHandle; }

  // Status handlers, one per WinInet status code. Info is the report's information address;
  // DoResponse receives the number itself.
  virtual void DoClosingConnection(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoConnectedToServer(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoConnectingToServer(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoConnectionClosed(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoDetectingProxy(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoHandleClosing(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoHandleCreated(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoResponse(HINTERNET hInet, DWORD_PTR Context, uint32_t Info);
  virtual void DoHostNameResolved(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoWaitingForResponse(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoRedirect(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoRequestComplete(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoRequestSent(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoResolvingHostName(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoResponseReceived(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoSendingRequest(HINTERNET hInet, DWORD_PTR Context);
  virtual void DoStateChange(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoCookieSent(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoCookieReceived(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoPrivacyImpacted(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoP3PHeader(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoP3PPolicyRef(HINTERNET hInet, DWORD_PTR Context, void* Info);
  virtual void DoCookieHistory(HINTERNET hInet, DWORD_PTR Context, void* Info);

  // Raises OnProgress, when it is set, with this component as sender.
  virtual void DoProgress(HINTERNET hInet, uint32_t Progress, uint32_t ProgressMax, uint32_t StatusCode,
                          const std::string& StatusText, rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime,
                          long double Speed, const std::string& SpeedUnit);
  // DoProgress with the status text and every number 0.
  virtual void DoStatus(HINTERNET hInet, uint32_t StatusCode, const std::string& StatusText);
  // The status dispatcher; never raises.
  virtual void StatusCallback(HINTERNET hInet, DWORD_PTR Context, uint32_t Status, void* Info, uint32_t InfoLength);

  // The published events, in published order.
  [[nodiscard]] virtual const TInternetOnClosingConnectionEvent& GetOnClosingConnection() const;
  virtual void SetOnClosingConnection(TInternetOnClosingConnectionEvent Value);
  [[nodiscard]] virtual const TInternetOnConnectedEvent& GetOnConnectedToServer() const;
  virtual void SetOnConnectedToServer(TInternetOnConnectedEvent Value);
  [[nodiscard]] virtual const TInternetOnConnectingEvent& GetOnConnectingToServer() const;
  virtual void SetOnConnectingToServer(TInternetOnConnectingEvent Value);
  [[nodiscard]] virtual const TInternetOnConnectionClosedEvent& GetOnConnectionClosed() const;
  virtual void SetOnConnectionClosed(TInternetOnConnectionClosedEvent Value);
  [[nodiscard]] virtual const TInternetOnDetectingProxyEvent& GetOnDetectingProxy() const;
  virtual void SetOnDetectingProxy(TInternetOnDetectingProxyEvent Value);
  [[nodiscard]] virtual const TInternetOnHandleCreatedEvent& GetOnHandleCreated() const;
  virtual void SetOnHandleCreated(TInternetOnHandleCreatedEvent Value);
  [[nodiscard]] virtual const TInternetOnHandleClosingEvent& GetOnHandleClosing() const;
  virtual void SetOnHandleClosing(TInternetOnHandleClosingEvent Value);
  [[nodiscard]] virtual const TInternetOnHostNameResolvedEvent& GetOnHostNameResolved() const;
  virtual void SetOnHostNameResolved(TInternetOnHostNameResolvedEvent Value);
  [[nodiscard]] virtual const TInternetOnRedirectEvent& GetOnRedirect() const;
  virtual void SetOnRedirect(TInternetOnRedirectEvent Value);
  [[nodiscard]] virtual const TInternetOnRequestCompleteEvent& GetOnRequestComplete() const;
  virtual void SetOnRequestComplete(TInternetOnRequestCompleteEvent Value);
  [[nodiscard]] virtual const TInternetOnRequestSentEvent& GetOnRequestSent() const;
  virtual void SetOnRequestSent(TInternetOnRequestSentEvent Value);
  [[nodiscard]] virtual const TInternetOnResolvingHostNameEvent& GetOnResolvingHostName() const;
  virtual void SetOnResolvingHostName(TInternetOnResolvingHostNameEvent Value);
  [[nodiscard]] virtual const TInternetOnResponseEvent& GetOnResponse() const;
  virtual void SetOnResponse(TInternetOnResponseEvent Value);
  [[nodiscard]] virtual const TInternetNotifyEvent& GetOnResponseReceived() const;
  virtual void SetOnResponseReceived(TInternetNotifyEvent Value);
  [[nodiscard]] virtual const TInternetOnWaitingForResponseEvent& GetOnWaitingForResponse() const;
  virtual void SetOnWaitingForResponse(TInternetOnWaitingForResponseEvent Value);
  [[nodiscard]] virtual const TInternetOnProgressEvent& GetOnProgress() const;
  virtual void SetOnProgress(TInternetOnProgressEvent Value);

protected:
  // The hidden window's procedure.
  virtual void WndProc(rtl::TMessage& Message);

private:
  void HandleStatusMessage(rtl::TMessage& Message);

  std::unique_ptr<TINETApi_Intf> FINETApi;
  std::unique_ptr<TINETApi_Options> FINETOptions;
  HINTERNET FHandle = nullptr;
  TInternetHandleInfo FHandleInfo;
  TInternetOnClosingConnectionEvent FOnClosingConnection;
  TInternetOnConnectedEvent FOnConnectedToServer;
  TInternetOnConnectingEvent FOnConnectingToServer;
  TInternetOnConnectionClosedEvent FOnConnectionClosed;
  TInternetOnDetectingProxyEvent FOnDetectingProxy;
  TInternetOnHandleCreatedEvent FOnHandleCreated;
  TInternetOnHandleClosingEvent FOnHandleClosing;
  TInternetOnHostNameResolvedEvent FOnHostNameResolved;
  TInternetOnRedirectEvent FOnRedirect;
  TInternetOnRequestCompleteEvent FOnRequestComplete;
  TInternetOnRequestSentEvent FOnRequestSent;
  TInternetOnResolvingHostNameEvent FOnResolvingHostName;
  TInternetOnResponseEvent FOnResponse;
  TInternetNotifyEvent FOnResponseReceived;
  TInternetOnWaitingForResponseEvent FOnWaitingForResponse;
  TInternetOnProgressEvent FOnProgress;
  rtl::HWND FWindowHandle = 0;
};

// Registers the component classes of this subsystem, with their published properties, with the
// class library. A program calls it before it reads a form description that names them; every
// component's constructor calls it as well. Idempotent and safe from any thread.
void RegisterInternetComponents();

}  // namespace inet
