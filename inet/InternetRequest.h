// TCustomInternetRequest: the abstract request, one transfer on one server reached through a
// connection. It owns the request's path (ObjectName) and extra information, presents the
// connection's scheme, server, port, service and credentials as properties of its own, joins
// them into URL and splits a URL back into them. Open, Execute and Close are implemented by the
// concrete request; on this class they raise the abstract-method error.
//
// The parts other than ObjectName and ExtraInfo live in the connection, so two requests on one
// connection share them, and writes to them obey the connection's change rules. A URL that
// keeps the server of a connected connection but names another port or other credentials is
// not refused: the connection takes them and reconnects. Without a connection those writes
// are dropped and the reads give isUnknown, empty, 0 or ictUnknown.
// While the request is restored from a form description, Scheme and URL are only remembered;
// Loaded applies the scheme and then the URL once the Connection reference is set. Writing
// exactly "http://" to URL changes nothing. The connection is not owned: when it is destroyed
// first, the request forgets it.
#pragma once

#include <string>

#include "inet/InternetComponent.h"
#include "platform/rtl/Streams.h"

namespace inet {

class TCustomInternetConnection;

using TInternetOnLoadedEvent = std::function<void(TObject* Sender, HINTERNET hInet, rtl::TStream* Stream)>;

class TCustomInternetRequest : public TCustomInternetComponent {
public:
  explicit TCustomInternetRequest(rtl::TComponent* AOwner);
  ~TCustomInternetRequest() override;
  const char* ClassName() const override { return "TCustomInternetRequest"; }

  [[nodiscard]] virtual bool GetActive() const;
  virtual void SetActive(bool Value);
  [[nodiscard]] virtual TCustomInternetConnection* GetConnection() const;
  virtual void SetConnection(TCustomInternetConnection* Value);
  [[nodiscard]] virtual std::string GetURL();
  virtual void SetURL(const std::string& Value);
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
  [[nodiscard]] virtual std::string GetObjectName() const;
  virtual void SetObjectName(const std::string& Value);
  [[nodiscard]] virtual std::string GetExtraInfo() const;
  virtual void SetExtraInfo(const std::string& Value);
  [[nodiscard]] virtual const TInternetOnLoadedEvent& GetOnLoaded() const;
  virtual void SetOnLoaded(TInternetOnLoadedEvent Value);

  virtual void Open();
  // Transfers the request with the response body written into Stream, then raises OnLoaded.
  virtual void Execute(rtl::TStream* Stream);
  virtual void Close();

  void Loaded() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

  // Published straight from the field; nothing in the components reads it.
  std::string FileToUpload;

protected:
  friend void RegisterInternetComponents();

  // Whether URL can be built now and carries no password; a form description stores URL only
  // then.
  [[nodiscard]] bool IsURLStored();

  TCustomInternetConnection* FConnection = nullptr;  // not owned
  // The same link as a component: what the connection's free notification names, compared
  // after the connection's own parts are gone.
  rtl::TComponent* FConnectionLink = nullptr;
  std::string FObjectName;
  std::string FExtraInfo;
  TInternetOnLoadedEvent FOnLoaded;
  TInternetSchemes FStreamedScheme = isPartial;
  std::string FStreamedURL;
};

}  // namespace inet
