// TCustomInternetConnection: one server reached under a session. It holds the server name, port,
// service, scheme and credentials, the cookie policy and the server's cookie collection, opens
// the WinInet connection handle (InternetConnect) on demand with its own hidden window as the
// handle's context, installs the status callback on it, and closes it again.
// TInternetConnection is the component placed on forms.
//
// While connected, a new session, service or context is refused, and so is a new port, user
// name or password unless a redirect is under way (Redirecting); a new server name disconnects
// first unless a redirect is under way. Server and user name compare without regard to letter
// case (a change of case alone is ignored); the password compares exactly. A refused change
// raises "Active Connection must be closed before changing "<label>" property!" and changes
// nothing.
//
// The handle serves the server, port and credentials it was opened for. A redirect (or a
// request's new URL) may move the connection's values while the handle stays; the HTTP request
// then has the connection reconnect before it opens its next handle, so that every request
// goes to the server its URL names.
//
// Lifetime: a connection registers with its session and leaves it when destroyed; the session
// destroys the connections still registered when it is destroyed. Requests handed to
// AddRequest are closed by Disconnect; a request destroyed first leaves the list by itself.
#pragma once

#include <memory>
#include <string>

#include "inet/InternetComponent.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"

namespace inet {

class TCustomInternetSession;
class TCustomInternetRequest;
class THTTPCookies;

// Who keeps the cookies: WinInet, the connection's own cookie collection, or nobody.
enum THTTPCookieHandlingTypes : uint8_t { chAPI = 0, chNative = 1, chNone = 2 };
inline constexpr std::string_view kHTTPCookieHandlingTypesNames[] = {"chAPI", "chNative", "chNone"};

class TCustomInternetConnection : public TCustomInternetComponent {
public:
  explicit TCustomInternetConnection(rtl::TComponent* AOwner);
  ~TCustomInternetConnection() override;
  const char* ClassName() const override { return "TCustomInternetConnection"; }

  [[nodiscard]] virtual bool GetRedirecting() const;
  virtual void SetRedirecting(bool Value);
  [[nodiscard]] virtual uint32_t GetServiceCode() const;
  [[nodiscard]] virtual uint32_t GetConnectFlags() const;
  [[nodiscard]] virtual bool GetConnected() const;
  virtual void SetConnected(bool Value);
  [[nodiscard]] virtual HINTERNET GetSessionHandle() const;
  [[nodiscard]] virtual TCustomInternetSession* GetSession() const;
  virtual void SetSession(TCustomInternetSession* Value);
  [[nodiscard]] virtual TInternetSchemes GetScheme() const;
  virtual void SetScheme(TInternetSchemes Value);
  [[nodiscard]] virtual std::string GetServer() const;
  virtual void SetServer(const std::string& Value);
  [[nodiscard]] virtual uint32_t GetPort() const;
  virtual void SetPort(uint32_t Value);
  [[nodiscard]] virtual TInternetConnectionTypes GetService() const;
  virtual void SetService(TInternetConnectionTypes Value);
  [[nodiscard]] virtual std::string GetUserName() const;
  virtual void SetUserName(const std::string& Value);
  [[nodiscard]] virtual std::string GetPassword() const;
  virtual void SetPassword(const std::string& Value);
  [[nodiscard]] virtual uintptr_t GetContext();
  virtual void SetContext(uintptr_t Value);
  // The Cookie header text for Url under the current policy; Text is left as it was when there
  // is none. Never raises under chAPI.
  virtual void GetCookies(const std::string& Url, std::string& Text);
  // Stores each Set-Cookie line under the current policy (read anew for every line). Under
  // chAPI the first line WinInet refuses raises the operating-system error; under chNative the
  // server's cookie file is written once for all the lines, and a failure to write it is kept
  // for the request to report (it never raises here, nor in Connect, Disconnect, SetServer or
  // the destructor; a disconnect reports it through OnProgress with CookieFileErrorStatus).
  virtual void StoreCookies(const std::string& Url, const rtl::TStrings& Lines);
  [[nodiscard]] virtual THTTPCookieHandlingTypes GetopCookieHandling() const;
  virtual void SetopCookieHandling(THTTPCookieHandlingTypes Value);
  [[nodiscard]] virtual TCustomInternetRequest* GetRequest(int32_t Index) const;
  virtual void PutRequest(int32_t Index, TCustomInternetRequest* Request);
  virtual int32_t AddRequest(TCustomInternetRequest* Request);
  virtual int32_t RemoveRequest(TCustomInternetRequest* Request);
  [[nodiscard]] virtual int32_t GetRequestCount() const;
  // Opens the session when it is closed, then the connection handle. Raises without a session
  // or without a server name; the connection stays disconnected when InternetConnect fails.
  virtual void Connect();
  // Closes the listed active requests and the handle. The cookie collection is saved and
  // emptied, and the handle cleared, in every case; a failing close then raises.
  virtual void Disconnect();
  // Whether the connection is connected with a handle opened for other values than the
  // server, port, user name and password it holds now.
  [[nodiscard]] bool NeedsReconnect() const;
  // Replaces the handle with one opened for the current server, port and credentials (a
  // disconnected connection just connects). The cookie collection stays as it is: it already
  // follows the current server name. When the new handle cannot be opened the connection is
  // left disconnected and the WinInet error raises.
  void Reconnect();

  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // Connects when a form description stored Connected as True, now that the Session
  // reference is set (a stored False has acted while it was read).
  void Loaded() override;

