// TInternetHTTPRequest: the concrete request. It opens a WinInet HTTP request handle on its
// connection with a verb, object name, version text, referrer, accept types and open flags,
// sends the request with its stored headers (and, under chNative, the Cookie header of the
// connection's cookie store), reads the response body in chunks of at most 4096 bytes into the
// caller's stream while reporting progress (status 2328, "Downloading content"), follows
// WinInet's redirect reports through OnRedirect, whose handler may cancel, and raises OnLoaded
// with the filled stream.
//
// Open needs a connection and connects it on demand, or reconnects it when a redirect has moved
// it to another server, port or credentials than its handle serves; an https URL is opened
// with INTERNET_FLAG_SECURE whether or not opSecure is set. A failing HttpOpenRequest raises and
// leaves the request as it was. Opening a request that is already open replaces its handle:
// the earlier handle is closed once the new one is in. Execute needs an open request. While an
// Execute runs, a second Open or Execute of the same request (from a handler that processes
// messages) is refused with an exception; Close stays allowed. Under chNative the Set-Cookie
// lines of a redirect response are stored before the redirect is followed, and a cookie file
// that could not be read or written is reported after the body through OnProgress with
// CookieFileErrorStatus (CookieStore.h); it never fails the transfer. A
// cancelled redirect closes the request; the send then fails and Execute raises. An exception
// leaving Execute leaves PostData set and OnLoaded unraised. TargetStream is the caller's
// stream only while Execute runs; it reads nullptr afterwards, however Execute ended. A body
// posted with an empty PostEnctype goes without a Content-Type. Destroying an open request
// closes its handle.
//
// Headers are named by WinInet query codes (HttpHeaders.h):
// - AddHeaderByCode adds (or, for an empty value, removes) one header on the open request and
//   returns WinInet's answer; a code outside HTTPHeaderNames raises before WinInet is called.
// - StoreRequestHeader remembers a value in one of the request's stored values and, on an open
//   request, replaces the header; a header WinInet refuses as missing keeps the old value. An
//   empty value on an open request removes the header and empties the stored value.
// - A value holding CR or LF would add a header line of its own: AddHeaderByCode and
//   StoreRequestHeader (and so every request-header property) refuse it with an exception
//   before anything changes.
// - QueryRequestHeader / QueryResponseHeader give every occurrence of a header, each followed
//   by CR LF ("" when absent); on a closed request the stored value, or "[not connected]".
// - QueryResponseNumber gives a header as a number; 0 when absent or closed.
// WinInet failures other than a missing header raise through RaiseWinInetError.
//
// Properties: 17 option properties (op...) that set the bits of the next Open and the cookie
// policy, 25 request-header properties (hdq...) kept across Open, and 49 read-only
// response-header properties (hdr...), each named by the enumerations below and published
// under those names. Credentials in hdqAuthorization and hdqProxyAuthorization are never
// written into a form description.
//
// Under chNative the Cookie value comes from the connection's cookie store at every Execute;
// when the store has none, a value it gave before is removed rather than sent to another
// server. A Cookie value set by the caller stays.
//
// With an asynchronous session the layer completes the send on the calling thread, so Execute
// reads the body there as well.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "inet/InternetConnection.h"
#include "inet/InternetRequest.h"
#include "platform/rtl/StringList.h"

