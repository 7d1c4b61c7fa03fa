// TLS for the transfer engine: the OpenSSL context hook that adds the layer's extra trusted CA
// file and relaxes exactly the checks a request's flags name, and the certificate details
// that options 31, 35 and 36 answer.
//
// Peer and host verification stay on against the system's store. INTERNET_FLAG_IGNORE_CERT_CN_INVALID
// only stops the host name check; INTERNET_FLAG_IGNORE_CERT_DATE_INVALID only stops the
// validity-date check (X509_V_FLAG_NO_CHECK_TIME), so an unknown issuer still fails.
#pragma once

#include "platform/wininet/Transfer.h"

#include <curl/curl.h>

namespace wininet::detail {

// Sets the TLS options of a hop from the request flags.
void ConfigureTls(CURL* easy, DWORD requestFlags);
// Reads the negotiated cipher and the server certificate of the hop's connection.
void CaptureTlsInfo(CURL* easy, TlsInfo& out);

}  // namespace wininet::detail
