// TCustomInternetSession: the WinInet session handle (InternetOpen) under which connections
// open, with everything InternetOpen takes, the current user's name, and the connections
// registered with it. TInternetSession is the component placed on forms.
//
// No status callback is installed on the session handle, so a session raises no events. While
// open, UserAgent and FromCache refuse changes, OffLine reads and writes the live option, and
// the other settings act from the next Open. An empty UserAgent reads the registry's "User
// Agent" value of the current user's Internet Settings key. Destroying a session destroys the
// connections still registered with it (a connection registered with a session is destroyed
// with it, whoever owns it), then closes its own handle if it is still open; closing the
// session does not touch its connections.
#pragma once

#include <memory>
#include <string>

#include "inet/InternetComponent.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"

namespace inet {

class TCustomInternetConnection;

class TCustomInternetSession : public TCustomInternetComponent {
public:
  explicit TCustomInternetSession(rtl::TComponent* AOwner);
  ~TCustomInternetSession() override;
  const char* ClassName() const override { return "TCustomInternetSession"; }

  [[nodiscard]] virtual std::string GetCurrentUser() const;
  virtual void SetCurrentUser(const std::string& Value);
  [[nodiscard]] virtual bool GetActive() const;
  virtual void SetActive(bool Value);
  [[nodiscard]] virtual TInternetHandleTypes GetServiceType() const;
  [[nodiscard]] virtual bool GetEnableStatusCallback() const;
  virtual void SetEnableStatusCallback(bool Value);
  [[nodiscard]] virtual bool GetOffLine();
  virtual void SetOffLine(bool Value);
  [[nodiscard]] virtual bool GetAsynchronous() const;
  virtual void SetAsynchronous(bool Value);
  [[nodiscard]] virtual bool GetFromCache() const;
  virtual void SetFromCache(bool Value);
  [[nodiscard]] virtual std::string GetUserAgent();
  virtual void SetUserAgent(const std::string& Value);
  [[nodiscard]] virtual std::string GetDefaultUserAgent() const;
  [[nodiscard]] virtual TInternetAccessTypes GetAccessType() const;
  virtual void SetAccessType(TInternetAccessTypes Value);
  [[nodiscard]] virtual uint32_t GetWinInetAccessType() const;
  [[nodiscard]] virtual uint32_t GetOpenFlags();
  [[nodiscard]] virtual rtl::TStrings* GetProxyByPassList() const;
  virtual void SetProxyByPassList(const rtl::TStrings* Value);
  [[nodiscard]] virtual std::string GetProxy() const;
  virtual void SetProxy(const std::string& Value);

  [[nodiscard]] int32_t ConnectionCount() const { return FConnections->Count(); }
  [[nodiscard]] virtual TCustomInternetConnection* GetConnection(int32_t Index) const;
  virtual void PutConnection(int32_t Index, TCustomInternetConnection* Connection);
  virtual int32_t AddConnection(TCustomInternetConnection* Connection);
  virtual int32_t RemoveConnection(TCustomInternetConnection* Connection);

  virtual void Open();
  virtual void Close();
  // InternetOpenUrl on the session handle; the caller owns the handle it returns and closes it
  // with InternetCloseHandle.
  [[nodiscard]] virtual HINTERNET OpenUrl(const std::string& Url, DWORD_PTR Context, DWORD Flags,
                                          const std::string& Headers);

protected:
  friend void RegisterInternetComponents();

  bool FAsynchronous = false;
  bool FOffLine = false;
  bool FFromCache = false;
  std::string FUserAgent;
  std::string FCurrentUser;
  TInternetOnProgressEvent FOnProgress;  // the event TInternetSession publishes; never raised
  std::string FProxy;
  TInternetAccessTypes FAccessType = atDirect;
  std::unique_ptr<rtl::TStringList> FProxyByPassList;
  bool FEnableStatusCallback = false;
  std::unique_ptr<rtl::TList> FConnections;  // registered connections, not owned by the list
};

class TInternetSession : public TCustomInternetSession {
public:
  using TCustomInternetSession::TCustomInternetSession;
  const char* ClassName() const override { return "TInternetSession"; }
};

}  // namespace inet
