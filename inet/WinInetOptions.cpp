#include "inet/WinInetOptions.h"

#include <cstring>
#include <vector>

#include "inet/InternetComponent.h"
#include "inet/WinInetErrors.h"

namespace inet {
namespace {

// The size WinInet names for an option when asked without a buffer, and whether it answered
// with success. The probe's failure is expected: it is how WinInet tells the size.
bool ProbeSize(HINTERNET handle, DWORD option, DWORD& length) {
  length = 0;
  return wininet::InternetQueryOptionA(handle, option, nullptr, &length) != 0;
}

}  // namespace

TINETApi_Options::TINETApi_Options(TCustomInternetComponent* AOwner) : FOwner(AOwner) {}

HINTERNET TINETApi_Options::GetHandle() const { return FOwner == nullptr ? nullptr : FOwner->GetHandle(); }

bool TINETApi_Options::QueryOption(DWORD Option, void* Buffer, DWORD BufferSize) {
  DWORD length = 0;
  if (!ProbeSize(nullptr, Option, length)) length = BufferSize;
  if (length > BufferSize) length = BufferSize;
  if (!wininet::InternetQueryOptionA(GetHandle(), Option, Buffer, &length)) RaiseWinInetError();
  return true;
}

bool TINETApi_Options::SetOption(DWORD Option, void* Buffer, DWORD BufferSize) {
  DWORD length = 0;
  (void)ProbeSize(nullptr, Option, length);
  if (length > BufferSize) length = BufferSize;
  if (!wininet::InternetSetOptionA(GetHandle(), Option, Buffer, length)) RaiseWinInetError();
  return true;
}

DWORD TINETApi_Options::QueryDWORD(DWORD Option) {
  DWORD value = 0;
  QueryOption(Option, &value, sizeof value);
  return value;
}

void TINETApi_Options::SetDWORD(DWORD Option, DWORD Value) {
  DWORD value = Value;
  SetOption(Option, &value, sizeof value);
}

bool TINETApi_Options::QueryBool(DWORD Option) { return QueryDWORD(Option) != 0; }

void TINETApi_Options::SetBool(DWORD Option, bool Value) { SetDWORD(Option, Value ? 0xFFFFFFFFu : 0u); }

std::string TINETApi_Options::QueryString(DWORD Option) {
  const HINTERNET handle = GetHandle();
  DWORD length = 0;
  (void)ProbeSize(handle, Option, length);
  std::vector<char> buffer(length);
  if (!wininet::InternetQueryOptionA(handle, Option, buffer.empty() ? nullptr : buffer.data(), &length))
    RaiseWinInetError();
  if (buffer.empty()) return std::string();
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void TINETApi_Options::SetString(DWORD Option, const std::string& Value) {
  std::vector<char> buffer(Value.size() + 1, '\0');
  std::memcpy(buffer.data(), Value.data(), Value.size());
  if (!wininet::InternetSetOptionA(GetHandle(), Option, buffer.data(), DWORD(buffer.size()))) RaiseWinInetError();
}

bool TINETApi_Options::GetOfflineMode() { return QueryBool(wininet::INTERNET_OPTION_OFFLINE_MODE); }

void TINETApi_Options::SetOfflineMode(bool Value) { SetBool(wininet::INTERNET_OPTION_OFFLINE_MODE, Value); }

TInternetHandleTypes TINETApi_Options::GetHANDLE_TYPE() {
  if (GetHandle() == nullptr) return ihtUnknown;
  const DWORD code = QueryDWORD(wininet::INTERNET_OPTION_HANDLE_TYPE);
  for (int i = 0; i < kInternetHandleTypesCount; ++i)
    if (HandleTypeCodes[i] == code) return TInternetHandleTypes(i);
  return ihtUnknown;
}

}  // namespace inet