  // The server's cookie collection (the published, read-only Cookies property).
  [[nodiscard]] THTTPCookies* Cookies() const { return FCookies.get(); }

protected:
  friend void RegisterInternetComponents();

  // The server's cookie collection plugs in here: it loads the server's cookie file when the
  // connection connects, is saved, handed the empty domain and emptied when it disconnects,
  // switches to a new server name, gives the Cookie header and takes Set-Cookie lines under
  // chNative, and saves its file when the connection is destroyed.
  // (CookieStore.cpp)
  void CookiesLoad();
  void CookiesSaveAndClear();
  void CookiesSetDomain(const std::string& Server);
  [[nodiscard]] std::string CookiesHeader();
  void CookiesAdd(const std::string& SetCookieLine);
  // Writes the server's file once for all the lines StoreCookies took.
  void CookiesCommit();

  // Opens the handle for the current values and records them; the cookie steps are the
  // caller's.
  void OpenHandle();
  // Closes the listed active requests, removes the status callback and closes the handle; the
  // handle is cleared in every case. False when InternetCloseHandle failed (the last error is
  // its error); a failure of the steps before it raises after the handle is closed.
  [[nodiscard]] bool CloseConnectionHandle();

  TCustomInternetSession* FSession = nullptr;  // not owned
  TInternetSchemes FScheme = isPartial;
  std::string FServer;
  uint32_t FPort = 0;
  TInternetConnectionTypes FService = ictUnknown;
  std::string FUserName;
  std::string FPassword;
  THTTPCookieHandlingTypes FopCookieHandling = chAPI;
  bool FRedirecting = false;
  // What the handle was opened for (InternetConnect's server, port and credentials).
  std::string FHandleServer;
  uint32_t FHandlePort = 0;
  std::string FHandleUserName;
  std::string FHandlePassword;
  bool FStreamedConnected = false;  // Connected as read from a form description
  std::unique_ptr<rtl::TList> FRequests;  // requests Disconnect closes, not owned
  std::unique_ptr<THTTPCookies> FCookies;  // the server's cookie collection, owned
};

class TInternetConnection : public TCustomInternetConnection {
public:
  using TCustomInternetConnection::TCustomInternetConnection;
  const char* ClassName() const override { return "TInternetConnection"; }
};

}  // namespace inet
