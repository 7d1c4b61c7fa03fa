// The option properties of the option set: one accessor per WinInet option the components
// expose, or per flag bit of such an option. Numbers, flags and texts go through the typed
// primitives; the bits of the request and security flags read the flags afresh; the error mask
// is cached; the extended error is asked on the nil handle.
#include <cstring>

#include "inet/WinInetErrors.h"
#include "inet/WinInetOptions.h"

namespace inet {
namespace {

constexpr DWORD kCacheTimestampsSize = 16;
static_assert(sizeof(rtl::TFileTime[2]) == kCacheTimestampsSize);

[[nodiscard]] rtl::TDateTime FileTimeToDateTime(const rtl::TFileTime& time) {
  rtl::TSystemTime st{};
  if (!rtl::FileTimeToSystemTime(time, st)) return 0;
  rtl::TDateTime value = 0;
  return rtl::TrySystemTimeToDateTime(st, value) ? value : 0;
}

[[nodiscard]] rtl::TFileTime DateTimeToFileTime(rtl::TDateTime value) {
  rtl::TSystemTime st{};
  rtl::DateTimeToSystemTime(value, st);
  rtl::TFileTime time{0, 0};
  (void)rtl::SystemTimeToFileTime(st, time);
  return time;
}

}  // namespace

bool TINETApi_Options::GetBYPASS_EDITED_ENTRY() { return QueryBool(wininet::INTERNET_OPTION_BYPASS_EDITED_ENTRY); }
void TINETApi_Options::SetBYPASS_EDITED_ENTRY(bool Value) {
  SetBool(wininet::INTERNET_OPTION_BYPASS_EDITED_ENTRY, Value);
}
bool TINETApi_Options::GetIGNORE_OFFLINE() { return QueryBool(wininet::INTERNET_OPTION_IGNORE_OFFLINE); }
void TINETApi_Options::SetIGNORE_OFFLINE(bool Value) { SetBool(wininet::INTERNET_OPTION_IGNORE_OFFLINE, Value); }
DWORD TINETApi_Options::GetCONNECT_RETRIES() { return QueryDWORD(wininet::INTERNET_OPTION_CONNECT_RETRIES); }
void TINETApi_Options::SetCONNECT_RETRIES(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_CONNECT_RETRIES, Value); }
DWORD TINETApi_Options::GetCONNECT_TIMEOUT() { return QueryDWORD(wininet::INTERNET_OPTION_CONNECT_TIMEOUT); }
void TINETApi_Options::SetCONNECT_TIMEOUT(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_CONNECT_TIMEOUT, Value); }
DWORD TINETApi_Options::GetCONNECTED_STATE() { return QueryDWORD(wininet::INTERNET_OPTION_CONNECTED_STATE); }
void TINETApi_Options::SetCONNECTED_STATE(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_CONNECTED_STATE, Value); }
DWORD TINETApi_Options::GetCONTROL_RECEIVE_TIMEOUT() {
  return QueryDWORD(wininet::INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT);
}
void TINETApi_Options::SetCONTROL_RECEIVE_TIMEOUT(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, Value);
}
DWORD TINETApi_Options::GetCONTROL_SEND_TIMEOUT() { return QueryDWORD(wininet::INTERNET_OPTION_CONTROL_SEND_TIMEOUT); }
void TINETApi_Options::SetCONTROL_SEND_TIMEOUT(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_CONTROL_SEND_TIMEOUT, Value);
}
DWORD TINETApi_Options::GetFROM_CACHE_TIMEOUT() { return QueryDWORD(wininet::INTERNET_OPTION_FROM_CACHE_TIMEOUT); }
void TINETApi_Options::SetFROM_CACHE_TIMEOUT(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_FROM_CACHE_TIMEOUT, Value);
}
DWORD TINETApi_Options::GetMAX_CONNS_PER_1_0_SERVER() {
  return QueryDWORD(wininet::INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER);
}
void TINETApi_Options::SetMAX_CONNS_PER_1_0_SERVER(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, Value);
}
DWORD TINETApi_Options::GetMAX_CONNS_PER_SERVER() { return QueryDWORD(wininet::INTERNET_OPTION_MAX_CONNS_PER_SERVER); }
void TINETApi_Options::SetMAX_CONNS_PER_SERVER(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_MAX_CONNS_PER_SERVER, Value);
}
DWORD TINETApi_Options::GetREAD_BUFFER_SIZE() { return QueryDWORD(wininet::INTERNET_OPTION_READ_BUFFER_SIZE); }
void TINETApi_Options::SetREAD_BUFFER_SIZE(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_READ_BUFFER_SIZE, Value); }
DWORD TINETApi_Options::GetRECEIVE_TIMEOUT() { return QueryDWORD(wininet::INTERNET_OPTION_RECEIVE_TIMEOUT); }
void TINETApi_Options::SetRECEIVE_TIMEOUT(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_RECEIVE_TIMEOUT, Value); }
DWORD TINETApi_Options::GetREQUEST_PRIORITY() { return QueryDWORD(wininet::INTERNET_OPTION_REQUEST_PRIORITY); }
void TINETApi_Options::SetREQUEST_PRIORITY(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_REQUEST_PRIORITY, Value); }
DWORD TINETApi_Options::GetSEND_TIMEOUT() { return QueryDWORD(wininet::INTERNET_OPTION_SEND_TIMEOUT); }
void TINETApi_Options::SetSEND_TIMEOUT(DWORD Value) { SetDWORD(wininet::INTERNET_OPTION_SEND_TIMEOUT, Value); }
DWORD TINETApi_Options::GetWRITE_BUFFER_SIZE() { return QueryDWORD(wininet::INTERNET_OPTION_WRITE_BUFFER_SIZE); }
void TINETApi_Options::SetWRITE_BUFFER_SIZE(DWORD Value) {
  SetDWORD(wininet::INTERNET_OPTION_WRITE_BUFFER_SIZE, Value);
}
DWORD TINETApi_Options::GetREQUEST_FLAGS() { return QueryDWORD(wininet::INTERNET_OPTION_REQUEST_FLAGS); }
DWORD TINETApi_Options::GetSECURITY_FLAGS() { return QueryDWORD(wininet::INTERNET_OPTION_SECURITY_FLAGS); }
DWORD TINETApi_Options::GetSECURITY_KEY_BITNESS() { return QueryDWORD(wininet::INTERNET_OPTION_SECURITY_KEY_BITNESS); }
bool TINETApi_Options::Getis_error_mask_COMBINED_SEC_CERT() const {
  return (FErrorMask & wininet::INTERNET_ERROR_MASK_COMBINED_SEC_CERT) != 0;
}
void TINETApi_Options::Setis_error_mask_COMBINED_SEC_CERT(bool Value) {
  SetErrorMaskBit(wininet::INTERNET_ERROR_MASK_COMBINED_SEC_CERT, Value);
}
bool TINETApi_Options::Getis_error_mask_INSERT_CDROM() const {
  return (FErrorMask & wininet::INTERNET_ERROR_MASK_INSERT_CDROM) != 0;
}
void TINETApi_Options::Setis_error_mask_INSERT_CDROM(bool Value) {
  SetErrorMaskBit(wininet::INTERNET_ERROR_MASK_INSERT_CDROM, Value);
}
bool TINETApi_Options::Getis_error_mask_LOGIN_FAILURE_DISPLAY_ENTITY_BODY() const {
  return (FErrorMask & wininet::INTERNET_ERROR_MASK_LOGIN_FAILURE_DISPLAY_ENTITY_BODY) != 0;
}
void TINETApi_Options::Setis_error_mask_LOGIN_FAILURE_DISPLAY_ENTITY_BODY(bool Value) {
  SetErrorMaskBit(wininet::INTERNET_ERROR_MASK_LOGIN_FAILURE_DISPLAY_ENTITY_BODY, Value);
}
bool TINETApi_Options::Getis_error_mask_NEED_MSN_SSPI_PKG() const {
  return (FErrorMask & wininet::INTERNET_ERROR_MASK_NEED_MSN_SSPI_PKG) != 0;
}
void TINETApi_Options::Setis_error_mask_NEED_MSN_SSPI_PKG(bool Value) {
  SetErrorMaskBit(wininet::INTERNET_ERROR_MASK_NEED_MSN_SSPI_PKG, Value);
}
bool TINETApi_Options::Getis_req_ASYNC() { return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_ASYNC) != 0; }
bool TINETApi_Options::Getis_req_CACHE_WRITE_DISABLED() {
  return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_CACHE_WRITE_DISABLED) != 0;
}
bool TINETApi_Options::Getis_req_FROM_CACHE() {
  return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_FROM_CACHE) != 0;
}
bool TINETApi_Options::Getis_req_NET_TIMEOUT() {
  return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_NET_TIMEOUT) != 0;
}
bool TINETApi_Options::Getis_req_NO_HEADERS() {
  return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_NO_HEADERS) != 0;
}
bool TINETApi_Options::Getis_req_PASSIVE() { return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_PASSIVE) != 0; }
bool TINETApi_Options::Getis_req_VIA_PROXY() { return (GetREQUEST_FLAGS() & wininet::INTERNET_REQFLAG_VIA_PROXY) != 0; }
bool TINETApi_Options::Getsec_is_128BIT() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_128BIT) != 0; }
bool TINETApi_Options::Getsec_is_40BIT() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_40BIT) != 0; }
bool TINETApi_Options::Getsec_is_56BIT() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_56BIT) != 0; }
bool TINETApi_Options::Getsec_is_FORTEZZ_A() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_FORTEZZA) != 0; }
bool TINETApi_Options::Getsec_is_IETFSSL4() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IETFSSL4) != 0; }
bool TINETApi_Options::Getsec_is_IGNORE_CERT_CN_INVALID() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_CERT_CN_INVALID) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_CERT_DATE_INVALID() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_CERT_DATE_INVALID) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_REDIRECT_TO_HTTP() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTP) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_REDIRECT_TO_HTTPS() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_REVOCATION() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_REVOCATION) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_UNKNOWN_CA() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_UNKNOWN_CA) != 0;
}
bool TINETApi_Options::Getsec_is_IGNORE_WRONG_USAGE() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_IGNORE_WRONG_USAGE) != 0;
}
bool TINETApi_Options::Getsec_is_NORMALBITNESS() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_NORMALBITNESS) != 0;
}
bool TINETApi_Options::Getsec_is_PCT() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_PCT) != 0; }
bool TINETApi_Options::Getsec_is_PCT4() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_PCT4) != 0; }
bool TINETApi_Options::Getsec_is_SECURE() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_SECURE) != 0; }
bool TINETApi_Options::Getsec_is_SSL() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_SSL) != 0; }
bool TINETApi_Options::Getsec_is_SSL3() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_SSL3) != 0; }
bool TINETApi_Options::Getsec_is_STRENGTH_MEDIUM() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_STRENGTH_MEDIUM) != 0;
}
bool TINETApi_Options::Getsec_is_STRENGTH_STRONG() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_STRENGTH_STRONG) != 0;
}
bool TINETApi_Options::Getsec_is_STRENGTH_WEAK() {
  return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_STRENGTH_WEAK) != 0;
}
bool TINETApi_Options::Getsec_is_UNKNOWNBIT() { return (GetSECURITY_FLAGS() & wininet::SECURITY_FLAG_UNKNOWNBIT) != 0; }
std::string TINETApi_Options::GetDATAFILE_NAME() { return QueryString(33); }
void TINETApi_Options::SetDATAFILE_NAME(const std::string& Value) {
  SetString(wininet::INTERNET_OPTION_DATAFILE_NAME, Value);
}
std::string TINETApi_Options::GetPASSWORD() { return QueryString(29); }
void TINETApi_Options::SetPASSWORD(const std::string& Value) { SetString(wininet::INTERNET_OPTION_PASSWORD, Value); }
std::string TINETApi_Options::GetPROXY_PASSWORD() { return QueryString(44); }
void TINETApi_Options::SetPROXY_PASSWORD(const std::string& Value) {
  SetString(wininet::INTERNET_OPTION_PROXY_PASSWORD, Value);
}
std::string TINETApi_Options::GetPROXY_USERNAME() { return QueryString(43); }
void TINETApi_Options::SetPROXY_USERNAME(const std::string& Value) {
  SetString(wininet::INTERNET_OPTION_PROXY_USERNAME, Value);
}
std::string TINETApi_Options::GetSECONDARY_CACHE_KEY() { return QueryString(53); }
void TINETApi_Options::SetSECONDARY_CACHE_KEY(const std::string& Value) {
  SetString(wininet::INTERNET_OPTION_SECONDARY_CACHE_KEY, Value);
}
std::string TINETApi_Options::GetUSER_AGENT() { return QueryString(41); }
void TINETApi_Options::SetUSER_AGENT(const std::string& Value) {
  SetString(wininet::INTERNET_OPTION_USER_AGENT, Value);
}
std::string TINETApi_Options::GetUSERNAME() { return QueryString(28); }
void TINETApi_Options::SetUSERNAME(const std::string& Value) { SetString(wininet::INTERNET_OPTION_USERNAME, Value); }
std::string TINETApi_Options::GetSECURITY_CERTIFICATE() { return QueryString(35); }
std::string TINETApi_Options::GetURL() { return QueryString(34); }

