/*
 * Gives a document its address, downloads the page through an internet request and hands the body
 * on for parsing. A location starts with its own session, connection and request; UseRequest swaps
 * in a given request and ForgetComponent drops one that is being destroyed. Navigate opens and
 * executes the request, whose loaded handler brings the body to RequestLoaded and from there to
 * the document's LoadFromText. request_ and connection_ name what is in use, while ownRequest_ and
 * ownConnection_ name what the location itself made. SetHref and Navigate refuse to start while a
 * load, parse or change is running.
 */
#include "html/Location.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "html/dom/Document.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

// The ids index kLocationRes, so their order must match the table's; the last one is its size.
enum TLocationRes : uint8_t { SDocumentDownloadComplete, SUnknownScheme, kLocationResCount };
inline constexpr rtl::TResourceTable<TLocationRes, kLocationResCount> kLocationRes{{
    "HTML Document downlaod complete.",
    "%s is an unknown or invalid scheme.",
}};
[[nodiscard]] std::string_view LoadResString(TLocationRes id) { return kLocationRes[id]; }

constexpr const char* kNoRequest = "The location has no request to load through";
constexpr int32_t kMaxPort = 65535;

// The loaded handler as a request keeps it: CarriesLoadedHandler recognises it by its type and
// the location it names.
struct TLoadedHandler {
  // Not owned. A given request can outlive the location, so the handler must be taken off before
  // the location goes.
  THTMLLocation* Location;
  void operator()(rtl::TObject* sender, inet::HINTERNET handle, rtl::TStream* stream) const {
    Location->RequestLoaded(sender, handle, stream);
  }
};

[[nodiscard]] bool TryPort(std::string_view text, uint32_t& port) {
  int32_t value = 0;
  // Accepts 0 to 65535; for "65536", "-1" or text that is no number, port keeps its old value.
  if (!rtl::TryStrToInt(text, value) || value < 0 || value > kMaxPort) return false;
  port = uint32_t(value);
  return true;
}

// The stream's whole content from its first byte, one character per byte.
[[nodiscard]] std::string StreamText(rtl::TStream& stream) {
  const int64_t size = stream.Size();
  std::string text;
  if (size <= 0) return text;
  text.resize(size_t(size));
  stream.SetPosition(0);
  size_t done = 0;
  while (done < text.size()) {
    // Read takes a 32-bit count, so a larger stream is read in several pieces.
    const int32_t chunk = int32_t(std::min<size_t>(text.size() - done, size_t(INT32_MAX)));
    const int32_t got = stream.Read(text.data() + done, chunk);
    if (got <= 0) break;
    done += size_t(got);
  }
  // A stream that ends before its stated size gives only the bytes actually read.
  text.resize(done);
  return text;
}

// Runs a clean-up step when the scope ends, whether or not an exception passes.
template <class F>
class TFinally {
public:
  explicit TFinally(F f) : f_(std::move(f)) {}
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;
  // Destructors are noexcept, so a step that throws would end the program.
  ~TFinally() { f_(); }

private:
  F f_;
};

// The getters return references, so with no request they need an empty handler that outlives the
// call.
const inet::TInternetOnProgressEvent kNoProgressHandler;
const inet::TInternetOnRedirectEvent kNoRedirectHandler;

}  // namespace

THTMLLocation::THTMLLocation(THTMLDocument* document) {
  session_ = std::make_unique<inet::TInternetSession>(nullptr);
  session_->SetAccessType(inet::atPreConfig);
  MakeOwnRequest();
  document_ = document;
}

THTMLLocation::~THTMLLocation() {
  // Only a given request needs this; the location's own is deleted just below, handler and all.
  if (request_ != nullptr && !OwnsRequest()) ReleaseLoadedHandler(request_);
  request_ = nullptr;
  // Goes before the session, because the request works over a connection that the session frees.
  FreeOwnRequest();
  buffer_.reset();
  try {
    session_->Close();
  } catch (...) {
    // The session counts as closed either way; a destructor reports nothing.
  }
  // Frees the connections registered with the session, the location's own among them.
  session_.reset();
  ownConnection_ = nullptr;
  connection_ = nullptr;
}

