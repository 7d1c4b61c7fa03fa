#include "inet/WinInetApi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "inet/InternetComponent.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"

namespace inet {
namespace {

enum TWinInetApiRes : uint8_t { SAcceptTypesExpected, kWinInetApiResCount };
inline constexpr rtl::TResourceTable<TWinInetApiRes, kWinInetApiResCount> kWinInetApiRes{{
    "AcceptTypes expected.",
}};
[[nodiscard]] std::string_view LoadResString(TWinInetApiRes id) { return kWinInetApiRes[id]; }

constexpr DWORD kUrlBufferSize = 1024;
constexpr DWORD kHeaderBufferSize = 4096;
// A text that WinInet says needs more room is fetched again with the room it names, up to this.
constexpr DWORD kMaxTextSize = 1u << 20;
constexpr size_t kMaxAcceptTypes = 4096;

const char* TextOrNone(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
char* MutableTextOrNone(std::string& text) { return text.empty() ? nullptr : text.data(); }

// Calls fill(buffer, length) with a buffer of the given size and, when it fails with the
// insufficient-buffer error and names a larger size, once more with that size. The text is the
// buffer's content up to its first NUL.
template <class Fill>
bool ReadText(DWORD size, std::string& text, Fill fill) {
  std::vector<char> buffer(size, '\0');
  DWORD length = size;
  bool ok = fill(buffer.data(), length);
  if (!ok && rtl::GetLastError() == wininet::ERROR_INSUFFICIENT_BUFFER && length > size && length <= kMaxTextSize) {
    buffer.assign(length, '\0');
    ok = fill(buffer.data(), length);
  }
  if (ok) text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return ok;
}

}  // namespace

DWORD WinInetURLFlags(TURLFlags flags) noexcept {
  DWORD result = 0;
  if (flags & ufDecode) result |= wininet::ICU_DECODE;
  if (flags & ufEscape) result |= wininet::ICU_ESCAPE;
  if (flags & ufUserName) result |= wininet::ICU_USERNAME;
  return result;
}

bool TINETApi_Intf::TimeFromSystemTime(const wininet::SYSTEMTIME* SystemTime, DWORD RFC, std::string& Time) {
  char buffer[31] = {};
  const bool ok = wininet::InternetTimeFromSystemTimeA(SystemTime, RFC, buffer, sizeof buffer);
  Time = ok ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
  return ok;
}

bool TINETApi_Intf::TimeToSystemTime(const std::string& Time, wininet::SYSTEMTIME* SystemTime, DWORD Reserved) {
  return wininet::InternetTimeToSystemTimeA(Time.c_str(), SystemTime, Reserved);
}

bool TINETApi_Intf::CanonicalizeUrl(const std::string& Url, std::string& Result, DWORD Flags) {
  Result.clear();
  return ReadText(kUrlBufferSize, Result, [&](char* buffer, DWORD& length) {
    return wininet::InternetCanonicalizeUrlA(Url.c_str(), buffer, &length, Flags) != 0;
  });
}

bool TINETApi_Intf::CombineUrl(const std::string& BaseUrl, const std::string& RelativeUrl, std::string& Result,
                               DWORD Flags) {
  Result.clear();
  return ReadText(kUrlBufferSize, Result, [&](char* buffer, DWORD& length) {
    return wininet::InternetCombineUrlA(BaseUrl.c_str(), RelativeUrl.c_str(), buffer, &length, Flags) != 0;
  });
}

HINTERNET TINETApi_Intf::Open(const std::string& Agent, DWORD AccessType, const std::string& Proxy,
                              const std::string& ProxyBypass, DWORD Flags) {
  return wininet::InternetOpenA(Agent.c_str(), AccessType, TextOrNone(Proxy), TextOrNone(ProxyBypass), Flags);
}

HINTERNET TINETApi_Intf::Connect(HINTERNET Session, const std::string& ServerName, uint16_t Port,
                                 const std::string& UserName, const std::string& Password, DWORD Service, DWORD Flags,
                                 DWORD_PTR Context) {
  return wininet::InternetConnectA(Session, ServerName.c_str(), Port, TextOrNone(UserName), TextOrNone(Password),
                                   Service, Flags, Context);
}

bool TINETApi_Intf::CloseHandle(HINTERNET hInet) { return wininet::InternetCloseHandle(hInet) != 0; }

HINTERNET TINETApi_Intf::OpenUrl(HINTERNET Session, const std::string& Url, const std::string& Headers, DWORD Flags,
                                 DWORD_PTR Context) {
  return wininet::InternetOpenUrlA(Session, Url.c_str(), Headers.c_str(), DWORD(Headers.size()), Flags, Context);
}

bool TINETApi_Intf::ReadFile(HINTERNET hFile, void* Buffer, DWORD BytesToRead, DWORD& BytesRead) {
  return wininet::InternetReadFile(hFile, Buffer, BytesToRead, &BytesRead) != 0;
}

DWORD TINETApi_Intf::SetFilePointer(HINTERNET hFile, int32_t DistanceToMove, int32_t* DistanceToMoveHigh,
                                    DWORD MoveMethod, DWORD_PTR Context) {
  return wininet::InternetSetFilePointer(hFile, DistanceToMove, DistanceToMoveHigh, MoveMethod, Context);
}

bool TINETApi_Intf::WriteFile(HINTERNET hFile, const void* Buffer, DWORD BytesToWrite, DWORD& BytesWritten) {
  return wininet::InternetWriteFile(hFile, Buffer, BytesToWrite, &BytesWritten) != 0;
}

bool TINETApi_Intf::QueryDataAvailable(HINTERNET hFile, DWORD& BytesAvailable, DWORD Flags, DWORD_PTR Context) {
  return wininet::InternetQueryDataAvailable(hFile, &BytesAvailable, Flags, Context) != 0;
}

bool TINETApi_Intf::FindNextFile(HINTERNET hFind, void* FindData) {
  return wininet::InternetFindNextFileA(hFind, FindData) != 0;
}

bool TINETApi_Intf::QueryOption(HINTERNET hInet, DWORD Option, void* Buffer, DWORD& BufferLength) {
  return wininet::InternetQueryOptionA(hInet, Option, Buffer, &BufferLength) != 0;
}

bool TINETApi_Intf::SetOption(HINTERNET hInet, DWORD Option, void* Buffer, DWORD BufferLength) {
  return wininet::InternetSetOptionA(hInet, Option, Buffer, BufferLength) != 0;
}

bool TINETApi_Intf::LockRequestFile(HINTERNET hInet, wininet::HANDLE& LockHandle) {
  return wininet::InternetLockRequestFile(hInet, &LockHandle) != 0;
}

bool TINETApi_Intf::UnlockRequestFile(wininet::HANDLE LockHandle) {
  return wininet::InternetUnlockRequestFile(LockHandle) != 0;
}

INTERNET_STATUS_CALLBACK TINETApi_Intf::SetStatusCallbackProc(HINTERNET hInet, INTERNET_STATUS_CALLBACK Callback) {
  return wininet::InternetSetStatusCallback(hInet, Callback);
}

void TINETApi_Intf::DoStatusCallback(HINTERNET hInet, DWORD_PTR Context, DWORD Status, void* Info, DWORD InfoLength) {
  if (OnStatusCallback) OnStatusCallback(hInet, Context, Status, Info, InfoLength);
}

bool TINETApi_Intf::GetLastResponseInfo(DWORD& Error, std::string& Text) {
  Text.clear();
  return ReadText(kUrlBufferSize, Text, [&](char* buffer, DWORD& length) {
    return wininet::InternetGetLastResponseInfoA(&Error, buffer, &length) != 0;
  });
}

HINTERNET TINETApi_Intf::HttpOpenRequest(HINTERNET Connection, const std::string& Verb, const std::string& ObjectName,
                                         const std::string& Version, const std::string& Referrer,
                                         rtl::TStrings* AcceptTypes, DWORD Flags, DWORD_PTR Context) {
  if (AcceptTypes == nullptr) throw rtl::Exception(std::string(LoadResString(SAcceptTypesExpected)));
  if (AcceptTypes->Count() == 0) AcceptTypes->Add("text/*");
  const size_t count = std::min(size_t(AcceptTypes->Count()), kMaxAcceptTypes);
  std::vector<const char*> types;
  types.reserve(count + 1);
  for (size_t i = 0; i < count; ++i) types.push_back(AcceptTypes->Strings(int32_t(i)).c_str());
  types.push_back(nullptr);
  return wininet::HttpOpenRequestA(Connection, Verb.c_str(), ObjectName.c_str(), Version.c_str(), Referrer.c_str(),
                                   types.data(), Flags, Context);
}

bool TINETApi_Intf::HttpSendRequest(HINTERNET hRequest, const char* Headers, DWORD HeadersLength, void* Optional,
                                    DWORD OptionalLength) {
  return wininet::HttpSendRequestA(hRequest, Headers, HeadersLength, Optional, OptionalLength) != 0;
}

bool TINETApi_Intf::HttpSendRequestEx(HINTERNET hRequest, wininet::INTERNET_BUFFERSA* BuffersIn,
                                      wininet::INTERNET_BUFFERSA* BuffersOut, DWORD Flags, DWORD_PTR Context) {
  return wininet::HttpSendRequestExA(hRequest, BuffersIn, BuffersOut, Flags, Context) != 0;
}

bool TINETApi_Intf::HttpEndRequest(HINTERNET hRequest, wininet::INTERNET_BUFFERSA* BuffersOut, DWORD Flags,
                                   DWORD_PTR Context) {
  return wininet::HttpEndRequestA(hRequest, BuffersOut, Flags, Context) != 0;
}

bool TINETApi_Intf::HttpQueryInfo(HINTERNET hRequest, DWORD InfoLevel, void* Buffer, DWORD& BufferLength, DWORD& Index) {
  return wininet::HttpQueryInfoA(hRequest, InfoLevel, Buffer, &BufferLength, &Index) != 0;
}

bool TINETApi_Intf::HttpAddRequestHeaders(HINTERNET hRequest, const std::string& Headers, DWORD Modifiers) {
  return wininet::HttpAddRequestHeadersA(hRequest, Headers.c_str(), DWORD(Headers.size()), Modifiers) != 0;
}

bool TINETApi_Intf::CreateUrl(const TURL_Components& Components, TURLFlags Flags, std::string& Url) {
  // WinInet takes the texts through non-const pointers; it only reads them.
  TURL_Components parts = Components;
  wininet::URL_COMPONENTSA record{};
  record.dwStructSize = sizeof record;
  record.lpszScheme = MutableTextOrNone(parts.SchemeName);
  record.dwSchemeLength = DWORD(parts.SchemeName.size());
  record.nScheme = static_cast<wininet::INTERNET_SCHEME>(
      SchemeCodes[parts.Scheme < kInternetSchemesCount ? parts.Scheme : isUnknown]);
  record.lpszHostName = MutableTextOrNone(parts.HostName);
  record.dwHostNameLength = DWORD(parts.HostName.size());
  record.nPort = parts.Port;
  record.lpszUserName = MutableTextOrNone(parts.UserName);
  record.dwUserNameLength = DWORD(parts.UserName.size());
  record.lpszPassword = MutableTextOrNone(parts.Password);
  record.dwPasswordLength = DWORD(parts.Password.size());
  record.lpszUrlPath = MutableTextOrNone(parts.UrlPath);
  record.dwUrlPathLength = DWORD(parts.UrlPath.size());
  record.lpszExtraInfo = MutableTextOrNone(parts.ExtraInfo);
  record.dwExtraInfoLength = DWORD(parts.ExtraInfo.size());
  const DWORD flags = WinInetURLFlags(Flags);
  std::string result;
  if (!ReadText(kUrlBufferSize, result, [&](char* buffer, DWORD& length) {
        return wininet::InternetCreateUrlA(&record, flags, buffer, &length) != 0;
      }))
    return false;
  Url = std::move(result);
  return true;
}

bool TINETApi_Intf::HttpQueryInfoString(HINTERNET hRequest, DWORD InfoLevel, std::string& Text, DWORD& Index) {
  std::string result;
  DWORD index = Index;
  if (!ReadText(kHeaderBufferSize, result, [&](char* buffer, DWORD& length) {
        index = Index;
        return wininet::HttpQueryInfoA(hRequest, InfoLevel, buffer, &length, &index) != 0;
      }))
    return false;
  Text = std::move(result);
  Index = index;
  return true;
}

bool TINETApi_Intf::HttpQueryInfoDWORD(HINTERNET hRequest, DWORD InfoLevel, DWORD& Value, DWORD& Index) {
  DWORD value = 0;
  DWORD length = sizeof value;
  if (!wininet::HttpQueryInfoA(hRequest, InfoLevel, &value, &length, &Index)) return false;
  Value = value;
  return true;
}

bool TINETApi_Intf::InstallStatusCallback(HINTERNET hInet) {
  return wininet::InternetSetStatusCallback(hInet, &InternetStatusCallback) != wininet::INTERNET_INVALID_STATUS_CALLBACK;
}

bool TINETApi_Intf::RemoveStatusCallback(HINTERNET hInet) {
  return wininet::InternetSetStatusCallback(hInet, nullptr) == &InternetStatusCallback;
}

TInternetSchemes SchemeFromWinInet(int32_t Code) noexcept {
  for (int i = 0; i < kInternetSchemesCount; ++i)
    if (SchemeCodes[i] == Code) return TInternetSchemes(i);
  return isUnknown;
}

bool CrackURL(const std::string& Url, TURLFlags Flags, TURL_Components& Components) {
  // No part can be longer than the URL itself, so buffers of the URL's size never run short.
  const DWORD size = std::max<DWORD>(kUrlBufferSize, DWORD(std::min<size_t>(Url.size() + 1, kMaxTextSize)));
  std::vector<char> scheme(size), host(size), user(size), password(size), path(size), extra(size);
  wininet::URL_COMPONENTSA record{};
  record.dwStructSize = sizeof record;
  record.lpszScheme = scheme.data();
  record.dwSchemeLength = size;
  record.lpszHostName = host.data();
  record.dwHostNameLength = size;
  record.lpszUserName = user.data();
  record.dwUserNameLength = size;
  record.lpszPassword = password.data();
  record.dwPasswordLength = size;
  record.lpszUrlPath = path.data();
  record.dwUrlPathLength = size;
  record.lpszExtraInfo = extra.data();
  record.dwExtraInfoLength = size;
  if (!wininet::InternetCrackUrlA(Url.c_str(), 0, WinInetURLFlags(Flags), &record)) return false;
  auto text = [size](const std::vector<char>& buffer) { return std::string(buffer.data(), strnlen(buffer.data(), size)); };
  Components.SchemeName = text(scheme);
  Components.Scheme = SchemeFromWinInet(record.nScheme);
  Components.HostName = text(host);
  Components.Port = record.nPort;
  Components.Reserved = 0;
  Components.UserName = text(user);
  Components.Password = text(password);
  Components.UrlPath = text(path);
  Components.ExtraInfo = text(extra);
  return true;
}

}  // namespace inet