namespace inet {

// The Boolean option properties, in published order (opCookieHandling, which belongs to the
// connection, is published between opNoCacheWrite and opDisableCookieDialogbox).
enum THTTPRequestOption : uint8_t {
  opCacheIfNetFail,
  opHyperlink,
  opIgnoreCertCNInvalid,
  opIgnoreCertDateInvalid,
  opIgnoreRedirectToHTTP,
  opIgnoreRedirectToHTTPS,
  opKeepConnection,
  opNeedFile,
  opNoAutoAuth,
  opNoAutoRedirect,
  opNoCacheWrite,
  opDisableCookieDialogbox,
  opForceProxyToReload,
  opForceReload,
  opResynchronize,
  opSecure,
  kHTTPRequestOptionCount
};

struct THTTPRequestOptionInfo {
  std::string_view Name;
  uint32_t Bit;
};
extern const std::array<THTTPRequestOptionInfo, kHTTPRequestOptionCount> kHTTPRequestOptions;

// The request-header properties, in published order.
enum THTTPRequestHeader : uint8_t {
  hdqAcceptTypes,
  hdqAcceptCharSet,
  hdqAcceptEncoding,
  hdqAcceptLanguage,
  hdqAcceptRanges,
  hdqAuthorization,
  hdqExpect,
  hdqIfMatch,
  hdqIfModifiedSince,
  hdqIfNoneMatch,
  hdqIfRange,
  hdqIfUnmodifiedSince,
  hdqMaxForwards,
  hdqPragma,
  hdqProxyAuthorization,
  hdqProxyConnection,
  hdqRange,
  hdqRawHeaders,
  hdqRequestMethod,
  hdqRetryAfter,
  hdqCookie,
  hdqTransferEncoding,
  hdqUnlessModifiedSince,
  hdqUserAgent,
  hdqVia,
  kHTTPRequestHeaderCount
};

// The response-header properties, in published order.
enum THTTPResponseHeader : uint8_t {
  hdrAge, hdrAllow, hdrCacheControl, hdrConnection, hdrContentBase, hdrContentDesc, hdrContentDisp,
  hdrContentEncoding, hdrContentID, hdrContentLang, hdrContentLength, hdrContentLocation, hdrContentMD5,
  hdrContentRange, hdrContTransEncoding, hdrContentType, hdrCookies, hdrCost, hdrDate, hdrDerivedFrom,
  hdrEchoHeaders, hdrEchoReply, hdrEchoRequest, hdrETag, hdrExpires, hdrForwarded, hdrFrom, hdrHost,
  hdrLastModified, hdrLink, hdrLocation, hdrMessageId, hdrMimeVersion, hdrOrigURI, hdrProxyAuthenticate,
  hdrPublic, hdrRawHeaders, hdrReferrer, hdrRefresh, hdrServerDesc, hdrStatusCode, hdrStatusText, hdrTitle,
  hdrUpgrade, hdrURI, hdrVary, hdrVersion, hdrWarning, hdrWWW_Authenticate,
  kHTTPResponseHeaderCount
};

enum THeaderPropertyKind : uint8_t { hpkText, hpkNumber, hpkList, hpkStored, hpkReadOnlyText };

struct THTTPHeaderPropertyInfo {
  std::string_view Name;
  int32_t Code;
  THeaderPropertyKind Kind;
};
extern const std::array<THTTPHeaderPropertyInfo, kHTTPRequestHeaderCount> kHTTPRequestHeaders;
extern const std::array<THTTPHeaderPropertyInfo, kHTTPResponseHeaderCount> kHTTPResponseHeaders;

inline constexpr std::string_view kInternetHttpMethodsNames[] = {"hmGET",    "hmHEAD",  "hmPOST",   "hmPUT",
                                                                 "hmDELETE", "hmTRACE", "hmCONNECT"};
inline constexpr std::string_view kInternetHttpVerbs[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};

// The status code of the body download reports.
inline constexpr uint32_t DownloadProgressStatus = 2328;

// Every space, one of ? % # : / \ = + , . ; $ ~ *, at sign and grave accent becomes "_".
[[nodiscard]] std::string SanitizeUserFolder(std::string_view User);

class TInternetHTTPRequest : public TCustomInternetRequest {
public:
  explicit TInternetHTTPRequest(rtl::TComponent* AOwner);
  ~TInternetHTTPRequest() override;
  const char* ClassName() const override { return "TInternetHTTPRequest"; }

  void DoResponse(HINTERNET hInet, DWORD_PTR Context, uint32_t Info) override;
  void DoRedirect(HINTERNET hInet, DWORD_PTR Context, void* Info) override;
  void SetConnection(TCustomInternetConnection* Value) override;
  void SetScheme(TInternetSchemes Value) override;
  void Open() override;
  void Execute(rtl::TStream* Stream) override;
  void Close() override;

  [[nodiscard]] virtual HINTERNET GetConnectionHandle() const;
  [[nodiscard]] virtual TInternetHttpMethods GetMethod() const;
  virtual void SetMethod(TInternetHttpMethods Value);
  virtual void GetVersion(uint32_t& Major, uint32_t& Minor) const;
  virtual void SetVersion(uint32_t Major, uint32_t Minor);
  [[nodiscard]] virtual std::string GetReferrer() const;
  virtual void SetReferrer(const std::string& Value);
  [[nodiscard]] virtual rtl::TStrings* GetAcceptTypes() const;
  virtual void SetAcceptTypes(const rtl::TStrings* Value);
  [[nodiscard]] virtual uintptr_t GetContext();
  virtual void SetContext(uintptr_t Value);
  // OpenFlags with INTERNET_FLAG_NO_COOKIES set for chNative and chNone, cleared for chAPI; the
  // bit stays in OpenFlags.
  [[nodiscard]] virtual uint32_t GetOpenFlags();
  virtual bool AddHeaderByCode(int32_t Code, const std::string& Value);
  virtual void QueryRequestHeader(int32_t Code, std::string& Text, const std::string* Stored);
  virtual void QueryResponseHeader(int32_t Code, std::string& Text, const std::string* Stored);
  virtual void QueryResponseNumber(int32_t Code, uint32_t& Value, const uint32_t* Stored);
  virtual void StoreRequestHeader(int32_t Code, std::string& Stored, const std::string& Value);
  [[nodiscard]] virtual std::string GetSpareText() const;
  virtual void SetSpareText(const std::string& Value);
  // Empties every stored request-header value and removes the headers from an open request
  // (but for Cookie, whose setter ignores an empty value).
  virtual void ClearRequestHeaders();
  // Puts every non-empty stored request-header value onto the request, in published order.
  virtual void ApplyStoredHeaders();
  virtual void SetTargetStream(rtl::TStream* Stream);
  // URL with the path "/" + the session's CurrentUser in folder form + ObjectName.
  [[nodiscard]] virtual std::string GetUserURL();