void THTMLLocation::MakeOwnRequest() {
  // The connection is reused if it still exists, as when a given request ran over it and was then
  // taken away.
  if (ownConnection_ == nullptr) {
    auto connection = std::make_unique<inet::TInternetConnection>(nullptr);
    connection->SetSession(session_.get());
    // Registered with the session from here on, which frees it.
    ownConnection_ = connection.release();
  }
  auto request = std::make_unique<inet::TInternetHTTPRequest>(nullptr);
  request->SetConnection(ownConnection_);
  request->SetOption(inet::opKeepConnection, true);
  request->SetOnLoaded(LoadedHandler());
  // Until this point the unique_ptr frees the request if one of the setters throws.
  ownRequest_ = request.release();
  request_ = ownRequest_;
  connection_ = ownConnection_;
  // The links name only components that others own, so with the location's own pair there is
  // nothing to watch.
  requestLink_ = nullptr;
  connectionLink_ = nullptr;
}

void THTMLLocation::FreeOwnRequest() noexcept {
  inet::TInternetHTTPRequest* request = ownRequest_;
  ownRequest_ = nullptr;
  // Both pointers are cleared before the delete, so nothing can reach the request through the
  // location while it is being destroyed.
  if (request_ == request) request_ = nullptr;
  delete request;
}

void THTMLLocation::FreeOwnConnection() noexcept {
  inet::TInternetConnection* connection = ownConnection_;
  ownConnection_ = nullptr;
  if (connection_ == connection) connection_ = nullptr;
  // Leaves the session's list of connections while it is destroyed.
  delete connection;
}

inet::TInternetOnLoadedEvent THTMLLocation::LoadedHandler() { return TLoadedHandler{this}; }

bool THTMLLocation::CarriesLoadedHandler(const inet::TCustomInternetRequest& request) const {
  // target gives null for an empty handler or one of another type. Comparing the location as well
  // keeps a handler set by another location in place.
  const auto* handler = request.GetOnLoaded().target<TLoadedHandler>();
  return handler != nullptr && handler->Location == this;
}

void THTMLLocation::ReleaseLoadedHandler(inet::TCustomInternetRequest* request) noexcept {
  if (request == nullptr || !CarriesLoadedHandler(*request)) return;
  try {
    request->SetOnLoaded(nullptr);
  } catch (...) {
    // Emptying a handler does not fail; nothing to report from clean-up.
  }
}

inet::TInternetHTTPRequest* THTMLLocation::GetHTTPRequest() const {
  // Null for a request of another kind; callers then skip the HTTP-only settings.
  return dynamic_cast<inet::TInternetHTTPRequest*>(request_);
}

inet::TCustomInternetRequest* THTMLLocation::ParentRequest() const {
  if (document_ == nullptr) return nullptr;
  THTMLDOMNode* parent = document_->GetParentNode();
  THTMLDocument* parentDocument = parent ? parent->GetOwnerDocument() : nullptr;
  // A document without a parent node, or whose parent node belongs to the document itself, has no
  // outer page.
  if (parentDocument == nullptr || parentDocument == document_) return nullptr;
  THTMLLocation* location = parentDocument->GetLocation();
  return location ? location->GetRequest() : nullptr;
}

void THTMLLocation::CheckNotBusy(const char* operation) const {
  // navigating_ covers the download, before the document itself has begun to load or parse.
  if (navigating_ || (document_ != nullptr && document_->IsBusy()))
    throw rtl::Exception(
        rtl::Format("%s refused: the document is already being loaded, parsed or changed", operation));
}

std::string THTMLLocation::GetHref() const { return request_ ? request_->GetURL() : std::string(); }

