// The WinInet call layer of the internet components, the URL routines beside it, and the
// enumerations that translate component settings into WinInet codes.
//
// Every component owns one TINETApi_Intf and makes its WinInet calls through it. The layer turns
// texts into NUL-terminated strings, passes the empty texts that WinInet takes as "none" as
// nullptr (proxy and bypass list of Open, user name and password of Connect, the empty parts of
// a URL to build), supplies the buffers of the functions that return text, and installs and
// removes the process-wide status callback. It never raises on a WinInet failure: it returns
// false or nullptr with the thread's last error untouched, and the caller raises at once
// through RaiseWinInetError. The one exception is HttpOpenRequest without an accept-types list.
//
// Text results are read into a buffer of the documented size (1024 bytes for URLs, 4096 for a
// header); when WinInet answers that the text needs more, the call is repeated once with the
// size it asked for, so long URLs and long header values are read whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/wininet/WinInet.h"

namespace inet {

using wininet::DWORD;
using wininet::DWORD_PTR;
using wininet::HINTERNET;
using wininet::INTERNET_STATUS_CALLBACK;

enum TInternetSchemes : uint8_t {
  isPartial = 0,
  isUnknown = 1,
  isDefault = 2,
  isFTP = 3,
  isGOPHER = 4,
  isHTTP = 5,
  isHTTPS = 6,
  isFILE = 7,
  isNEWS = 8,
  isMAILTO = 9,
  isSocks = 10,
  isJScript = 11,
  isVBScript = 12,
};
inline constexpr int kInternetSchemesCount = 13;

// By ordinal: the name used to build URLs, the port a location drops, and the WinInet scheme
// code (the ordinal minus 2).
inline constexpr std::string_view SchemeNames[kInternetSchemesCount] = {
    "/", "", "http", "ftp", "gopher", "http", "https", "file", "news", "mailto", "socks", "jscript", "vbscript"};
inline constexpr uint16_t DefaultPorts[kInternetSchemesCount] = {0, 0, 0, 21, 70, 80, 443, 0, 119, 0, 1080, 0, 0};
inline constexpr int32_t SchemeCodes[kInternetSchemesCount] = {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
static_assert(SchemeCodes[isHTTP] == wininet::INTERNET_SCHEME_HTTP && SchemeCodes[isHTTPS] == wininet::INTERNET_SCHEME_HTTPS);

enum TInternetHandleTypes : uint8_t {
  ihtCONNECT_FTP = 0,
  ihtCONNECT_GOPHER = 1,
  ihtCONNECT_HTTP = 2,
  ihtFILE_REQUEST = 3,
  ihtFTP_FILE = 4,
  ihtFTP_FILE_HTML = 5,
  ihtFTP_FIND = 6,
  ihtFTP_FIND_HTML = 7,
  ihtGOPHER_FILE = 8,
  ihtGOPHER_FILE_HTML = 9,
  ihtGOPHER_FIND = 10,
  ihtGOPHER_FIND_HTML = 11,
  ihtHTTP_REQUEST = 12,
  ihtINTERNET = 13,
  ihtUnknown = 14,
};
inline constexpr int kInternetHandleTypesCount = 15;
inline constexpr uint32_t HandleTypeCodes[kInternetHandleTypesCount] = {2, 3, 4, 14, 7, 8, 5, 6, 11, 12, 9, 10, 13, 1, 0};
static_assert(HandleTypeCodes[ihtINTERNET] == wininet::INTERNET_HANDLE_TYPE_INTERNET &&
              HandleTypeCodes[ihtCONNECT_HTTP] == wininet::INTERNET_HANDLE_TYPE_CONNECT_HTTP &&
              HandleTypeCodes[ihtHTTP_REQUEST] == wininet::INTERNET_HANDLE_TYPE_HTTP_REQUEST);

enum TInternetAccessTypes : uint8_t { atDirect = 0, atPreConfig = 1, atPreConfigNoProxy = 2, atProxy = 3 };
inline constexpr uint32_t AccessTypeCodes[4] = {
    wininet::INTERNET_OPEN_TYPE_DIRECT, wininet::INTERNET_OPEN_TYPE_PRECONFIG,
    wininet::INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY, wininet::INTERNET_OPEN_TYPE_PROXY};

enum TInternetConnectionTypes : uint8_t { ictUnknown = 0, ictHTTP = 1, ictFTP = 2, ictGOPHER = 3 };

enum TInternetHttpMethods : uint8_t { hmGET = 0, hmHEAD = 1, hmPOST = 2, hmPUT = 3, hmDELETE = 4, hmTRACE = 5, hmCONNECT = 6 };

// The value names as form descriptions write them, by ordinal.
inline constexpr std::string_view kInternetSchemesNames[] = {
    "isPartial", "isUnknown", "isDefault", "isFTP", "isGOPHER", "isHTTP", "isHTTPS",
    "isFILE", "isNEWS", "isMAILTO", "isSocks", "isJScript", "isVBScript"};
inline constexpr std::string_view kInternetHandleTypesNames[] = {
    "ihtCONNECT_FTP", "ihtCONNECT_GOPHER", "ihtCONNECT_HTTP", "ihtFILE_REQUEST", "ihtFTP_FILE",
    "ihtFTP_FILE_HTML", "ihtFTP_FIND", "ihtFTP_FIND_HTML", "ihtGOPHER_FILE", "ihtGOPHER_FILE_HTML",
    "ihtGOPHER_FIND", "ihtGOPHER_FIND_HTML", "ihtHTTP_REQUEST", "ihtINTERNET", "ihtUnknown"};
inline constexpr std::string_view kInternetAccessTypesNames[] = {"atDirect", "atPreConfig", "atPreConfigNoProxy", "atProxy"};
inline constexpr std::string_view kInternetConnectionTypesNames[] = {"ictUnknown", "ictHTTP", "ictFTP", "ictGOPHER"};

// A URL in pieces. UrlPath starts with its "/", ExtraInfo with its "?" or "#".
struct TURL_Components {
  std::string SchemeName;
  TInternetSchemes Scheme = isUnknown;
  std::string HostName;
  uint16_t Port = 0;
  uint16_t Reserved = 0;
  std::string UserName;
  std::string Password;
  std::string UrlPath;
  std::string ExtraInfo;
};

// The flags of CrackURL and CreateUrl: decode escapes (splitting), escape unsafe characters
// and add the user name (building).
using TURLFlags = uint8_t;
inline constexpr TURLFlags ufDecode = 1u << 0;
inline constexpr TURLFlags ufEscape = 1u << 1;
inline constexpr TURLFlags ufUserName = 1u << 2;
[[nodiscard]] DWORD WinInetURLFlags(TURLFlags flags) noexcept;

class TINETApi_Intf : public rtl::TObject {
public:
  using TStatusCallbackMethod = std::function<void(HINTERNET hInet, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength)>;

  TINETApi_Intf() = default;
  const char* ClassName() const override { return "TINETApi_Intf"; }

  virtual bool TimeFromSystemTime(const wininet::SYSTEMTIME* SystemTime, DWORD RFC, std::string& Time);
  virtual bool TimeToSystemTime(const std::string& Time, wininet::SYSTEMTIME* SystemTime, DWORD Reserved);
  virtual bool CanonicalizeUrl(const std::string& Url, std::string& Result, DWORD Flags);
  virtual bool CombineUrl(const std::string& BaseUrl, const std::string& RelativeUrl, std::string& Result, DWORD Flags);
  [[nodiscard]] virtual HINTERNET Open(const std::string& Agent, DWORD AccessType, const std::string& Proxy,
                                       const std::string& ProxyBypass, DWORD Flags);
  [[nodiscard]] virtual HINTERNET Connect(HINTERNET Session, const std::string& ServerName, uint16_t Port,
                                          const std::string& UserName, const std::string& Password, DWORD Service,
                                          DWORD Flags, DWORD_PTR Context);
  virtual bool CloseHandle(HINTERNET hInet);
  [[nodiscard]] virtual HINTERNET OpenUrl(HINTERNET Session, const std::string& Url, const std::string& Headers,
                                          DWORD Flags, DWORD_PTR Context);
  virtual bool ReadFile(HINTERNET hFile, void* Buffer, DWORD BytesToRead, DWORD& BytesRead);
  virtual DWORD SetFilePointer(HINTERNET hFile, int32_t DistanceToMove, int32_t* DistanceToMoveHigh, DWORD MoveMethod,
                               DWORD_PTR Context);
  virtual bool WriteFile(HINTERNET hFile, const void* Buffer, DWORD BytesToWrite, DWORD& BytesWritten);
  virtual bool QueryDataAvailable(HINTERNET hFile, DWORD& BytesAvailable, DWORD Flags, DWORD_PTR Context);
  virtual bool FindNextFile(HINTERNET hFind, void* FindData);
  virtual bool QueryOption(HINTERNET hInet, DWORD Option, void* Buffer, DWORD& BufferLength);
  virtual bool SetOption(HINTERNET hInet, DWORD Option, void* Buffer, DWORD BufferLength);
  virtual bool LockRequestFile(HINTERNET hInet, wininet::HANDLE& LockHandle);
  virtual bool UnlockRequestFile(wininet::HANDLE LockHandle);
  virtual INTERNET_STATUS_CALLBACK SetStatusCallbackProc(HINTERNET hInet, INTERNET_STATUS_CALLBACK Callback);
  // Calls OnStatusCallback with the five values when it is set.
  virtual void DoStatusCallback(HINTERNET hInet, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength);
  virtual bool GetLastResponseInfo(DWORD& Error, std::string& Text);
  // Raises rtl::Exception "AcceptTypes expected." without a list; adds "text/*" to an empty one
  // (the caller's list keeps it); passes at most the first 4096 types.
  [[nodiscard]] virtual HINTERNET HttpOpenRequest(HINTERNET Connection, const std::string& Verb,
                                                  const std::string& ObjectName, const std::string& Version,
                                                  const std::string& Referrer, rtl::TStrings* AcceptTypes, DWORD Flags,
                                                  DWORD_PTR Context);
  virtual bool HttpSendRequest(HINTERNET hRequest, const char* Headers, DWORD HeadersLength, void* Optional,
                               DWORD OptionalLength);
  virtual bool HttpSendRequestEx(HINTERNET hRequest, wininet::INTERNET_BUFFERSA* BuffersIn,
                                 wininet::INTERNET_BUFFERSA* BuffersOut, DWORD Flags, DWORD_PTR Context);
  virtual bool HttpEndRequest(HINTERNET hRequest, wininet::INTERNET_BUFFERSA* BuffersOut, DWORD Flags, DWORD_PTR Context);
  virtual bool HttpQueryInfo(HINTERNET hRequest, DWORD InfoLevel, void* Buffer, DWORD& BufferLength, DWORD& Index);
  virtual bool HttpAddRequestHeaders(HINTERNET hRequest, const std::string& Headers, DWORD Modifiers);

  // Builds a URL; the empty texts of the record are passed as none. Url is unchanged on failure.
  static bool CreateUrl(const TURL_Components& Components, TURLFlags Flags, std::string& Url);
  // A header as text; on success Index moves to the header's next occurrence. Text is unchanged
  // on failure (12150 for a header the message lacks).
  static bool HttpQueryInfoString(HINTERNET hRequest, DWORD InfoLevel, std::string& Text, DWORD& Index);
  // A header as a 32-bit number; the caller adds HTTP_QUERY_FLAG_NUMBER to InfoLevel.
  static bool HttpQueryInfoDWORD(HINTERNET hRequest, DWORD InfoLevel, DWORD& Value, DWORD& Index);
  static bool InstallStatusCallback(HINTERNET hInet);
  // True only when the callback removed was InternetStatusCallback; it is removed in any case.
  static bool RemoveStatusCallback(HINTERNET hInet);

  TStatusCallbackMethod OnStatusCallback;
};

// The scheme whose SchemeCodes entry is Code (the first such entry); isUnknown for none.
[[nodiscard]] TInternetSchemes SchemeFromWinInet(int32_t Code) noexcept;
// Splits Url; Components is unchanged on failure.
bool CrackURL(const std::string& Url, TURLFlags Flags, TURL_Components& Components);

}  // namespace inet
