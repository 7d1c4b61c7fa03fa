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
#include "platform/rtl/DateTime.h"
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

  // The option properties (OptionProperties.cpp): each reads or writes its WinInet option on
  // the owner's current handle when it is used; only ERROR_MASK keeps a value of its own.
  [[nodiscard]] bool GetBYPASS_EDITED_ENTRY();
  void SetBYPASS_EDITED_ENTRY(bool Value);
  [[nodiscard]] bool GetIGNORE_OFFLINE();
  void SetIGNORE_OFFLINE(bool Value);
  [[nodiscard]] rtl::TDateTime GetCACHE_Expires();
  void SetCACHE_Expires(rtl::TDateTime Value);
  [[nodiscard]] rtl::TDateTime GetCACHE_LastModified();
  void SetCACHE_LastModified(rtl::TDateTime Value);
  // Option 69: the expiry file time, then the last-modification file time.
  void GetCacheTimestamps(rtl::TFileTime (&Times)[2]);
  void SetCacheTimestamps(const rtl::TFileTime (&Times)[2]);
  [[nodiscard]] DWORD GetCONNECT_RETRIES();
  void SetCONNECT_RETRIES(DWORD Value);
  [[nodiscard]] DWORD GetCONNECT_TIMEOUT();
  void SetCONNECT_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetCONNECTED_STATE();
  void SetCONNECTED_STATE(DWORD Value);
  [[nodiscard]] DWORD GetCONTROL_RECEIVE_TIMEOUT();
  void SetCONTROL_RECEIVE_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetCONTROL_SEND_TIMEOUT();
  void SetCONTROL_SEND_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetFROM_CACHE_TIMEOUT();
  void SetFROM_CACHE_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetMAX_CONNS_PER_1_0_SERVER();
  void SetMAX_CONNS_PER_1_0_SERVER(DWORD Value);
  [[nodiscard]] DWORD GetMAX_CONNS_PER_SERVER();
  void SetMAX_CONNS_PER_SERVER(DWORD Value);
  [[nodiscard]] DWORD GetREAD_BUFFER_SIZE();
  void SetREAD_BUFFER_SIZE(DWORD Value);
  [[nodiscard]] DWORD GetRECEIVE_TIMEOUT();
  void SetRECEIVE_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetREQUEST_PRIORITY();
  void SetREQUEST_PRIORITY(DWORD Value);
  [[nodiscard]] DWORD GetSEND_TIMEOUT();
  void SetSEND_TIMEOUT(DWORD Value);
  [[nodiscard]] DWORD GetWRITE_BUFFER_SIZE();
  void SetWRITE_BUFFER_SIZE(DWORD Value);
  [[nodiscard]] DWORD GetREQUEST_FLAGS();
  [[nodiscard]] DWORD GetSECURITY_FLAGS();
  [[nodiscard]] DWORD GetSECURITY_KEY_BITNESS();
  // The cached mask; WinInet is not asked.
  [[nodiscard]] DWORD GetERROR_MASK() const { return FErrorMask; }
  // Caches the value, then writes it; the cache keeps it when WinInet refuses it.
  void SetERROR_MASK(DWORD Value);
  [[nodiscard]] bool Getis_error_mask_COMBINED_SEC_CERT() const;
  void Setis_error_mask_COMBINED_SEC_CERT(bool Value);
  [[nodiscard]] bool Getis_error_mask_INSERT_CDROM() const;
  void Setis_error_mask_INSERT_CDROM(bool Value);
  [[nodiscard]] bool Getis_error_mask_LOGIN_FAILURE_DISPLAY_ENTITY_BODY() const;
  void Setis_error_mask_LOGIN_FAILURE_DISPLAY_ENTITY_BODY(bool Value);
  [[nodiscard]] bool Getis_error_mask_NEED_MSN_SSPI_PKG() const;
  void Setis_error_mask_NEED_MSN_SSPI_PKG(bool Value);
  // The calling thread's extended error of its last WinInet failure (asked on the nil handle).
  [[nodiscard]] DWORD GetEXTENDED_ERROR();
  [[nodiscard]] bool Getis_req_ASYNC();
  [[nodiscard]] bool Getis_req_CACHE_WRITE_DISABLED();
  [[nodiscard]] bool Getis_req_FROM_CACHE();
  [[nodiscard]] bool Getis_req_NET_TIMEOUT();
  [[nodiscard]] bool Getis_req_NO_HEADERS();
  [[nodiscard]] bool Getis_req_PASSIVE();
  [[nodiscard]] bool Getis_req_VIA_PROXY();
  [[nodiscard]] bool Getsec_is_128BIT();
  [[nodiscard]] bool Getsec_is_40BIT();
  [[nodiscard]] bool Getsec_is_56BIT();
  [[nodiscard]] bool Getsec_is_FORTEZZ_A();
  [[nodiscard]] bool Getsec_is_IETFSSL4();
  [[nodiscard]] bool Getsec_is_IGNORE_CERT_CN_INVALID();
  [[nodiscard]] bool Getsec_is_IGNORE_CERT_DATE_INVALID();
  [[nodiscard]] bool Getsec_is_IGNORE_REDIRECT_TO_HTTP();
  [[nodiscard]] bool Getsec_is_IGNORE_REDIRECT_TO_HTTPS();
  [[nodiscard]] bool Getsec_is_IGNORE_REVOCATION();
  [[nodiscard]] bool Getsec_is_IGNORE_UNKNOWN_CA();
  [[nodiscard]] bool Getsec_is_IGNORE_WRONG_USAGE();
  [[nodiscard]] bool Getsec_is_NORMALBITNESS();
  [[nodiscard]] bool Getsec_is_PCT();
  [[nodiscard]] bool Getsec_is_PCT4();
  [[nodiscard]] bool Getsec_is_SECURE();
  [[nodiscard]] bool Getsec_is_SSL();
  [[nodiscard]] bool Getsec_is_SSL3();
  [[nodiscard]] bool Getsec_is_STRENGTH_MEDIUM();
  [[nodiscard]] bool Getsec_is_STRENGTH_STRONG();
  [[nodiscard]] bool Getsec_is_STRENGTH_WEAK();
  [[nodiscard]] bool Getsec_is_UNKNOWNBIT();
  [[nodiscard]] std::string GetDATAFILE_NAME();
  void SetDATAFILE_NAME(const std::string& Value);
  [[nodiscard]] std::string GetPASSWORD();
  void SetPASSWORD(const std::string& Value);
  [[nodiscard]] std::string GetPROXY_PASSWORD();
  void SetPROXY_PASSWORD(const std::string& Value);
  [[nodiscard]] std::string GetPROXY_USERNAME();
  void SetPROXY_USERNAME(const std::string& Value);
  [[nodiscard]] std::string GetSECONDARY_CACHE_KEY();
  void SetSECONDARY_CACHE_KEY(const std::string& Value);
  [[nodiscard]] std::string GetUSER_AGENT();
  void SetUSER_AGENT(const std::string& Value);
  [[nodiscard]] std::string GetUSERNAME();
  void SetUSERNAME(const std::string& Value);
  [[nodiscard]] std::string GetSECURITY_CERTIFICATE();
  [[nodiscard]] std::string GetURL();

protected:
  // Flips one bit of the cached mask through SetERROR_MASK when it differs from Value.
  void SetErrorMaskBit(DWORD Bit, bool Value);

  // The value last written through the error-mask option; 0 at construction.
  DWORD FErrorMask = 0;

private:
  TCustomInternetComponent* FOwner;  // not owned; the owner outlives its option set
};

}  // namespace inet