void THTMLLocation::SetHref(const std::string& value) {
  CheckNotBusy("Setting href");
  if (request_ == nullptr) throw rtl::Exception(kNoRequest);
  request_->FileToUpload = filename_;
  request_->SetURL(value);
  // A frame's page on the outer page's server shares the outer page's connection.
  inet::TCustomInternetRequest* parent = ParentRequest();
  if (parent != nullptr && parent->GetConnection() != nullptr &&
      rtl::SameText(parent->GetServer(), request_->GetServer()))
    request_->SetConnection(parent->GetConnection());
  else if (connection_ != nullptr)
    request_->SetConnection(connection_);
  // With auto-navigation the setter runs the whole navigation, and its exceptions reach the caller
  // after the request already has the new URL.
  if (document_ != nullptr && document_->GetAutoNavigate()) Navigate();
}

std::string THTMLLocation::GetProtocol() const {
  if (request_ == nullptr) return std::string();
  const inet::TInternetSchemes scheme = request_->GetScheme();
  // A scheme value outside the table is shown under the name for isUnknown, so the index stays in
  // range.
  return std::string(inet::SchemeNames[scheme < inet::kInternetSchemesCount ? scheme : inet::isUnknown]);
}

void THTMLLocation::SetProtocol(const std::string& value) {
  int found = -1;
  // A name two schemes share selects the later one ("http": isHTTP, not isDefault).
  for (int i = 0; i < int(inet::kInternetSchemesCount); ++i)
    if (rtl::SameText(inet::SchemeNames[i], value)) found = i;
  // An unknown name throws even when there is no request to set.
  if (found < 0) throw inet::EInvalidScheme(rtl::Format(LoadResString(SUnknownScheme), value));
  if (request_ != nullptr) request_->SetScheme(inet::TInternetSchemes(found));
}

std::string THTMLLocation::GetHost() const {
  if (request_ == nullptr) return std::string();
  std::string host = request_->GetServer();
  const inet::TInternetSchemes scheme = request_->GetScheme();
  const uint32_t port = request_->GetPort();
  const uint32_t defaultPort = scheme < inet::kInternetSchemesCount ? inet::DefaultPorts[scheme] : 0;
  // The port appears only when it differs from the scheme's default: where that is 80, port 8080
  // gives "host:8080" and port 80 gives "host".
  if (port != defaultPort) host.append(":").append(rtl::IntToStr(port));
  return host;
}

void THTMLLocation::SetHost(const std::string& value) {
  if (request_ == nullptr) return;
  const size_t colon = value.find(':');
  // Without a colon only the server is set here.
  if (colon == std::string::npos) {
    request_->SetServer(value);
    return;
  }
  request_->SetServer(value.substr(0, colon));
  uint32_t port = 0;
  // "example.com:8080" sets both parts; "example.com:abc" sets the server and passes no port on.
  if (TryPort(std::string_view(value).substr(colon + 1), port)) request_->SetPort(port);
}

std::string THTMLLocation::GetHostname() const { return request_ ? request_->GetServer() : std::string(); }

void THTMLLocation::SetHostname(const std::string& value) {
  if (request_ != nullptr) request_->SetServer(value);
}

std::string THTMLLocation::GetPort() const { return request_ ? rtl::IntToStr(request_->GetPort()) : std::string(); }

void THTMLLocation::SetPort(const std::string& value) {
  uint32_t port = 0;
  // Text that is not a valid port is ignored without an error.
  if (request_ != nullptr && TryPort(value, port)) request_->SetPort(port);
}

std::string THTMLLocation::GetPathname() const { return request_ ? request_->GetObjectName() : std::string(); }

void THTMLLocation::SetPathname(const std::string& value) {
  if (request_ != nullptr) request_->SetObjectName(value);
}

std::string THTMLLocation::GetSearch() const { return request_ ? request_->GetExtraInfo() : std::string(); }

void THTMLLocation::SetSearch(const std::string& value) {
  if (request_ != nullptr) request_->SetExtraInfo(value);
}

