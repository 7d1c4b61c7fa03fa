// The exceptions of the internet components and the one routine through which every failed
// WinInet call raises.
//
// RaiseWinInetError reads the thread's last error at once, so it must be called right after the
// failing call, before anything else can change that value. Codes of 12000 and below (0
// included) are operating-system errors and raise rtl::EOSError; larger codes raise
// EWinInetApiError with "WININET Error: <text>" CR LF "Code: <code>." and the code in ErrorCode.
// WinInetErrorText gives the text of a known WinInet code and "Unknown API Error Occurred." for
// every other value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace inet {

class EWinInetApiError : public rtl::Exception {
public:
  EWinInetApiError(std::string message, uint32_t errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EWinInetApiError"; }

  uint32_t ErrorCode;
};

// A URL scheme that a component does not accept; its raisers build the message.
class EInvalidScheme : public rtl::Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidScheme"; }
};

[[nodiscard]] std::string_view WinInetErrorText(uint32_t code) noexcept;

[[noreturn]] void RaiseWinInetError();

}  // namespace inet
