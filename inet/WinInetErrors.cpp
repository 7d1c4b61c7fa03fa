#include "inet/WinInetErrors.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"

namespace inet {
namespace {

enum TWinInetErrorsRes : uint8_t { SWinInetErrorFmt, SUnknownApiError, kWinInetErrorsResCount };
inline constexpr rtl::TResourceTable<TWinInetErrorsRes, kWinInetErrorsResCount> kWinInetErrorsRes{{
    "WININET Error: %s\r\nCode: %d.",
    "Unknown API Error Occurred.",
}};
[[nodiscard]] std::string_view LoadResString(TWinInetErrorsRes id) { return kWinInetErrorsRes[id]; }

// The WinInet error codes that have a text of their own, with their published names and values.
enum TWinInetErrorCode : uint32_t {
  ERROR_INTERNET_OUT_OF_HANDLES = 12001,
  ERROR_INTERNET_TIMEOUT = 12002,
  ERROR_INTERNET_EXTENDED_ERROR = 12003,
  ERROR_INTERNET_INTERNAL_ERROR = 12004,
  ERROR_INTERNET_INVALID_URL = 12005,
  ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006,
  ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
  ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008,
  ERROR_INTERNET_INVALID_OPTION = 12009,
  ERROR_INTERNET_BAD_OPTION_LENGTH = 12010,
  ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011,
  ERROR_INTERNET_SHUTDOWN = 12012,
  ERROR_INTERNET_INCORRECT_USER_NAME = 12013,
  ERROR_INTERNET_INCORRECT_PASSWORD = 12014,
  ERROR_INTERNET_LOGIN_FAILURE = 12015,
  ERROR_INTERNET_INVALID_OPERATION = 12016,
  ERROR_INTERNET_OPERATION_CANCELLED = 12017,
  ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018,
  ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019,
  ERROR_INTERNET_NOT_PROXY_REQUEST = 12020,
  ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND = 12021,
  ERROR_INTERNET_BAD_REGISTRY_PARAMETER = 12022,
  ERROR_INTERNET_NO_DIRECT_ACCESS = 12023,
  ERROR_INTERNET_NO_CONTEXT = 12024,
  ERROR_INTERNET_NO_CALLBACK = 12025,
  ERROR_INTERNET_REQUEST_PENDING = 12026,
  ERROR_INTERNET_INCORRECT_FORMAT = 12027,
  ERROR_INTERNET_ITEM_NOT_FOUND = 12028,
  ERROR_INTERNET_CANNOT_CONNECT = 12029,
  ERROR_INTERNET_CONNECTION_ABORTED = 12030,
  ERROR_INTERNET_CONNECTION_RESET = 12031,
  ERROR_INTERNET_FORCE_RETRY = 12032,
  ERROR_INTERNET_INVALID_PROXY_REQUEST = 12033,
  ERROR_INTERNET_NEED_UI = 12034,
  ERROR_INTERNET_HANDLE_EXISTS = 12036,
  ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037,
  ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038,
  ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039,
  ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040,
  ERROR_INTERNET_MIXED_SECURITY = 12041,
  ERROR_INTERNET_CHG_POST_IS_NON_SECURE = 12042,
  ERROR_INTERNET_POST_IS_NON_SECURE = 12043,
  ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED = 12044,
  ERROR_INTERNET_INVALID_CA = 12045,
  ERROR_INTERNET_CLIENT_AUTH_NOT_SETUP = 12046,
  ERROR_INTERNET_ASYNC_THREAD_FAILED = 12047,
  ERROR_INTERNET_REDIRECT_SCHEME_CHANGE = 12048,
  ERROR_INTERNET_DIALOG_PENDING = 12049,
  ERROR_INTERNET_RETRY_DIALOG = 12050,
  ERROR_INTERNET_HTTPS_HTTP_SUBMIT_REDIR = 12052,
  ERROR_INTERNET_INSERT_CDROM = 12053,
  ERROR_INTERNET_FORTEZZA_LOGIN_NEEDED = 12054,
  ERROR_INTERNET_SEC_CERT_ERRORS = 12055,
  ERROR_INTERNET_SEC_CERT_REV_FAILED = 12056,
  ERROR_FTP_TRANSFER_IN_PROGRESS = 12110,
  ERROR_FTP_DROPPED = 12111,
  ERROR_FTP_NO_PASSIVE_MODE = 12112,
  ERROR_GOPHER_PROTOCOL_ERROR = 12130,
  ERROR_GOPHER_NOT_FILE = 12131,
  ERROR_GOPHER_DATA_ERROR = 12132,
  ERROR_GOPHER_END_OF_DATA = 12133,
  ERROR_GOPHER_INVALID_LOCATOR = 12134,
  ERROR_GOPHER_INCORRECT_LOCATOR_TYPE = 12135,
  ERROR_GOPHER_NOT_GOPHER_PLUS = 12136,
  ERROR_GOPHER_ATTRIBUTE_NOT_FOUND = 12137,
  ERROR_GOPHER_UNKNOWN_LOCATOR = 12138,
  ERROR_HTTP_HEADER_NOT_FOUND = 12150,
  ERROR_HTTP_DOWNLEVEL_SERVER = 12151,
  ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152,
  ERROR_HTTP_INVALID_HEADER = 12153,
  ERROR_HTTP_INVALID_QUERY_REQUEST = 12154,
  ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155,
  ERROR_HTTP_REDIRECT_FAILED = 12156,
  ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157,
  ERROR_INTERNET_UNABLE_TO_CACHE_FILE = 12158,
  ERROR_INTERNET_TCPIP_NOT_INSTALLED = 12159,
  ERROR_HTTP_NOT_REDIRECTED = 12160,
  ERROR_HTTP_COOKIE_NEEDS_CONFIRMATION = 12161,
  ERROR_HTTP_COOKIE_DECLINED = 12162,
  ERROR_INTERNET_DISCONNECTED = 12163,
  ERROR_INTERNET_SERVER_UNREACHABLE = 12164,
  ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165,
  ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT = 12166,
  ERROR_INTERNET_UNABLE_TO_DOWNLOAD_SCRIPT = 12167,
  ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION = 12168,
  ERROR_INTERNET_SEC_INVALID_CERT = 12169,
  ERROR_INTERNET_SEC_CERT_REVOKED = 12170,
  ERROR_INTERNET_FAILED_DUETOSECURITYCHECK = 12171,
  ERROR_INTERNET_NOT_INITIALIZED = 12172,
  ERROR_INTERNET_NEED_MSN_SSPI_PKG = 12173,
  ERROR_INTERNET_LOGIN_FAILURE_DISPLAY_ENTITY_BODY = 12174,
};

}  // namespace

// One case per known code and no default, so that a code added to the enumeration without a
// text is reported by the compiler; every other value falls through to the fixed text.
std::string_view WinInetErrorText(uint32_t code) noexcept {
  switch (static_cast<TWinInetErrorCode>(code)) {
    case ERROR_INTERNET_OUT_OF_HANDLES:
      return "No more handles could be generated at this time.";
    case ERROR_INTERNET_TIMEOUT:
      return "The request has timed out.";
    case ERROR_INTERNET_EXTENDED_ERROR:
      return "An extended error was returned from the server. This is typically a string or buffer containing "
             "a verbose error message. Call InternetGetLastResponseInfo to retrieve the error text.";
    case ERROR_INTERNET_INTERNAL_ERROR:
      return "An internal error has occurred.";
    case ERROR_INTERNET_INVALID_URL:
      return "The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return "The URL scheme could not be recognized, or is not supported.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "The server name could not be resolved.";
    case ERROR_INTERNET_PROTOCOL_NOT_FOUND:
      return "The requested protocol could not be located.";
    case ERROR_INTERNET_INVALID_OPTION:
      return "A request to InternetQueryOption or InternetSetOption specified an invalid option value.";
    case ERROR_INTERNET_BAD_OPTION_LENGTH:
      return "The length of an option supplied to InternetQueryOption or InternetSetOption is incorrect for "
             "the type of option specified.";
    case ERROR_INTERNET_OPTION_NOT_SETTABLE:
      return "The requested option cannot be set, only queried.";
    case ERROR_INTERNET_SHUTDOWN:
      return "The Win32 Internet function support is being shut down or unloaded.";
    case ERROR_INTERNET_INCORRECT_USER_NAME:
      return "The request to connect and log on to an FTP server could not be completed because the supplied "
             "user name is incorrect.";
    case ERROR_INTERNET_INCORRECT_PASSWORD:
      return "The request to connect and log on to an FTP server could not be completed because the supplied "
             "password is incorrect.";
    case ERROR_INTERNET_LOGIN_FAILURE:
      return "The request to connect and log on to an FTP server failed.";
    case ERROR_INTERNET_INVALID_OPERATION:
      return "The requested operation is invalid.";
    case ERROR_INTERNET_OPERATION_CANCELLED:
      return "The operation was canceled, usually because the handle on which the request was operating was "
             "closed before the operation completed.";
    case ERROR_INTERNET_INCORRECT_HANDLE_TYPE:
      return "The type of handle supplied is incorrect for this operation.";
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE:
      return "The requested operation cannot be carried out because the handle supplied is not in the correct state.";
    case ERROR_INTERNET_NOT_PROXY_REQUEST:
      return "The request cannot be made via a proxy.";
    case ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND:
      return "A required registry value could not be located.";
    case ERROR_INTERNET_BAD_REGISTRY_PARAMETER:
      return "A required registry value was located but is an incorrect type or has an invalid value.";
    case ERROR_INTERNET_NO_DIRECT_ACCESS:
      return "Direct network access cannot be made at this time.";
    case ERROR_INTERNET_NO_CONTEXT:
      return "An asynchronous request could not be made because a zero context value was supplied.";
    case ERROR_INTERNET_NO_CALLBACK:
      return "An asynchronous request could not be made because a callback function has not been set.";
    case ERROR_INTERNET_REQUEST_PENDING:
      return "The required operation could not be completed because one or more requests are pending.";
    case ERROR_INTERNET_INCORRECT_FORMAT:
      return "The format of the request is invalid.";
    case ERROR_INTERNET_ITEM_NOT_FOUND:
      return "The requested item could not be located.";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return "The attempt to connect to the server failed.";
    case ERROR_INTERNET_CONNECTION_ABORTED:
      return "The connection with the server has been terminated.";
    case ERROR_INTERNET_CONNECTION_RESET:
      return "The connection with the server has been reset.";
    case ERROR_INTERNET_FORCE_RETRY:
      return "The Win32 Internet function needs to redo the request.";
    case ERROR_INTERNET_INVALID_PROXY_REQUEST:
      return "The request to the proxy was invalid.";
    case ERROR_INTERNET_NEED_UI:
      return "A user interface or other blocking operation has been requested.";
    case ERROR_INTERNET_HANDLE_EXISTS:
      return "The request failed because the handle already exists.";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      return "SSL certificate date that was received from the server is bad. The certificate is expired.";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
      return "SSL certificate common name (host name field) is incorrect, for example, if you entered "
             "shop.example.org and the common name on the certificate says www.example.net.";
    case ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR:
      return "The application is moving from a non-SSL to an SSL connection because of a redirect.";
    case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR:
      return "The application is moving from an SSL to an non-SSL connection because of a redirect.";
    case ERROR_INTERNET_MIXED_SECURITY:
      return "The content is not entirely secure. Some of the content being viewed may have come from "
             "unsecured servers.";
    case ERROR_INTERNET_CHG_POST_IS_NON_SECURE:
      return "The application is posting and attempting to change multiple lines of text on a server that is "
             "not secure.";
    case ERROR_INTERNET_POST_IS_NON_SECURE:
      return "The application is posting data to a server that is not secure.";
    case ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED:
      return "The server is requesting client authentication.";
    case ERROR_INTERNET_INVALID_CA:
      return "The function is unfamiliar with the Certificate Authority that generated the server's certificate.";
    case ERROR_INTERNET_CLIENT_AUTH_NOT_SETUP:
      return "Client authorization is not set up on this computer.";
    case ERROR_INTERNET_ASYNC_THREAD_FAILED:
      return "The application could not start an asynchronous thread.";
    case ERROR_INTERNET_REDIRECT_SCHEME_CHANGE:
      return "The function could not handle the redirection, because the scheme changed (for example, HTTP to FTP).";
    case ERROR_INTERNET_DIALOG_PENDING:
      return "Another thread has a password dialog box in progress.";
    case ERROR_INTERNET_RETRY_DIALOG:
      return "The dialog box should be retried.";
    case ERROR_INTERNET_HTTPS_HTTP_SUBMIT_REDIR:
      return "The data being submitted to an SSL connection is being redirected to a non-SSL connection.";
    case ERROR_INTERNET_INSERT_CDROM:
      return "The request requires a CD-ROM to be inserted in the CD-ROM drive to locate the resource requested.";
    case ERROR_INTERNET_FORTEZZA_LOGIN_NEEDED:
      return "The requested resource requires Fortezza authentication.";
    case ERROR_INTERNET_SEC_CERT_ERRORS:
      return "The SSL certificate contains errors.";
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
      return "ERROR_INTERNET_SEC_CERT_REV_FAILED";
    case ERROR_FTP_TRANSFER_IN_PROGRESS:
      return "The requested operation cannot be made on the FTP session handle because an operation is already "
             "in progress.";
    case ERROR_FTP_DROPPED:
      return "The FTP operation was not completed because the session was aborted.";
    case ERROR_FTP_NO_PASSIVE_MODE:
      return "Passive mode is not available on the server.";
    case ERROR_GOPHER_PROTOCOL_ERROR:
      return "An error was detected while parsing data returned from the Gopher server.";
    case ERROR_GOPHER_NOT_FILE:
      return "The request must be made for a file locator.";
    case ERROR_GOPHER_DATA_ERROR:
      return "An error was detected while receiving data from the Gopher server.";
    case ERROR_GOPHER_END_OF_DATA:
      return "The end of the data has been reached.";
    case ERROR_GOPHER_INVALID_LOCATOR:
      return "The supplied locator is not valid.";
    case ERROR_GOPHER_INCORRECT_LOCATOR_TYPE:
      return "The type of the locator is not correct for this operation.";
    case ERROR_GOPHER_NOT_GOPHER_PLUS:
      return "The requested operation can be made only against a Gopher+ server, or with a locator that "
             "specifies a Gopher+ operation.";
    case ERROR_GOPHER_ATTRIBUTE_NOT_FOUND:
      return "The requested attribute could not be located.";
    case ERROR_GOPHER_UNKNOWN_LOCATOR:
      return "The locator type is unknown.";
    case ERROR_HTTP_HEADER_NOT_FOUND:
      return "The requested header could not be located.";
    case ERROR_HTTP_DOWNLEVEL_SERVER:
      return "The server did not return any headers.";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return "The server response could not be parsed.";
    case ERROR_HTTP_INVALID_HEADER:
      return "The supplied header is invalid.";
    case ERROR_HTTP_INVALID_QUERY_REQUEST:
      return "The request made to HttpQueryInfo is invalid.";
    case ERROR_HTTP_HEADER_ALREADY_EXISTS:
      return "The header could not be added because it already exists.";
    case ERROR_HTTP_REDIRECT_FAILED:
      return "The redirection failed because either the scheme changed (for example, HTTP to FTP) or all "
             "attempts made to redirect failed (default is five attempts).";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
      return "The application experienced an internal error loading the SSL libraries.";
    case ERROR_INTERNET_UNABLE_TO_CACHE_FILE:
      return "The function was unable to cache the file.";
    case ERROR_INTERNET_TCPIP_NOT_INSTALLED:
      return "The required protocol stack is not loaded and the application cannot start WinSock.";
    case ERROR_HTTP_NOT_REDIRECTED:
      return "The HTTP request was not redirected.";
    case ERROR_HTTP_COOKIE_NEEDS_CONFIRMATION:
      return "The HTTP cookie requires confirmation.";
    case ERROR_HTTP_COOKIE_DECLINED:
      return "The HTTP cookie was declined by the server.";
    case ERROR_INTERNET_DISCONNECTED:
      return "The Internet connection has been lost.";
    case ERROR_INTERNET_SERVER_UNREACHABLE:
      return "The Web site or server indicated is unreachable.";
    case ERROR_INTERNET_PROXY_SERVER_UNREACHABLE:
      return "The designated proxy server cannot be reached.";
    case ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT:
      return "There was an error in the automatic proxy configuration script.";
    case ERROR_INTERNET_UNABLE_TO_DOWNLOAD_SCRIPT:
      return "The automatic proxy configuration script could not be downloaded. The "
             "INTERNET_FLAG_MUST_CACHE_REQUEST flag was set.";
    case ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION:
      return "The redirection requires user confirmation.";
    case ERROR_INTERNET_SEC_INVALID_CERT:
      return "SSL certificate is invalid.";
    case ERROR_INTERNET_SEC_CERT_REVOKED:
      return "SSL certificate was revoked.";
    case ERROR_INTERNET_FAILED_DUETOSECURITYCHECK:
      return "The function failed due to a security check.";
    case ERROR_INTERNET_NOT_INITIALIZED:
      return "Initialization of the Win32 Internet API has not occurred. Indicates that a higher-level "
             "function, such as InternetOpen, has not been called yet.";
    case ERROR_INTERNET_NEED_MSN_SSPI_PKG:
      return "Not currently implemented.";
    case ERROR_INTERNET_LOGIN_FAILURE_DISPLAY_ENTITY_BODY:
      return "The MS-Logoff digest header has been returned from the Web site. This header specifically "
             "instructs the digest package to purge credentials for the associated realm.";
  }
  return LoadResString(SUnknownApiError);
}

void RaiseWinInetError() {
  const uint32_t code = rtl::GetLastError();
  if (code <= 12000) rtl::RaiseLastOSError();
  throw EWinInetApiError(rtl::Format(LoadResString(SWinInetErrorFmt), WinInetErrorText(code), code), code);
}

}  // namespace inet