const inet::TInternetOnProgressEvent& THTMLLocation::GetOnProgress() const {
  return request_ ? request_->GetOnProgress() : kNoProgressHandler;
}

void THTMLLocation::SetOnProgress(inet::TInternetOnProgressEvent value) {
  if (request_ != nullptr) request_->SetOnProgress(std::move(value));
}

const inet::TInternetOnRedirectEvent& THTMLLocation::GetOnRedirect() const {
  return request_ ? request_->GetOnRedirect() : kNoRedirectHandler;
}

void THTMLLocation::SetOnRedirect(inet::TInternetOnRedirectEvent value) {
  if (request_ != nullptr) request_->SetOnRedirect(std::move(value));
}

void THTMLLocation::Navigate() {
  CheckNotBusy("Navigate");
  if (request_ == nullptr) throw rtl::Exception(kNoRequest);
  navigating_ = true;
  // Runs also when Open or Execute throws; otherwise navigating_ would stay set and every later
  // navigation would be refused. The post buffer serves one navigation only.
  TFinally done([this] {
    navigating_ = false;
    postBuffer_.clear();
  });

  inet::TInternetHTTPRequest* http = GetHTTPRequest();
  inet::TCustomInternetRequest* parent = ParentRequest();
  // A frame loads over the outer page's connection when there is one; connection_ is the fallback.
  if (parent != nullptr && parent->GetConnection() != nullptr) {
    if (http != nullptr) http->SetOption(inet::opKeepConnection, true);
    request_->SetConnection(parent->GetConnection());
  } else if (connection_ != nullptr) {
    request_->SetConnection(connection_);
  }
  if (http != nullptr) {
    http->SetReferrer(nextReferrer_);
    // The next referrer serves a single navigation and is then kept as the last one. The clear is
    // needed because a moved-from string has no defined content.
    lastReferrer_ = std::move(nextReferrer_);
    nextReferrer_.clear();
    // Chosen anew each time from whether post data is present, so a POST does not carry over to a
    // later plain navigation.
    http->SetMethod(http->GetPostData() != nullptr ? inet::hmPOST : inet::hmGET);
  }
  request_->Open();
  // A fresh stream for each navigation. It must live until the loaded handler has read it, so
  // RequestLoaded frees it.
  buffer_ = std::make_unique<rtl::TMemoryStream>();
  request_->Execute(buffer_.get());
}

void THTMLLocation::RequestLoaded(rtl::TObject*, inet::HINTERNET, rtl::TStream* stream) {
  // A body of an execution someone else started while a navigation runs goes to the document
  // too, but the running navigation's buffer stays with it.
  const bool ownsBuffer = !navigating_ || stream == buffer_.get();
  // Frees the buffer even when the parse below throws.
  TFinally done([this, ownsBuffer] {
    if (ownsBuffer) buffer_.reset();
  });
  // The body is copied out before the document sees it. Without a stream the text is empty, and
  // the document is still loaded with it.
  std::string text = stream ? StreamText(*stream) : std::string();
  if (document_ != nullptr) {
    document_->DoProgress(std::string(LoadResString(SDocumentDownloadComplete)), 100, 100);
    // The second argument asks for the debug copy of the source, which is written when the text is
    // parsed.
    document_->LoadFromText(text, true);
  }
}

