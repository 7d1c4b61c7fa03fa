#include <mutex>

#include "inet/CookieStore.h"
#include "inet/InternetComponent.h"
#include "inet/InternetConnection.h"
#include "inet/InternetRequest.h"
#include "inet/InternetSession.h"
#include "platform/rtl/Properties.h"

namespace inet {
namespace {

template <class T>
void PublishEvents(rtl::TPropertyRegistrar<T>& r) {
  using C = TCustomInternetComponent;
  r.Event("OnClosingConnection", &C::GetOnClosingConnection, &C::SetOnClosingConnection)
      .Event("OnConnectedToServer", &C::GetOnConnectedToServer, &C::SetOnConnectedToServer)
      .Event("OnConnectingToServer", &C::GetOnConnectingToServer, &C::SetOnConnectingToServer)
      .Event("OnConnectionClosed", &C::GetOnConnectionClosed, &C::SetOnConnectionClosed)
      .Event("OnDetectingProxy", &C::GetOnDetectingProxy, &C::SetOnDetectingProxy)
      .Event("OnHandleCreated", &C::GetOnHandleCreated, &C::SetOnHandleCreated)
      .Event("OnHandleClosing", &C::GetOnHandleClosing, &C::SetOnHandleClosing)
      .Event("OnHostNameResolved", &C::GetOnHostNameResolved, &C::SetOnHostNameResolved)
      .Event("OnRedirect", &C::GetOnRedirect, &C::SetOnRedirect)
      .Event("OnRequestComplete", &C::GetOnRequestComplete, &C::SetOnRequestComplete)
      .Event("OnRequestSent", &C::GetOnRequestSent, &C::SetOnRequestSent)
      .Event("OnResolvingHostName", &C::GetOnResolvingHostName, &C::SetOnResolvingHostName)
      .Event("OnResponse", &C::GetOnResponse, &C::SetOnResponse)
      .Event("OnResponseReceived", &C::GetOnResponseReceived, &C::SetOnResponseReceived)
      .Event("OnWaitingForResponse", &C::GetOnWaitingForResponse, &C::SetOnWaitingForResponse)
      .Event("OnProgress", &C::GetOnProgress, &C::SetOnProgress);
}

}  // namespace

// The classes are registered inside this function's own body, so that the registration may
// name the fields and predicates the classes keep for it.
void RegisterInternetComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    rtl::RegisterClass<TCustomInternetComponent>(
        "TCustomInternetComponent", [](rtl::TPropertyRegistrar<TCustomInternetComponent>& r) { PublishEvents(r); });

    using S = TCustomInternetSession;
    rtl::RegisterClass<S, TCustomInternetComponent>("TCustomInternetSession", [](rtl::TPropertyRegistrar<S>& r) {
      r.String("UserAgent", &S::GetUserAgent, &S::SetUserAgent)
          .Enumeration("AccessType", &S::GetAccessType, &S::SetAccessType, kInternetAccessTypesNames)
          .String("Proxy", &S::GetProxy, &S::SetProxy)
          .Strings("ProxyByPassList", &S::GetProxyByPassList, &S::SetProxyByPassList)
          .String("CurrentUser", &S::GetCurrentUser, &S::SetCurrentUser);
    });
    rtl::RegisterClass<TInternetSession, S>("TInternetSession", [](rtl::TPropertyRegistrar<TInternetSession>& r) {
      r.Boolean("Active", &S::GetActive, &S::SetActive)
          .Boolean("Asynchronous", &S::GetAsynchronous, &S::SetAsynchronous)
          .Boolean("FromCache", &S::GetFromCache, &S::SetFromCache)
          .Boolean("OffLine", &S::GetOffLine, &S::SetOffLine)
          .Enumeration("ServiceType", &S::GetServiceType, nullptr, kInternetHandleTypesNames)
          .Boolean("EnableStatusCallback", &S::GetEnableStatusCallback, &S::SetEnableStatusCallback)
          .Event("OnProgress", &S::FOnProgress, &S::FOnProgress);
    });

    // The connection's Cookies collection is published read-only and never stored. Passwords
    // are never written into a form description: a stored secret would sit there in the clear.
    using C = TCustomInternetConnection;
    rtl::RegisterClass<C, TCustomInternetComponent>("TCustomInternetConnection", [](rtl::TPropertyRegistrar<C>& r) {
      r.Object("Cookies", &C::Cookies)
          .Boolean("Connected", &C::GetConnected, &C::SetConnected)
          .Component("Session", &C::GetSession, &C::SetSession)
          .Enumeration("Scheme", &C::GetScheme, &C::SetScheme, kInternetSchemesNames)
          .String("Server", &C::GetServer, &C::SetServer)
          .Integer("Port", &C::GetPort, &C::SetPort)
          .Enumeration("Service", &C::GetService, &C::SetService, kInternetConnectionTypesNames)
          .String("UserName", &C::GetUserName, &C::SetUserName)
          .String("Password", &C::GetPassword, &C::SetPassword)
          .Stored(false)
          .Enumeration("opCookieHandling", &C::GetopCookieHandling, &C::SetopCookieHandling,
                       kHTTPCookieHandlingTypesNames);
    });
    rtl::RegisterClass<TInternetConnection, C>("TInternetConnection", [](auto&) {});

    using R = TCustomInternetRequest;
    rtl::RegisterClass<R, TCustomInternetComponent>("TCustomInternetRequest", [](rtl::TPropertyRegistrar<R>& r) {
      r.Boolean("Active", &R::GetActive, &R::SetActive)
          .Component("Connection", &R::GetConnection, &R::SetConnection)
          .Enumeration("Scheme", &R::GetScheme, &R::SetScheme, kInternetSchemesNames)
          .String("Server", &R::GetServer, &R::SetServer)
          .Integer("Port", &R::GetPort, &R::SetPort)
          .Enumeration("Service", &R::GetService, &R::SetService, kInternetConnectionTypesNames)
          .String("UserName", &R::GetUserName, &R::SetUserName)
          .String("Password", &R::GetPassword, &R::SetPassword)
          .Stored(false)
          .String("ObjectName", &R::GetObjectName, &R::SetObjectName)
          .String("ExtraInfo", &R::GetExtraInfo, &R::SetExtraInfo)
          .String("URL", &R::GetURL, &R::SetURL)
          .StoredIf(&R::IsURLStored)
          .String("FileToUpload", &R::FileToUpload, &R::FileToUpload)
          .Event("OnLoaded", &R::GetOnLoaded, &R::SetOnLoaded);
    });
  });
}

}  // namespace inet
