// The one place where libcurl's results become WinInet error codes, the thread's extended
// error detail (INTERNET_OPTION_EXTENDED_ERROR: the libcurl code of the last failed transfer),
// and the thread's response info (what InternetGetLastResponseInfoA gives): a code and a text
// that says in words what the layer refused, where a code alone would not.
#pragma once

#include "platform/wininet/Types.h"

#include <curl/curl.h>

#include <string>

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

struct ResponseInfo {
  DWORD code = 0;
  std::string text;
};
void SetResponseInfo(DWORD code, std::string text);
[[nodiscard]] const ResponseInfo& GetResponseInfo() noexcept;

}  // namespace wininet::detail