void TINETApi_Options::SetERROR_MASK(DWORD Value) {
  FErrorMask = Value;
  SetDWORD(wininet::INTERNET_OPTION_ERROR_MASK, Value);
}

void TINETApi_Options::SetErrorMaskBit(DWORD Bit, bool Value) {
  if (((FErrorMask & Bit) != 0) == Value) return;
  SetERROR_MASK(FErrorMask ^ Bit);
}

DWORD TINETApi_Options::GetEXTENDED_ERROR() {
  DWORD length = 0;
  (void)wininet::InternetQueryOptionA(nullptr, wininet::INTERNET_OPTION_EXTENDED_ERROR, nullptr, &length);
  DWORD value = 0;
  if (length > sizeof value) length = sizeof value;
  if (!wininet::InternetQueryOptionA(nullptr, wininet::INTERNET_OPTION_EXTENDED_ERROR, &value, &length))
    RaiseWinInetError();
  return value;
}

void TINETApi_Options::GetCacheTimestamps(rtl::TFileTime (&Times)[2]) {
  unsigned char buffer[kCacheTimestampsSize] = {};
  QueryOption(wininet::INTERNET_OPTION_CACHE_TIMESTAMPS, buffer, kCacheTimestampsSize);
  std::memcpy(Times, buffer, kCacheTimestampsSize);
}

