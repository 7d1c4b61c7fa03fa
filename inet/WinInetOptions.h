// TINETApi_Options: typed access to the WinInet options of a component's current handle.
//
// The option set asks its owner for the handle at every call and keeps none of its own, so a
// closed component (nil handle) reaches the process-wide values WinInet keeps for the nil
// handle. Every primitive that reaches WinInet returns only on success: a failed query or set
// raises through RaiseWinInetError. Before each query and set the size of the option is probed
// with no buffer; the probe itself never raises. Numbers and flags travel in 4 bytes, a true
// flag as 0xFFFFFFFF. The buffer a caller hands to QueryOption or SetOption bounds what
// WinInet may read or write there (4 bytes unless the caller says otherwise).
#pragma once

#include <cstdint>
#include <string>

#include "inet/WinInetApi.h"
#include "platform/rtl/Object.h"

namespace inet {

class TCustomInternetComponent;

class TINETApi_Options : public rtl::TPersistent {
public:
  explicit TINETApi_Options(TCustomInternetComponent* AOwner);
  const char* ClassName() const override { return "TINETApi_Options"; }

  [[nodiscard]] TCustomInternetComponent* Owner() const { return FOwner; }

  // The owner's current handle; nil without an owner.
  [[nodiscard]] virtual HINTERNET GetHandle() const;
  virtual bool QueryOption(DWORD Option, void* Buffer, DWORD BufferSize = 4);
  virtual bool SetOption(DWORD Option, void* Buffer, DWORD BufferSize = 4);
  [[nodiscard]] virtual DWORD QueryDWORD(DWORD Option);
  virtual void SetDWORD(DWORD Option, DWORD Value);
  [[nodiscard]] virtual bool QueryBool(DWORD Option);
  virtual void SetBool(DWORD Option, bool Value);
  [[nodiscard]] virtual std::string QueryString(DWORD Option);
  virtual void SetString(DWORD Option, const std::string& Value);

  [[nodiscard]] bool GetOfflineMode();
  void SetOfflineMode(bool Value);
  // The type of the owner's handle; ihtUnknown for a nil handle (WinInet is then not asked) and
  // for a type number that HandleTypeCodes does not hold.
  [[nodiscard]] TInternetHandleTypes GetHANDLE_TYPE();

  [[nodiscard]] DWORD GetErrorMask() const { return FErrorMask; }

protected:
  // The value last written through the error-mask option; 0 at construction.
  DWORD FErrorMask = 0;

private:
  TCustomInternetComponent* FOwner;  // not owned; the owner outlives its option set
};

}  // namespace inet
