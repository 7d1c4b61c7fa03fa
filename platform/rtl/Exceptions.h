// Exception kinds of the class-library layer.
//
// Every exception the system raises derives from rtl::Exception, which carries the
// message text (`Message`) the user sees. EAbort is the silent exception: the application
// object shows nothing for it. EOSError carries an operating-system error code and is
// raised through RaiseLastOSError, which builds its message from the thread's last error.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

  std::string Message;
};

// Declares an exception kind that adds nothing but its class name.
#define RTL_DECLARE_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                               \
  public:                                                                  \
    using Base::Base;                                                      \
    const char* ClassName() const noexcept override { return #Name; }      \
  }

// The silent exception: stops an operation without a message being shown.
RTL_DECLARE_EXCEPTION(EAbort, Exception);
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(EAbstractError, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
RTL_DECLARE_EXCEPTION(EReadError, EStreamError);
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);
RTL_DECLARE_EXCEPTION(EIniFileException, Exception);

class EOSError : public Exception {
public:
  EOSError(std::string message, uint32_t errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EOSError"; }

  uint32_t ErrorCode;
};

// Raises EAbort with the class library's "Operation aborted" text.
[[noreturn]] void Abort();

// The system's description of an operating-system error code (a small table of the codes the
// layers use; a generic text for the rest).
[[nodiscard]] std::string SysErrorMessage(uint32_t code);

// Raises EOSError for the thread's last error: "System Error.  Code: %d." CR LF "%s" for a
// non-zero code, "A call to an OS function failed" for 0.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(uint32_t code);

// "List index out of bounds (%d)".
[[noreturn]] void RaiseListIndexError(int64_t index);

}  // namespace rtl
