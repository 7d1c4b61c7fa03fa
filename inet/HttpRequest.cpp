#include "inet/HttpRequest.h"

#include <algorithm>
#include <vector>

#include "inet/CookieStore.h"
#include "inet/InternetSession.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"

namespace inet {
namespace {

enum THttpRequestRes : uint8_t { SConnectionNotSet, SInvalidScheme, SRequestBusy, kHttpRequestResCount };
inline constexpr rtl::TResourceTable<THttpRequestRes, kHttpRequestResCount> kHttpRequestRes{{
    "Internet Connection Property is not set",
    "Requested Scheme is invalid in this context.Valid schemes are [%s]",
    "The request is busy with a transfer; it cannot be opened or executed again until it ends",
}};
[[nodiscard]] std::string_view LoadResString(THttpRequestRes id) { return kHttpRequestRes[id]; }

constexpr std::string_view kDownloadingContent = "Downloading content";
constexpr std::string_view kValidSchemes = "http: , https:";

// The progress maximum of a body whose length nobody announced.
constexpr uint32_t kUnknownBodyLength = 48160;
constexpr DWORD kReadChunkSize = 4096;
constexpr uint32_t kSendRetryLimit = 200;
constexpr uint32_t kAvailabilityRetryLimit = 2000;
constexpr uint32_t kRetrySleepMs = 100;

constexpr std::string_view kDefaultAcceptTypes[] = {
    "image/gif",
    "image/x-xbitmap",
    "image/jpeg",
    "image/pjpeg",
    "application/x-shockwave-flash",
    "application/vnd.ms-powerpoint",
    "application/vnd.ms-excel",
    "application/msword",
    "*/*",
};

// The folder form of a user name: characters that mean something in a URL become "_".
constexpr std::string_view kUserFolderReplaced = " ?%#:/\\=+,.;$~*@`";

}  // namespace

std::string SanitizeUserFolder(std::string_view User) {
  std::string folder(User);
  for (char& c : folder)
    if (kUserFolderReplaced.find(c) != std::string_view::npos) c = '_';
  return folder;
}

TInternetHTTPRequest::TInternetHTTPRequest(rtl::TComponent* AOwner)
    : TCustomInternetRequest(AOwner),
      FAcceptTypes(std::make_unique<rtl::TStringList>()),
      FRawRequestHeaders(std::make_unique<rtl::TStringList>()),
      FEchoHeaders(std::make_unique<rtl::TStringList>()),
      FRawResponseHeaders(std::make_unique<rtl::TStringList>()),
      FCookies(std::make_unique<rtl::TStringList>()) {
  RegisterInternetHTTPRequest();
  FStreamedScheme = isHTTP;
  FVersionMajor = 1;
  FVersionMinor = 1;
  for (std::string_view type : kDefaultAcceptTypes) FAcceptTypes->Add(std::string(type));
  SetMethod(hmGET);
}

TInternetHTTPRequest::~TInternetHTTPRequest() {
  Destroying();
  if (GetHandle() != nullptr) {
    (void)INETApi().CloseHandle(GetHandle());
    SetHandle(nullptr);
  }
}

HINTERNET TInternetHTTPRequest::GetConnectionHandle() const {
  return FConnection == nullptr ? nullptr : FConnection->GetHandle();
}

TInternetHttpMethods TInternetHTTPRequest::GetMethod() const { return FMethod; }
void TInternetHTTPRequest::SetMethod(TInternetHttpMethods Value) { FMethod = Value; }

void TInternetHTTPRequest::GetVersion(uint32_t& Major, uint32_t& Minor) const {
  Major = FVersionMajor;
  Minor = FVersionMinor;
}

void TInternetHTTPRequest::SetVersion(uint32_t Major, uint32_t Minor) {
  FVersionMajor = Major;
  FVersionMinor = Minor;
}

std::string TInternetHTTPRequest::GetReferrer() const { return FReferrer; }
void TInternetHTTPRequest::SetReferrer(const std::string& Value) { FReferrer = Value; }
rtl::TStrings* TInternetHTTPRequest::GetAcceptTypes() const { return FAcceptTypes.get(); }

void TInternetHTTPRequest::SetAcceptTypes(const rtl::TStrings* Value) {
  if (Value != FAcceptTypes.get()) FAcceptTypes->Assign(Value);
}

uintptr_t TInternetHTTPRequest::GetContext() { return HandleInfo()->Context; }
void TInternetHTTPRequest::SetContext(uintptr_t Value) { HandleInfo()->Context = Value; }
std::string TInternetHTTPRequest::GetSpareText() const { return FSpareText; }
void TInternetHTTPRequest::SetSpareText(const std::string& Value) { FSpareText = Value; }
void TInternetHTTPRequest::SetTargetStream(rtl::TStream* Stream) { FTargetStream = Stream; }

void TInternetHTTPRequest::SetPostData(std::unique_ptr<char[]> Data, uint32_t Size) {
  FPostData = std::move(Data);
  FPostDataSize = FPostData == nullptr ? 0 : Size;
}

void TInternetHTTPRequest::SetConnection(TCustomInternetConnection* Value) {
  TCustomInternetRequest::SetConnection(Value);
  if (Value == nullptr) return;
  Value->SetService(ictHTTP);
  if (Value->GetScheme() != isHTTP && Value->GetScheme() != isHTTPS) SetScheme(isHTTP);
}

void TInternetHTTPRequest::SetScheme(TInternetSchemes Value) {
  if (InState(rtl::csLoading)) {
    FStreamedScheme = Value;
    if (FConnection != nullptr && (Value == isHTTP || Value == isHTTPS)) FConnection->SetScheme(Value);
    return;
  }
  if (FConnection == nullptr) return;
  if (Value != isHTTP && Value != isHTTPS)
    throw EInvalidScheme(rtl::Format(LoadResString(SInvalidScheme), kValidSchemes));
  FConnection->SetScheme(Value);
}

uint32_t TInternetHTTPRequest::GetOpenFlags() {
  const THTTPCookieHandlingTypes policy = GetopCookieHandling();
  if (policy == chNative || policy == chNone)
    FOpenFlags |= wininet::INTERNET_FLAG_NO_COOKIES;
  else
    FOpenFlags &= ~wininet::INTERNET_FLAG_NO_COOKIES;
  return FOpenFlags;
}

void TInternetHTTPRequest::Open() {
  if (FExecuting) throw rtl::Exception(std::string(LoadResString(SRequestBusy)));
  if (FConnection == nullptr) throw rtl::Exception(std::string(LoadResString(SConnectionNotSet)));
  if (!FConnection->GetConnected()) FConnection->Connect();
  // A redirect may have moved the connection to another server, port or credentials while
  // its handle stayed with the first ones: the request goes where its URL points.
  else if (FConnection->NeedsReconnect()) FConnection->Reconnect();
  const std::string version = rtl::Format("HTTP/%u.%u", FVersionMajor, FVersionMinor);
  const std::string verb(kInternetHttpVerbs[FMethod <= hmCONNECT ? FMethod : hmGET]);
  const std::string objectName = FObjectName + FExtraInfo;
  // An https URL goes over TLS whatever opSecure says; the option bit itself stays as set.
  uint32_t flags = GetOpenFlags();
  if (GetScheme() == isHTTPS) flags |= wininet::INTERNET_FLAG_SECURE;
  const HINTERNET handle = INETApi().HttpOpenRequest(GetConnectionHandle(), verb, objectName, version, FReferrer,
                                                     FAcceptTypes.get(), flags, WindowHandle());
  if (handle == nullptr) RaiseWinInetError();
  const HINTERNET previous = GetHandle();
  SetHandle(handle);
  if (previous != nullptr) (void)INETApi().CloseHandle(previous);
  ApplyStoredHeaders();
}

void TInternetHTTPRequest::Close() {
  const HINTERNET handle = GetHandle();
  SetHandle(nullptr);
  (void)INETApi().CloseHandle(handle);
}

void TInternetHTTPRequest::ReportDownloadProgress(uint64_t Total, uint32_t Maximum) {
  const uint32_t progress = uint32_t(std::min<uint64_t>(Total, Maximum));
  DoProgress(GetHandle(), progress, Maximum, DownloadProgressStatus, std::string(kDownloadingContent), 0, 0, 0,
             std::string());
}

void TInternetHTTPRequest::ApplyNativeCookies() {
  // Outside the native mode no cookies of the store are sent, but a Cookie header it stored
  // for an earlier transfer is still taken back below.
  std::string cookies;
  if (GetopCookieHandling() == chNative) FConnection->GetCookies(GetURL(), cookies);
  if (!cookies.empty()) {
    SetRequestHeader(hdqCookie, cookies);
    FNativeCookie = cookies;
  } else if (!FNativeCookie.empty() && FStoredHeaders[hdqCookie] == FNativeCookie) {
    // The cookies of the server this request talked to before must not go to this one.
    FStoredHeaders[hdqCookie].clear();
    (void)AddHeaderByCode(wininet::HTTP_QUERY_COOKIE, std::string());
    FNativeCookie.clear();
  }
}

void TInternetHTTPRequest::Execute(rtl::TStream* Stream) {
  // A handler that processes messages may start another transfer; on this request it would
  // pull the handle and the stream from under the running one.
  if (FExecuting) throw rtl::Exception(std::string(LoadResString(SRequestBusy)));
  FExecuting = true;
  // The stream is the caller's: the request lets go of it when Execute ends, however it ends.
  struct TExecutingGuard {
    TInternetHTTPRequest& Request;
    ~TExecutingGuard() {
      Request.FExecuting = false;
      Request.FTargetStream = nullptr;
    }
  } guard{*this};

  Stream->SetSize(0);
  Stream->SetPosition(0);
  SetTargetStream(Stream);
  uint64_t total = 0;
  uint32_t retries = 0;

  ApplyNativeCookies();

  uint32_t maximum = FExpectedLength;

  void* body = nullptr;
  DWORD bodyLength = 0;
  if (FPostData != nullptr) {
    (void)AddHeaderByCode(wininet::HTTP_QUERY_CONTENT_TYPE, std::string());
    // Without a PostEnctype the body goes without a Content-Type.
    if (!PostEnctype.empty() && !AddHeaderByCode(wininet::HTTP_QUERY_CONTENT_TYPE, PostEnctype))
      RaiseWinInetError();
    body = FPostData.get();
    bodyLength = FPostDataSize;
  }

  const bool asynchronous =
      FConnection != nullptr && FConnection->GetSession() != nullptr && FConnection->GetSession()->GetAsynchronous();
  for (;;) {
    const bool sent =
        asynchronous ? INETApi().HttpSendRequestEx(GetHandle(), nullptr, nullptr, wininet::HSR_ASYNC, WindowHandle())
                     : INETApi().HttpSendRequest(GetHandle(), nullptr, 0, body, bodyLength);
    if (sent) break;
    if (rtl::GetLastError() != wininet::ERROR_IO_PENDING) RaiseWinInetError();
    ++retries;
    rtl::Sleep(kRetrySleepMs);
    if (retries >= kSendRetryLimit) RaiseWinInetError();
    // A pending asynchronous send completes through status reports: it is made once.
    if (asynchronous) break;
  }

  if (GetopCookieHandling() == chNative) FConnection->StoreCookies(GetURL(), *GethdrCookies());

  DWORD available = 0;
  DWORD lastRead = 1;
  while (lastRead > 0) {
    if (available == 0) {
      while (!INETApi().QueryDataAvailable(GetHandle(), available, 0, 0) &&
             rtl::GetLastError() == wininet::ERROR_IO_PENDING && retries < kAvailabilityRetryLimit) {
        ++retries;
        rtl::Sleep(kRetrySleepMs);
      }
      if (!INETApi().QueryDataAvailable(GetHandle(), available, 0, 0) &&
          rtl::GetLastError() != wininet::ERROR_IO_PENDING)
        RaiseWinInetError();
    }
    lastRead = 0;
    if (available > 0) {
      if (maximum == 0) {
        maximum = GethdrContentLength();
        if (maximum == 0) maximum = kUnknownBodyLength;
        ReportDownloadProgress(total, maximum);
      }
      const DWORD chunk = std::min(available, kReadChunkSize);
      available = 0;
      std::vector<char> buffer(chunk);
      if (!INETApi().ReadFile(GetHandle(), buffer.data(), chunk, lastRead)) RaiseWinInetError();
      total += lastRead;
      FTargetStream->Write(buffer.data(), int32_t(lastRead));
      ReportDownloadProgress(total, maximum);
    }
  }

  FPostData.reset();
  FPostDataSize = 0;
  total = maximum;
  ReportDownloadProgress(total, maximum);
  // A cookie file that could not be read or written is reported once the body is in whole.
  if (FConnection != nullptr && FConnection->Cookies() != nullptr) {
    const std::string failure = FConnection->Cookies()->TakeFileError();
    if (!failure.empty()) DoStatus(GetHandle(), CookieFileErrorStatus, failure);
  }
  if (GetOnLoaded()) GetOnLoaded()(this, GetHandle(), FTargetStream);
}

void TInternetHTTPRequest::DoResponse(HINTERNET hInet, DWORD_PTR Context, uint32_t Info) {
  FExpectedLength = GethdrContentLength();
  if (FExpectedLength == 0) FExpectedLength = kUnknownBodyLength;
  TCustomInternetRequest::DoResponse(hInet, Context, Info);
}

void TInternetHTTPRequest::DoRedirect(HINTERNET hInet, DWORD_PTR, void* Info) {
  if (FConnection == nullptr) return;
  TCustomInternetConnection* connection = FConnection;
  // The cookies a redirect response sets (a login's session) belong to the server that sent
  // it: they are stored before the URL, and with it the connection's server, moves on, and a
  // hop to the same server carries them.
  if (GetopCookieHandling() == chNative) connection->StoreCookies(GetURL(), *GethdrCookies());
  connection->SetRedirecting(true);
  try {
    const std::string oldURL = GetURL();
    const std::string newURL = Info == nullptr ? std::string() : std::string(static_cast<const char*>(Info));
    SetURL(newURL);
    ApplyNativeCookies();
    bool cancel = false;
    if (GetOnRedirect()) GetOnRedirect()(this, hInet, oldURL, newURL, cancel);
    if (cancel) {
      Close();
      rtl::Abort();
    }
  } catch (...) {
    connection->SetRedirecting(false);
    throw;
  }
  connection->SetRedirecting(false);
}

std::string TInternetHTTPRequest::GetUserURL() {
  std::string user;
  if (FConnection != nullptr && FConnection->GetSession() != nullptr)
    user = FConnection->GetSession()->GetCurrentUser();
  TURL_Components parts;
  const TInternetSchemes scheme = GetScheme();
  parts.SchemeName = std::string(SchemeNames[scheme < kInternetSchemesCount ? scheme : isUnknown]);
  parts.Scheme = scheme;
  parts.HostName = GetServer();
  parts.Port = uint16_t(GetPort());
  parts.UserName = GetUserName();
  parts.Password = GetPassword();
  parts.UrlPath = user.empty() ? FObjectName : "/" + SanitizeUserFolder(user) + FObjectName;
  parts.ExtraInfo = FExtraInfo;
  std::string url;
  if (!TINETApi_Intf::CreateUrl(parts, ufEscape | ufUserName, url)) RaiseWinInetError();
  return url;
}

}  // namespace inet
