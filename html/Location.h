// THTMLLocation: a document's link to the internet components. It keeps the HTTP request
// through which the document's page is fetched, shows the page's URL and the URL's parts as
// properties that read and write that request, downloads the page when its href is set (while
// the document's AutoNavigate is on) and hands the downloaded text to the document, which
// parses it. Main thread only.
//
// Ownership: the location always owns its session (access type atPreConfig). Until it is given
// an external request it also owns a connection, registered with that session, and an HTTP
// request on that connection; both are freed with it. An external request (UseRequest) and
// that request's connection belong to whoever made them: the location never frees them, and
// whoever gave them must call ForgetComponent when either is destroyed first (the decoder does
// this through its free notifications). Letting an external request go, and destroying the
// location, take the location's loaded handler off that request, so a request that outlives
// the location never calls into it.
//
// Re-entrancy: a navigation runs from start to end inside Navigate (and so inside SetHref).
// Setting href or navigating while a navigation runs, or while the document is being loaded,
// parsed or changed, raises Exception before anything is changed or freed. A body loaded by
// an execution that someone else started ends in the loaded handler too and is loaded into
// the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "inet/HttpRequest.h"
#include "inet/InternetComponent.h"
#include "inet/InternetConnection.h"
#include "inet/InternetRequest.h"
#include "inet/InternetSession.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Streams.h"

namespace html {

class THTMLDocument;

// The status code of the document's own progress reports.
inline constexpr uint32_t DocumentProgressStatus = 2329;
static_assert(DocumentProgressStatus == inet::DownloadProgressStatus + 1);

class THTMLLocation : public rtl::TPersistent {
public:
  // Makes the location's own session, connection and request for document (which may be nil).
  explicit THTMLLocation(THTMLDocument* document);
  ~THTMLLocation() override;
  const char* ClassName() const override { return "THTMLLocation"; }

  // The referrer the last navigation sent; writing sets the referrer of the next navigation.
  [[nodiscard]] std::string GetReferrer() const { return lastReferrer_; }
  void SetReferrer(const std::string& value) { nextReferrer_ = value; }
  // The request's URL. Writing copies Filename into the request's FileToUpload, points the
  // request at the URL (exactly "http://" changes nothing), gives it its connection and
  // navigates when the document's AutoNavigate is on. A URL that cannot be split raises
  // EWinInetApiError, a scheme other than http or https EInvalidScheme.
  [[nodiscard]] std::string GetHref() const;
  void SetHref(const std::string& value);
  // The scheme's name. Writing looks the name up without regard to case ("http" names
  // isHTTP); an unknown name raises EInvalidScheme "%s is an unknown or invalid scheme." and
  // changes nothing, a scheme the request does not take raises the request's EInvalidScheme.
  [[nodiscard]] std::string GetProtocol() const;
  void SetProtocol(const std::string& value);
  // The server, with ":" and the port when the port is not the scheme's default. Writing
  // "server:port" sets both, the port only when it is a number; without ":" only the server.
  [[nodiscard]] std::string GetHost() const;
  void SetHost(const std::string& value);
  [[nodiscard]] std::string GetHostname() const;
  void SetHostname(const std::string& value);
  // The port in decimal; writing a text that is not a port number (0 to 65535) changes nothing.
  [[nodiscard]] std::string GetPort() const;
  void SetPort(const std::string& value);
  [[nodiscard]] std::string GetPathname() const;
  void SetPathname(const std::string& value);
  // search and hash are both the request's extra information.
  [[nodiscard]] std::string GetSearch() const;
  void SetSearch(const std::string& value);
  [[nodiscard]] std::string GetHash() const { return GetSearch(); }
  void SetHash(const std::string& value) { SetSearch(value); }
  // Kept only; every navigation clears PostBuffer at its end.
  [[nodiscard]] const std::string& GetPostBuffer() const { return postBuffer_; }
  void SetPostBuffer(const std::string& value) { postBuffer_ = value; }
  [[nodiscard]] const std::string& GetFilename() const { return filename_; }
  void SetFilename(const std::string& value) { filename_ = value; }
  // The request's handlers; without a request, empty (and writes are dropped).
  [[nodiscard]] const inet::TInternetOnProgressEvent& GetOnProgress() const;
  void SetOnProgress(inet::TInternetOnProgressEvent value);
  [[nodiscard]] const inet::TInternetOnRedirectEvent& GetOnRedirect() const;
  void SetOnRedirect(inet::TInternetOnRedirectEvent value);

