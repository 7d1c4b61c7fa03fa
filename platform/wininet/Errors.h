// The one place where libcurl's results become WinInet error codes, and the thread's extended
// error detail (INTERNET_OPTION_EXTENDED_ERROR: the libcurl code of the last failed transfer).
#pragma once

#include "platform/wininet/Types.h"

#include <curl/curl.h>

namespace wininet::detail {

struct TransferFailure {
  CURLcode code = CURLE_OK;
  long osErrno = 0;          // CURLINFO_OS_ERRNO
  long sslVerifyResult = 0;  // CURLINFO_SSL_VERIFYRESULT (an X509_V_ERR_* value)
  bool responseStarted = false;  // the request went out on a connection
};

[[nodiscard]] DWORD MapCurlError(const TransferFailure& failure);

void SetExtendedError(DWORD detail) noexcept;
[[nodiscard]] DWORD GetExtendedError() noexcept;

}  // namespace wininet::detail