  // The option properties.
  [[nodiscard]] virtual bool GetOption(THTTPRequestOption Option) const;
  virtual void SetOption(THTTPRequestOption Option, bool Value);
  // The connection's policy; chAPI without a connection, where a write is ignored.
  [[nodiscard]] virtual THTTPCookieHandlingTypes GetopCookieHandling() const;
  virtual void SetopCookieHandling(THTTPCookieHandlingTypes Value);

  // The request-header properties. hdqRawHeaders reads as its lines joined (see
  // GethdqRawHeaders); writing hdqRawHeaders or hdqRequestMethod does nothing.
  [[nodiscard]] std::string GetRequestHeader(THTTPRequestHeader Header);
  void SetRequestHeader(THTTPRequestHeader Header, const std::string& Value);
  [[nodiscard]] rtl::TStrings* GethdqRawHeaders();
  // The response-header properties: text (every occurrence, each followed by CR LF), number,
  // or the lines of a list property (hdrCookies, hdrEchoHeaders, hdrRawHeaders).
  [[nodiscard]] std::string GetResponseHeader(THTTPResponseHeader Header);
  [[nodiscard]] uint32_t GetResponseNumber(THTTPResponseHeader Header);
  [[nodiscard]] rtl::TStrings* GetResponseLines(THTTPResponseHeader Header);
  [[nodiscard]] uint32_t GethdrContentLength() { return GetResponseNumber(hdrContentLength); }
  [[nodiscard]] rtl::TStrings* GethdrCookies() { return GetResponseLines(hdrCookies); }

  // A body to post: the request owns it from now on; a synchronous Execute sends and frees it.
  void SetPostData(std::unique_ptr<char[]> Data, uint32_t Size);
  [[nodiscard]] const char* GetPostData() const { return FPostData.get(); }
  [[nodiscard]] uint32_t GetPostDataSize() const { return FPostDataSize; }

  [[nodiscard]] uint32_t GetExpectedLength() const { return FExpectedLength; }
  [[nodiscard]] uint32_t GetOpenFlagsField() const { return FOpenFlags; }
  [[nodiscard]] rtl::TStream* GetTargetStream() const { return FTargetStream; }

  // Published straight from the field: the Content-Type sent with a posted body.
  std::string PostEnctype;

  // Accessors through which the properties are published, one instance per table entry.
  template <size_t I>
  [[nodiscard]] bool GetOptionAt() const { return GetOption(THTTPRequestOption(I)); }
  template <size_t I>
  void SetOptionAt(bool Value) { SetOption(THTTPRequestOption(I), Value); }
  template <size_t I>
  [[nodiscard]] std::string GetRequestHeaderAt() { return GetRequestHeader(THTTPRequestHeader(I)); }
  template <size_t I>
  void SetRequestHeaderAt(const std::string& Value) { SetRequestHeader(THTTPRequestHeader(I), Value); }
  template <size_t I>
  [[nodiscard]] std::string GetResponseHeaderAt() { return GetResponseHeader(THTTPResponseHeader(I)); }
  template <size_t I>
  [[nodiscard]] uint32_t GetResponseNumberAt() { return GetResponseNumber(THTTPResponseHeader(I)); }
  template <size_t I>
  [[nodiscard]] rtl::TStrings* GetResponseLinesAt() { return GetResponseLines(THTTPResponseHeader(I)); }
  [[nodiscard]] bool IsRequestHeaderStored(THTTPRequestHeader Header);
  template <size_t I>
  [[nodiscard]] bool IsRequestHeaderStoredAt() { return IsRequestHeaderStored(THTTPRequestHeader(I)); }

private:
  void ReportDownloadProgress(uint64_t Total, uint32_t Maximum);
  [[nodiscard]] std::string* StoredHeader(THTTPRequestHeader Header);
  // Under chNative: the Cookie header of the connection's cookie store for the current URL.
  void ApplyNativeCookies();

  TInternetHttpMethods FMethod = hmGET;
  uint32_t FVersionMajor = 1;
  uint32_t FVersionMinor = 1;
  std::string FReferrer;
  std::unique_ptr<rtl::TStringList> FAcceptTypes;
  uint32_t FOpenFlags = 0;
  std::string FSpareText;
  rtl::TStream* FTargetStream = nullptr;  // not owned
  uint32_t FExpectedLength = 0;
  std::array<std::string, kHTTPRequestHeaderCount> FStoredHeaders;  // by property; two stay unused
  std::unique_ptr<rtl::TStringList> FRawRequestHeaders;
  std::unique_ptr<char[]> FPostData;
  uint32_t FPostDataSize = 0;
  std::unique_ptr<rtl::TStringList> FEchoHeaders;
  std::unique_ptr<rtl::TStringList> FRawResponseHeaders;
  std::unique_ptr<rtl::TStringList> FCookies;
  bool FExecuting = false;  // an Execute is running
  std::string FNativeCookie;  // the Cookie value the connection's cookie store gave last
};

// Registers TInternetHTTPRequest with its published properties; idempotent. The constructor
// calls it; a program that reads a form description naming the class calls it first.
void RegisterInternetHTTPRequest();

}  // namespace inet
