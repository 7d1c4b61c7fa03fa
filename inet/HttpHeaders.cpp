#include "inet/HttpHeaders.h"

#include "inet/HttpRequest.h"
#include "inet/WinInetErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"

namespace inet {
namespace {

enum THttpHeadersRes : uint8_t { SInvalidHeaderFlag, SNotConnected, SLineBreakInHeader, kHttpHeadersResCount };
inline constexpr rtl::TResourceTable<THttpHeadersRes, kHttpHeadersResCount> kHttpHeadersRes{{
    "Supplied API FLAG %d does not coresspond a [RFC 2616] Header Command.",
    "[not connected]",
    "The value of header \"%s\" holds a line break (CR or LF) and is refused",
}};
[[nodiscard]] std::string_view LoadResString(THttpHeadersRes id) { return kHttpHeadersRes[id]; }

constexpr std::string_view kCRLF = "\r\n";

// WinInet takes several header lines in one call, so a line break inside a value would add a
// header line of the value's choosing: such a value never reaches it, nor is it stored.
void CheckHeaderValue(int32_t code, std::string_view value) {
  if (value.find_first_of(kCRLF) == std::string_view::npos) return;
  const THTTPHeaderName* header = FindHTTPHeaderName(code);
  const std::string name = header != nullptr ? std::string(header->Name) : std::to_string(code);
  throw rtl::Exception(rtl::Format(LoadResString(SLineBreakInHeader), name));
}

}  // namespace

const THTTPHeaderName* FindHTTPHeaderName(int32_t Code) noexcept {
  for (int i = 0; i < kHTTPHeaderNamesCount - 1; ++i)
    if (HTTPHeaderNames[i].Code == Code) return &HTTPHeaderNames[i];
  return nullptr;
}

bool TInternetHTTPRequest::AddHeaderByCode(int32_t Code, const std::string& Value) {
  const THTTPHeaderName* header = FindHTTPHeaderName(Code);
  if (header == nullptr) throw rtl::Exception(rtl::Format(LoadResString(SInvalidHeaderFlag), Code));
  CheckHeaderValue(Code, Value);
  std::string line;
  line.reserve(header->Name.size() + 2 + Value.size());
  line.append(header->Name).append(": ").append(Value);
  const DWORD modifier = Value.empty() ? wininet::HTTP_ADDREQ_FLAG_REPLACE : wininet::HTTP_ADDREQ_FLAG_ADD;
  return INETApi().HttpAddRequestHeaders(GetHandle(), line, modifier);
}

void TInternetHTTPRequest::StoreRequestHeader(int32_t Code, std::string& Stored, const std::string& Value) {
  CheckHeaderValue(Code, Value);
  if (!GetActive()) {
    Stored = Value;
    return;
  }
  (void)AddHeaderByCode(Code, std::string());
  // An empty value removes the header, and the stored value with it, so that the next Open
  // does not put it back.
  if (Value.empty()) {
    Stored.clear();
    return;
  }
  if (AddHeaderByCode(Code, Value)) {
    Stored = Value;
    return;
  }
  if (rtl::GetLastError() != wininet::ERROR_HTTP_HEADER_NOT_FOUND) RaiseWinInetError();
}

namespace {

// Every occurrence of the header, each followed by CR LF; "" when the message lacks it.
void QueryAllOccurrences(HINTERNET handle, DWORD infoLevel, std::string& text) {
  DWORD index = 0;
  for (;;) {
    std::string value;
    if (!TINETApi_Intf::HttpQueryInfoString(handle, infoLevel, value, index)) {
      if (rtl::GetLastError() == wininet::ERROR_HTTP_HEADER_NOT_FOUND) return;
      RaiseWinInetError();
    }
    text.append(value).append(kCRLF);
    if (index == 0) return;
  }
}

}  // namespace

void TInternetHTTPRequest::QueryRequestHeader(int32_t Code, std::string& Text, const std::string* Stored) {
  Text.clear();
  if (!GetActive()) {
    Text = Stored != nullptr ? *Stored : std::string(LoadResString(SNotConnected));
    return;
  }
  QueryAllOccurrences(GetHandle(), DWORD(Code) | wininet::HTTP_QUERY_FLAG_REQUEST_HEADERS, Text);
}

void TInternetHTTPRequest::QueryResponseHeader(int32_t Code, std::string& Text, const std::string* Stored) {
  Text.clear();
  if (!GetActive()) {
    Text = Stored != nullptr ? *Stored : std::string(LoadResString(SNotConnected));
    return;
  }
  QueryAllOccurrences(GetHandle(), DWORD(Code), Text);
}

void TInternetHTTPRequest::QueryResponseNumber(int32_t Code, uint32_t& Value, const uint32_t* Stored) {
  if (!GetActive()) {
    Value = Stored != nullptr ? *Stored : 0;
    return;
  }
  DWORD index = 0;
  DWORD number = 0;
  if (TINETApi_Intf::HttpQueryInfoDWORD(GetHandle(), DWORD(Code) | wininet::HTTP_QUERY_FLAG_NUMBER, number, index)) {
    Value = number;
    return;
  }
  if (rtl::GetLastError() != wininet::ERROR_HTTP_HEADER_NOT_FOUND) RaiseWinInetError();
  Value = 0;
}

}  // namespace inet
