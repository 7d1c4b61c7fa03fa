#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/System.h"

namespace rtl {

void Abort() { throw EAbort("Operation aborted"); }

std::string SysErrorMessage(uint32_t code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case 2: return "The system cannot find the file specified.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 87: return "The parameter is incorrect.";
    case 122: return "The data area passed to a system call is too small.";
    case 161: return "The specified path is invalid.";
    case 259: return "No more data is available.";
    case 997: return "Overlapped I/O operation is in progress.";
  }
  return Format("Unknown system error %d.", code);
}

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(uint32_t code) {
  if (code == 0) throw EOSError("A call to an OS function failed", 0);
  throw EOSError(Format("System Error.  Code: %d.\r\n%s", code, SysErrorMessage(code)), code);
}

void RaiseListIndexError(int64_t index) { throw EListError(Format("List index out of bounds (%d)", index)); }

}  // namespace rtl
