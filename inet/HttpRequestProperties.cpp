// The option, request-header and response-header properties of the HTTP request, and their
// registration with the class library's property registry.
#include <mutex>
#include <utility>

#include "inet/HttpRequest.h"
#include "platform/rtl/Properties.h"

namespace inet {

const std::array<THTTPRequestOptionInfo, kHTTPRequestOptionCount> kHTTPRequestOptions{{
    {"opCacheIfNetFail", wininet::INTERNET_FLAG_CACHE_IF_NET_FAIL},
    {"opHyperlink", wininet::INTERNET_FLAG_HYPERLINK},
    {"opIgnoreCertCNInvalid", wininet::INTERNET_FLAG_IGNORE_CERT_CN_INVALID},
    {"opIgnoreCertDateInvalid", wininet::INTERNET_FLAG_IGNORE_CERT_DATE_INVALID},
    {"opIgnoreRedirectToHTTP", wininet::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP},
    {"opIgnoreRedirectToHTTPS", wininet::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS},
    {"opKeepConnection", wininet::INTERNET_FLAG_KEEP_CONNECTION},
    {"opNeedFile", wininet::INTERNET_FLAG_NEED_FILE},
    {"opNoAutoAuth", wininet::INTERNET_FLAG_NO_AUTH},
    {"opNoAutoRedirect", wininet::INTERNET_FLAG_NO_AUTO_REDIRECT},
    {"opNoCacheWrite", wininet::INTERNET_FLAG_NO_CACHE_WRITE},
    {"opDisableCookieDialogbox", wininet::INTERNET_FLAG_NO_UI},
    {"opForceProxyToReload", wininet::INTERNET_FLAG_PRAGMA_NOCACHE},
    {"opForceReload", wininet::INTERNET_FLAG_RELOAD},
    {"opResynchronize", wininet::INTERNET_FLAG_RESYNCHRONIZE},
    {"opSecure", wininet::INTERNET_FLAG_SECURE},
}};

const std::array<THTTPHeaderPropertyInfo, kHTTPRequestHeaderCount> kHTTPRequestHeaders{{
    {"hdqAcceptTypes", 24, hpkStored},
    {"hdqAcceptCharSet", 25, hpkStored},
    {"hdqAcceptEncoding", 26, hpkStored},
    {"hdqAcceptLanguage", 27, hpkStored},
    {"hdqAcceptRanges", 42, hpkStored},
    {"hdqAuthorization", 28, hpkStored},
    {"hdqExpect", 68, hpkStored},
    {"hdqIfMatch", 56, hpkStored},
    {"hdqIfModifiedSince", 32, hpkStored},
    {"hdqIfNoneMatch", 57, hpkStored},
    {"hdqIfRange", 58, hpkStored},
    {"hdqIfUnmodifiedSince", 59, hpkStored},
    {"hdqMaxForwards", 60, hpkStored},
    {"hdqPragma", 17, hpkStored},
    {"hdqProxyAuthorization", 61, hpkStored},
    {"hdqProxyConnection", 69, hpkStored},
    {"hdqRange", 62, hpkStored},
    {"hdqRawHeaders", 22, hpkList},
    {"hdqRequestMethod", 45, hpkReadOnlyText},
    {"hdqRetryAfter", 36, hpkStored},
    {"hdqCookie", 44, hpkStored},
    {"hdqTransferEncoding", 63, hpkStored},
    {"hdqUnlessModifiedSince", 70, hpkStored},
    {"hdqUserAgent", 39, hpkStored},
    {"hdqVia", 66, hpkStored},
}};

const std::array<THTTPHeaderPropertyInfo, kHTTPResponseHeaderCount> kHTTPResponseHeaders{{
    {"hdrAge", 48, hpkText},
    {"hdrAllow", 7, hpkText},
    {"hdrCacheControl", 49, hpkText},
    {"hdrConnection", 23, hpkText},
    {"hdrContentBase", 50, hpkText},
    {"hdrContentDesc", 4, hpkText},
    {"hdrContentDisp", 47, hpkText},
    {"hdrContentEncoding", 29, hpkText},
    {"hdrContentID", 3, hpkText},
    {"hdrContentLang", 6, hpkText},
    {"hdrContentLength", 5, hpkNumber},
    {"hdrContentLocation", 51, hpkText},
    {"hdrContentMD5", 52, hpkText},
    {"hdrContentRange", 53, hpkText},
    {"hdrContTransEncoding", 2, hpkText},
    {"hdrContentType", 1, hpkText},
    {"hdrCookies", 43, hpkList},
    {"hdrCost", 15, hpkText},
    {"hdrDate", 9, hpkText},
    {"hdrDerivedFrom", 14, hpkText},
    {"hdrEchoHeaders", 74, hpkList},
    {"hdrEchoReply", 72, hpkText},
    {"hdrEchoRequest", 71, hpkText},
    {"hdrETag", 54, hpkText},
    {"hdrExpires", 10, hpkText},
    {"hdrForwarded", 30, hpkText},
    {"hdrFrom", 31, hpkText},
    {"hdrHost", 55, hpkText},
    {"hdrLastModified", 11, hpkText},
    {"hdrLink", 16, hpkText},
    {"hdrLocation", 33, hpkText},
    {"hdrMessageId", 12, hpkText},
    {"hdrMimeVersion", 0, hpkText},
    {"hdrOrigURI", 34, hpkText},
    {"hdrProxyAuthenticate", 41, hpkText},
    {"hdrPublic", 8, hpkText},
    {"hdrRawHeaders", 22, hpkList},
    {"hdrReferrer", 35, hpkText},
    {"hdrRefresh", 46, hpkText},
    {"hdrServerDesc", 37, hpkText},
    {"hdrStatusCode", 19, hpkNumber},
    {"hdrStatusText", 20, hpkText},
    {"hdrTitle", 38, hpkText},
    {"hdrUpgrade", 64, hpkText},
    {"hdrURI", 13, hpkText},
    {"hdrVary", 65, hpkText},
    {"hdrVersion", 18, hpkText},
    {"hdrWarning", 67, hpkText},
    {"hdrWWW_Authenticate", 40, hpkText},
}};

bool TInternetHTTPRequest::GetOption(THTTPRequestOption Option) const {
  return Option < kHTTPRequestOptionCount && (FOpenFlags & kHTTPRequestOptions[Option].Bit) != 0;
}

void TInternetHTTPRequest::SetOption(THTTPRequestOption Option, bool Value) {
  if (Option >= kHTTPRequestOptionCount || Value == GetOption(Option)) return;
  FOpenFlags ^= kHTTPRequestOptions[Option].Bit;
}

THTTPCookieHandlingTypes TInternetHTTPRequest::GetopCookieHandling() const {
  return FConnection == nullptr ? chAPI : FConnection->GetopCookieHandling();
}

void TInternetHTTPRequest::SetopCookieHandling(THTTPCookieHandlingTypes Value) {
  if (FConnection != nullptr) FConnection->SetopCookieHandling(Value);
}

std::string* TInternetHTTPRequest::StoredHeader(THTTPRequestHeader Header) {
  if (Header >= kHTTPRequestHeaderCount || kHTTPRequestHeaders[Header].Kind != hpkStored) return nullptr;
  return &FStoredHeaders[Header];
}

std::string TInternetHTTPRequest::GetRequestHeader(THTTPRequestHeader Header) {
  if (Header >= kHTTPRequestHeaderCount) return std::string();
  if (Header == hdqRawHeaders) return GethdqRawHeaders()->GetText();
  std::string text;
  QueryRequestHeader(kHTTPRequestHeaders[Header].Code, text, StoredHeader(Header));
  return text;
}

void TInternetHTTPRequest::SetRequestHeader(THTTPRequestHeader Header, const std::string& Value) {
  std::string* stored = StoredHeader(Header);
  if (stored == nullptr) return;
  if (Header == hdqCookie && Value.empty()) return;
  StoreRequestHeader(kHTTPRequestHeaders[Header].Code, *stored, Value);
}

rtl::TStrings* TInternetHTTPRequest::GethdqRawHeaders() {
  std::string text;
  QueryRequestHeader(kHTTPRequestHeaders[hdqRawHeaders].Code, text, nullptr);
  FRawRequestHeaders->SetText(text);
  return FRawRequestHeaders.get();
}

bool TInternetHTTPRequest::IsRequestHeaderStored(THTTPRequestHeader Header) {
  // Credentials would sit in the form description in the clear.
  if (Header == hdqAuthorization || Header == hdqProxyAuthorization) return false;
  const std::string* stored = StoredHeader(Header);
  return stored != nullptr && !stored->empty();
}

std::string TInternetHTTPRequest::GetResponseHeader(THTTPResponseHeader Header) {
  if (Header >= kHTTPResponseHeaderCount) return std::string();
  const THTTPHeaderPropertyInfo& info = kHTTPResponseHeaders[Header];
  if (info.Kind == hpkNumber) return std::to_string(GetResponseNumber(Header));
  std::string text;
  QueryResponseHeader(info.Code, text, nullptr);
  return text;
}

uint32_t TInternetHTTPRequest::GetResponseNumber(THTTPResponseHeader Header) {
  if (Header >= kHTTPResponseHeaderCount) return 0;
  uint32_t value = 0;
  QueryResponseNumber(kHTTPResponseHeaders[Header].Code, value, nullptr);
  return value;
}

rtl::TStrings* TInternetHTTPRequest::GetResponseLines(THTTPResponseHeader Header) {
  rtl::TStringList* list = Header == hdrCookies       ? FCookies.get()
                           : Header == hdrEchoHeaders ? FEchoHeaders.get()
                           : Header == hdrRawHeaders  ? FRawResponseHeaders.get()
                                                      : nullptr;
  if (list == nullptr) return nullptr;
  std::string text;
  QueryResponseHeader(kHTTPResponseHeaders[Header].Code, text, nullptr);
  list->SetText(text);
  return list;
}

void TInternetHTTPRequest::ApplyStoredHeaders() {
  for (size_t i = 0; i < kHTTPRequestHeaderCount; ++i) {
    const auto header = THTTPRequestHeader(i);
    const std::string* stored = StoredHeader(header);
    if (stored != nullptr && !stored->empty()) SetRequestHeader(header, std::string(*stored));
  }
}

void TInternetHTTPRequest::ClearRequestHeaders() {
  for (std::string& value : FStoredHeaders) value.clear();
  for (size_t i = 0; i < kHTTPRequestHeaderCount; ++i) SetRequestHeader(THTTPRequestHeader(i), std::string());
}

namespace {

using R = TInternetHTTPRequest;

template <size_t... I>
void PublishOptions(rtl::TPropertyRegistrar<R>& r, std::index_sequence<I...>) {
  // opCookieHandling stands between opNoCacheWrite and opDisableCookieDialogbox.
  auto one = [&r](auto index) {
    constexpr size_t i = decltype(index)::value;
    if constexpr (i == opDisableCookieDialogbox)
      r.Enumeration("opCookieHandling", &R::GetopCookieHandling, &R::SetopCookieHandling,
                    kHTTPCookieHandlingTypesNames);
    r.Boolean(kHTTPRequestOptions[i].Name, &R::template GetOptionAt<i>, &R::template SetOptionAt<i>);
  };
  (one(std::integral_constant<size_t, I>{}), ...);
}

template <size_t... I>
void PublishRequestHeaders(rtl::TPropertyRegistrar<R>& r, std::index_sequence<I...>) {
  auto one = [&r](auto index) {
    constexpr size_t i = decltype(index)::value;
    if constexpr (i == hdqRawHeaders) {
      r.Strings(kHTTPRequestHeaders[i].Name, &R::GethdqRawHeaders, nullptr);
    } else if constexpr (i == hdqRequestMethod) {
      r.String(kHTTPRequestHeaders[i].Name, &R::template GetRequestHeaderAt<i>, nullptr);
    } else {
      r.String(kHTTPRequestHeaders[i].Name, &R::template GetRequestHeaderAt<i>, &R::template SetRequestHeaderAt<i>)
          .StoredIf(&R::template IsRequestHeaderStoredAt<i>);
    }
  };
  (one(std::integral_constant<size_t, I>{}), ...);
}

template <size_t... I>
void PublishResponseHeaders(rtl::TPropertyRegistrar<R>& r, std::index_sequence<I...>) {
  auto one = [&r](auto index) {
    constexpr size_t i = decltype(index)::value;
    if constexpr (i == hdrContentLength || i == hdrStatusCode)
      r.Integer(kHTTPResponseHeaders[i].Name, &R::template GetResponseNumberAt<i>, nullptr);
    else if constexpr (i == hdrCookies || i == hdrEchoHeaders || i == hdrRawHeaders)
      r.Strings(kHTTPResponseHeaders[i].Name, &R::template GetResponseLinesAt<i>, nullptr);
    else
      r.String(kHTTPResponseHeaders[i].Name, &R::template GetResponseHeaderAt<i>, nullptr);
  };
  (one(std::integral_constant<size_t, I>{}), ...);
}

}  // namespace

void RegisterInternetHTTPRequest() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterInternetComponents();
    rtl::RegisterClass<R, TCustomInternetRequest>("TInternetHTTPRequest", [](rtl::TPropertyRegistrar<R>& r) {
      r.Enumeration("Method", &R::GetMethod, &R::SetMethod, kInternetHttpMethodsNames)
          .String("Referrer", &R::GetReferrer, &R::SetReferrer)
          .Strings("AcceptTypes", &R::GetAcceptTypes, &R::SetAcceptTypes)
          .String("PostEnctype", &R::PostEnctype, &R::PostEnctype);
      PublishOptions(r, std::make_index_sequence<kHTTPRequestOptionCount>{});
      PublishRequestHeaders(r, std::make_index_sequence<kHTTPRequestHeaderCount>{});
      PublishResponseHeaders(r, std::make_index_sequence<kHTTPResponseHeaderCount>{});
    });
  });
}

}  // namespace inet