void THTMLLocation::UseRequest(inet::TCustomInternetRequest* request) {
  // Only a running navigation refuses the change; a document that is merely parsing does not.
  if (navigating_) CheckNotBusy("Changing the request");
  if (request == nullptr) {
    if (OwnsRequest()) {
      // The own request is already in use, so it stays, and its loaded handler is set again in
      // case it was replaced.
      request_->SetOnLoaded(LoadedHandler());
      return;
    }
    // The request being given back may live on with its owner and must no longer call this
    // location.
    ReleaseLoadedHandler(request_);
    request_ = nullptr;
    MakeOwnRequest();
    return;
  }
  // Setting the same request again skips this step, as its handler is set anew at the end.
  if (request_ != nullptr && request_ != request && !OwnsRequest()) ReleaseLoadedHandler(request_);
  if (ownRequest_ != nullptr && ownRequest_ != request) FreeOwnRequest();
  inet::TCustomInternetConnection* connection = request->GetConnection();
  // Follows the own request, which uses this connection. It is kept when the given request itself
  // runs over it.
  if (ownConnection_ != nullptr && ownConnection_ != connection) FreeOwnConnection();
  // Assigned only after the clean-up above, which may null connection_ and request_.
  connection_ = connection;
  request_ = request;
  requestLink_ = OwnsRequest() ? nullptr : request;
  // A connection that is missing or the location's own needs no watching.
  connectionLink_ = connection == nullptr || OwnsConnection() ? nullptr : connection;
  request->SetOnLoaded(LoadedHandler());
}

void THTMLLocation::ForgetComponent(rtl::TComponent* component, bool replace) {
  if (component == nullptr) return;
  // The component may be half destroyed, so it is only compared by address and never called.
  // Losing just the connection leaves the request in use, and SetHref then has no connection_ to
  // put back on it.
  if (component == connectionLink_) {
    connectionLink_ = nullptr;
    connection_ = nullptr;
  }
  if (component == requestLink_) {
    requestLink_ = nullptr;
    request_ = nullptr;
    // Without a replacement request_ stays null, which the getters answer with empty values and
    // Navigate with an exception.
    if (replace) MakeOwnRequest();
  }
}

// What the location gives the document.

void THTMLDocument::MakeLocation() { location_.reset(new THTMLLocation(this)); }

// Defined here because delete needs the complete THTMLLocation type to run its destructor.
void THTMLDocument::TLocationDeleter::operator()(THTMLLocation* location) const noexcept { delete location; }

THTMLLocation* THTMLDocument::GetLocation() const { return location_.get(); }

std::string THTMLDocument::GetURL() const {
  // This bare prefix marks a document without a request; DebugCopyName tests for exactly this
  // text.
  if (location_ == nullptr || location_->GetRequest() == nullptr) return "http://";
  return location_->GetHref();
}

void THTMLDocument::DoProgress(const std::string& text, int64_t progress, int64_t maximum) {
  inet::TCustomInternetRequest* request = location_ ? location_->GetRequest() : nullptr;
  if (request == nullptr || !request->GetOnProgress()) return;
  // A copy: the handler may replace itself while it runs.
  const inet::TInternetOnProgressEvent handler = request->GetOnProgress();
  // The handler takes 32-bit counts: -5 becomes 0, and 5000000000 becomes 4294967295.
  auto clamp = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, UINT32_MAX)); };
  handler(this, request->GetHandle(), clamp(progress), clamp(maximum), DocumentProgressStatus, text, 0, 0, 0,
          std::string());
}

const inet::TInternetOnProgressEvent& THTMLDocument::GetOnProgress() const {
  return location_ ? location_->GetOnProgress() : kNoProgressHandler;
}

void THTMLDocument::SetOnProgress(inet::TInternetOnProgressEvent value) {
  if (location_) location_->SetOnProgress(std::move(value));
}

const inet::TInternetOnRedirectEvent& THTMLDocument::GetOnRedirect() const {
  return location_ ? location_->GetOnRedirect() : kNoRedirectHandler;
}

void THTMLDocument::SetOnRedirect(inet::TInternetOnRedirectEvent value) {
  if (location_) location_->SetOnRedirect(std::move(value));
}

void THTMLDocument::SetCookieHandling(inet::THTTPCookieHandlingTypes value) {
  // Kept in the document even when the current request is not an HTTP one and cannot take the
  // setting.
  cookieHandling_ = value;
  if (inet::TInternetHTTPRequest* http = location_ ? location_->GetHTTPRequest() : nullptr)
    http->SetopCookieHandling(value);
}

}  // namespace html