void TINETApi_Options::SetCacheTimestamps(const rtl::TFileTime (&Times)[2]) {
  unsigned char buffer[kCacheTimestampsSize];
  std::memcpy(buffer, Times, kCacheTimestampsSize);
  SetOption(wininet::INTERNET_OPTION_CACHE_TIMESTAMPS, buffer, kCacheTimestampsSize);
}

rtl::TDateTime TINETApi_Options::GetCACHE_Expires() {
  rtl::TFileTime times[2] = {};
  GetCacheTimestamps(times);
  return FileTimeToDateTime(times[0]);
}

void TINETApi_Options::SetCACHE_Expires(rtl::TDateTime Value) {
  rtl::TFileTime times[2] = {};
  GetCacheTimestamps(times);
  times[0] = DateTimeToFileTime(Value);
  SetCacheTimestamps(times);
}

rtl::TDateTime TINETApi_Options::GetCACHE_LastModified() {
  rtl::TFileTime times[2] = {};
  GetCacheTimestamps(times);
  return FileTimeToDateTime(times[1]);
}

void TINETApi_Options::SetCACHE_LastModified(rtl::TDateTime Value) {
  rtl::TFileTime times[2] = {};
  GetCacheTimestamps(times);
  times[1] = DateTimeToFileTime(Value);
  SetCacheTimestamps(times);
}

}  // namespace inet