  // Downloads the page the request points at and has the document load it: sets referrer and
  // method, opens the request and executes it into a fresh buffer; returns once the loaded
  // handler, and with it the parse, has finished. Failures pass on; PostBuffer is cleared
  // whatever happens.
  void Navigate();
  // The request's OnLoaded handler: the stream's whole content, one character per byte, goes
  // to the document (a "HTML Document downlaod complete." report, then LoadFromText with a
  // debug copy). The navigation's buffer is freed afterwards, also when the load raises.
  void RequestLoaded(rtl::TObject* sender, inet::HINTERNET handle, rtl::TStream* stream);

  // Loads through request from now on (nil: through a new request of the location's own).
  // The location's own request, and its own connection unless it is request's, are freed
  // first; request's OnLoaded becomes the location's loaded handler, replacing any handler it
  // had. Giving the request the location already holds frees nothing.
  void UseRequest(inet::TCustomInternetRequest* request);
  // Told that component (a request or connection given through UseRequest) is being
  // destroyed: the location drops its links to it. A dropped request is replaced by a new
  // one of the location's own unless replace is false (then the location has no request).
  void ForgetComponent(rtl::TComponent* component, bool replace);
  // Whether the location is running a navigation.
  [[nodiscard]] bool IsNavigating() const { return navigating_; }

  [[nodiscard]] inet::TCustomInternetSession* GetSession() const { return session_.get(); }
  [[nodiscard]] inet::TCustomInternetConnection* GetConnection() const { return connection_; }
  [[nodiscard]] inet::TCustomInternetRequest* GetRequest() const { return request_; }
  [[nodiscard]] THTMLDocument* GetDocument() const { return document_; }
  // The request as an HTTP request; nil when it is none or of another kind.
  [[nodiscard]] inet::TInternetHTTPRequest* GetHTTPRequest() const;
  // Whether the request (the connection) is still the one the location made itself.
  [[nodiscard]] bool OwnsRequest() const { return request_ != nullptr && request_ == ownRequest_; }
  [[nodiscard]] bool OwnsConnection() const { return connection_ != nullptr && connection_ == ownConnection_; }

private:
  // Makes a connection registered with the session and an HTTP request on it, and loads
  // through them.
  void MakeOwnRequest();
  void FreeOwnRequest() noexcept;
  void FreeOwnConnection() noexcept;
  // Takes the location's loaded handler off request when it still carries it.
  void ReleaseLoadedHandler(inet::TCustomInternetRequest* request) noexcept;
  // The loaded handler as the request keeps it; it names this location.
  [[nodiscard]] inet::TInternetOnLoadedEvent LoadedHandler();
  [[nodiscard]] bool CarriesLoadedHandler(const inet::TCustomInternetRequest& request) const;
  // The request of the parent document's location (the outer document of a frame), or nil.
  [[nodiscard]] inet::TCustomInternetRequest* ParentRequest() const;
  // Raises when a navigation or a load would run into one that is running.
  void CheckNotBusy(const char* operation) const;

  std::unique_ptr<inet::TInternetSession> session_;
  inet::TCustomInternetConnection* connection_ = nullptr;  // own (freed by session_) or external
  inet::TCustomInternetRequest* request_ = nullptr;        // own (ownRequest_) or external
  THTMLDocument* document_ = nullptr;                      // not owned
  std::unique_ptr<rtl::TMemoryStream> buffer_;             // the body of the running navigation
  std::string postBuffer_;
  std::string filename_;
  std::string nextReferrer_;
  std::string lastReferrer_;
  inet::TInternetHTTPRequest* ownRequest_ = nullptr;       // owned while it is request_
  inet::TInternetConnection* ownConnection_ = nullptr;     // owned through session_
  // The external request and connection as components: what their free notifications name.
  rtl::TComponent* requestLink_ = nullptr;
  rtl::TComponent* connectionLink_ = nullptr;
  bool navigating_ = false;
};

}  // namespace html
