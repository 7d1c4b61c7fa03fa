// InternetQueryOptionA and InternetSetOptionA over the handles' option values.
//
// A probe (NULL buffer) of a known option fails with 122 and writes the option's natural size
// on any handle, whatever its kind, so that a caller can size its buffer before the real call;
// the real call then checks the handle kind (12018), the length (122 for queries, 12010 for
// sets) and whether the option can be set at all (12011).
#include "platform/wininet/Errors.h"
#include "platform/wininet/Handles.h"
#include "platform/wininet/Transfer.h"

#include <array>
#include <cstring>
#include <mutex>

namespace wininet {

using namespace detail;

namespace {

// Each kind is one bit, so a table row can name several at once; kmNil stands for a call made with
// a null handle, and kmAny is 1+2+4+8 = 15.
enum KindMask : uint8_t { kmNil = 1, kmSession = 2, kmConnection = 4, kmRequest = 8, kmAny = 15 };
enum ValueType : uint8_t { vtNumber, vtText, vtTimestamps };
// acNone differs from a missing row: the option is known and a probe still gets a size, but
// neither a query nor a set goes through.
enum Access : uint8_t { acQuery = 1, acSet = 2, acBoth = 3, acNone = 0 };

struct OptionInfo {
  DWORD number;
  ValueType type;
  uint8_t kinds;
  uint8_t access;
};

// The kinds column is what makes the unchecked casts and dereferences in ReadNumber and
// WriteNumber valid, so widening a row means revisiting its case there. A new row also needs a
// case or slot in the functions below, and the array size must grow with it: with too few rows the
// rest would be zero-filled entries that match option number 0.
constexpr std::array<OptionInfo, 30> kOptions = {{
    {INTERNET_OPTION_CONNECT_TIMEOUT, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_CONNECT_RETRIES, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_SEND_TIMEOUT, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_RECEIVE_TIMEOUT, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_HANDLE_TYPE, vtNumber, kmSession | kmConnection | kmRequest, acQuery},
    {INTERNET_OPTION_READ_BUFFER_SIZE, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_WRITE_BUFFER_SIZE, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_REQUEST_FLAGS, vtNumber, kmRequest, acQuery},
    {INTERNET_OPTION_EXTENDED_ERROR, vtNumber, kmNil, acQuery},
    {INTERNET_OPTION_OFFLINE_MODE, vtNumber, kmNil | kmSession, acBoth},
    {INTERNET_OPTION_USERNAME, vtText, kmConnection | kmRequest, acBoth},
    {INTERNET_OPTION_PASSWORD, vtText, kmConnection | kmRequest, acBoth},
    {INTERNET_OPTION_SECURITY_FLAGS, vtNumber, kmRequest, acQuery},
    {INTERNET_OPTION_DATAFILE_NAME, vtText, kmRequest, acNone},
    {INTERNET_OPTION_URL, vtText, kmRequest, acQuery},
    {INTERNET_OPTION_SECURITY_CERTIFICATE, vtText, kmRequest, acQuery},
    {INTERNET_OPTION_SECURITY_KEY_BITNESS, vtNumber, kmRequest, acQuery},
    {INTERNET_OPTION_USER_AGENT, vtText, kmNil | kmSession, acBoth},
    {INTERNET_OPTION_PROXY_USERNAME, vtText, kmSession | kmConnection | kmRequest, acBoth},
    {INTERNET_OPTION_PROXY_PASSWORD, vtText, kmSession | kmConnection | kmRequest, acBoth},
    {INTERNET_OPTION_CONNECTED_STATE, vtNumber, kmNil, acBoth},
    {INTERNET_OPTION_SECONDARY_CACHE_KEY, vtText, kmRequest, acBoth},
    {INTERNET_OPTION_REQUEST_PRIORITY, vtNumber, kmRequest, acBoth},
    {INTERNET_OPTION_ERROR_MASK, vtNumber, kmAny, acSet},
    {INTERNET_OPTION_FROM_CACHE_TIMEOUT, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_BYPASS_EDITED_ENTRY, vtNumber, kmAny, acBoth},
    {INTERNET_OPTION_CACHE_TIMESTAMPS, vtTimestamps, kmRequest, acNone},
    {INTERNET_OPTION_MAX_CONNS_PER_SERVER, vtNumber, kmNil, acBoth},
    {INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, vtNumber, kmNil, acBoth},
    {INTERNET_OPTION_IGNORE_OFFLINE, vtNumber, kmRequest, acBoth},
}};

// The result points into the constant table, so it stays valid for the life of the process.
[[nodiscard]] const OptionInfo* FindOption(DWORD number) {
  for (const OptionInfo& o : kOptions)
    if (o.number == number) return &o;
  return nullptr;
}

// The values of the nil handle: the process's own, and the defaults of new sessions.
struct ProcessOptions {
  // Guards the other fields; WithOptionLock takes it whenever the handle is null.
  std::mutex mutex;
  OptionValues values;
  // One flag behind two options: INTERNET_OPTION_OFFLINE_MODE on the null handle and
  // INTERNET_OPTION_CONNECTED_STATE both read and write it.
  bool offline = false;
  std::string userAgent;
  DWORD maxConnsPerServer = 2;
  DWORD maxConnsPer10Server = 4;
};

// Created on first use and never deleted, so calls made while static objects are destroyed at exit
// still find it.
ProcessOptions& Process() {
  static ProcessOptions* p = new ProcessOptions;
  return *p;
}

[[nodiscard]] uint8_t KindBit(const HandleObject* h) {
  if (!h) return kmNil;
  switch (h->kind) {
    case hkSession: return kmSession;
    case hkConnection: return kmConnection;
    case hkRequest: return kmRequest;
  }
  // Zero shares no bit with any row, so a handle of another kind fails every kind check.
  return 0;
}

// Covers just the numbers kept in OptionValues, which the null handle and real handles both have.
// Null means the option is kept elsewhere or is not a number. The pointer leads into v, so use it
// only under the lock that guards v.
[[nodiscard]] DWORD* NumberSlot(OptionValues& v, DWORD option) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &v.connectTimeout;
    case INTERNET_OPTION_CONNECT_RETRIES: return &v.connectRetries;
    case INTERNET_OPTION_SEND_TIMEOUT: return &v.sendTimeout;
    case INTERNET_OPTION_RECEIVE_TIMEOUT: return &v.receiveTimeout;
    case INTERNET_OPTION_READ_BUFFER_SIZE: return &v.readBufferSize;
    case INTERNET_OPTION_WRITE_BUFFER_SIZE: return &v.writeBufferSize;
    case INTERNET_OPTION_ERROR_MASK: return &v.errorMask;
    case INTERNET_OPTION_FROM_CACHE_TIMEOUT: return &v.fromCacheTimeout;
    case INTERNET_OPTION_BYPASS_EDITED_ENTRY: return &v.bypassEditedEntry;
    default: return nullptr;
  }
}

// The text slot of an option on a handle; null when the handle holds none.
[[nodiscard]] std::string* TextSlot(HandleObject* h, DWORD option) {
  // The user agent is the one text the process itself holds; it is read and written under the
  // process mutex, as the caller has locked it for a null handle.
  if (!h) return option == INTERNET_OPTION_USER_AGENT ? &Process().userAgent : nullptr;
  switch (h->kind) {
    case hkSession: {
      // The kind field decides the cast here and in the cases below, so it must match the object's
      // real type.
      auto& s = static_cast<Session&>(*h);
      if (option == INTERNET_OPTION_USER_AGENT) return &s.agent;
      if (option == INTERNET_OPTION_PROXY_USERNAME) return &s.proxyUser;
      if (option == INTERNET_OPTION_PROXY_PASSWORD) return &s.proxyPassword;
      return nullptr;
    }
    case hkConnection: {
      auto& c = static_cast<Connection&>(*h);
      if (option == INTERNET_OPTION_USERNAME) return &c.user;
      if (option == INTERNET_OPTION_PASSWORD) return &c.password;
      if (option == INTERNET_OPTION_PROXY_USERNAME) return &c.proxyUser;
      if (option == INTERNET_OPTION_PROXY_PASSWORD) return &c.proxyPassword;
      return nullptr;
    }
    case hkRequest: {
      auto& r = static_cast<Request&>(*h);
      if (option == INTERNET_OPTION_USERNAME) return &r.user;
      if (option == INTERNET_OPTION_PASSWORD) return &r.password;
      if (option == INTERNET_OPTION_PROXY_USERNAME) return &r.proxyUser;
      if (option == INTERNET_OPTION_PROXY_PASSWORD) return &r.proxyPassword;
      if (option == INTERNET_OPTION_SECONDARY_CACHE_KEY) return &r.secondaryCacheKey;
      return nullptr;
    }
  }
  return nullptr;
}

// Reads a text option. Returns 0, or the error of an option that has no value here.
[[nodiscard]] DWORD ReadText(HandleObject* h, DWORD option, std::string& out) {
  // These request texts are computed or refused here and have no slot to point at, so they are
  // handled before TextSlot is asked.
  if (h && h->kind == hkRequest) {
    auto& r = static_cast<Request&>(*h);
    if (option == INTERNET_OPTION_URL) {
      // This is the address of the current hop: after a followed redirect it gives the new target,
      // not the address the request was opened with.
      out = r.current.Url();
      return 0;
    }
    if (option == INTERNET_OPTION_SECURITY_CERTIFICATE) {
      // The handle kind is right but no TLS connection has been recorded yet, hence a state error;
      // a probe turns it into size 1.
      if (!r.tls.used) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
      out = r.tls.certificate;
      return 0;
    }
    if (option == INTERNET_OPTION_DATAFILE_NAME) return ERROR_INTERNET_INVALID_OPTION;
  }
  std::string* slot = TextSlot(h, option);
  if (!slot) return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
  out = *slot;
  return 0;
}

// Answers computed and process-wide options first, then those of a request, and leaves the rest to
// NumberSlot. Call it under WithOptionLock and after the kind check, since some cases use h
// without testing it.
[[nodiscard]] DWORD ReadNumber(HandleObject* h, DWORD option, DWORD& out) {
  ProcessOptions& p = Process();
  switch (option) {
    case INTERNET_OPTION_HANDLE_TYPE:
      // h cannot be null here, because the option's row leaves out kmNil.
      out = h->kind == hkSession      ? INTERNET_HANDLE_TYPE_INTERNET
            : h->kind == hkConnection ? INTERNET_HANDLE_TYPE_CONNECT_HTTP
                                      : INTERNET_HANDLE_TYPE_HTTP_REQUEST;
      return 0;
    case INTERNET_OPTION_EXTENDED_ERROR:
      out = GetExtendedError();
      return 0;
    case INTERNET_OPTION_OFFLINE_MODE:
      // Besides null, the row admits sessions only, which makes the cast valid.
      out = h ? DWORD(static_cast<Session&>(*h).offline.load()) : DWORD(p.offline);
      return 0;
    case INTERNET_OPTION_CONNECTED_STATE:
      out = p.offline ? INTERNET_STATE_DISCONNECTED : INTERNET_STATE_CONNECTED;
      return 0;
    case INTERNET_OPTION_MAX_CONNS_PER_SERVER:
      out = p.maxConnsPerServer;
      return 0;
    case INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER:
      out = p.maxConnsPer10Server;
      return 0;
    default:
      break;
  }
  if (h && h->kind == hkRequest) {
    auto& r = static_cast<Request&>(*h);
    switch (option) {
      case INTERNET_OPTION_REQUEST_FLAGS:
        out = r.requestFlags;
        return 0;
      case INTERNET_OPTION_SECURITY_FLAGS: {
        // Reports just these four relaxations out of the request's flags; the other flag bits stay
        // hidden from the caller.
        out = r.flags & (SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                         SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTP | SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTPS);
        if (r.tls.used) {
          out |= SECURITY_FLAG_SECURE | SECURITY_FLAG_SSL | SECURITY_FLAG_SSL3;
          // The lower bounds are inclusive: 256 or 128 bits give strong, 112 or 56 medium, 40
          // weak. An unknown cipher is recorded as 0 bits and so counts as weak.
          out |= r.tls.keyBits >= 128  ? SECURITY_FLAG_STRENGTH_STRONG
                 : r.tls.keyBits >= 56 ? SECURITY_FLAG_STRENGTH_MEDIUM
                                       : SECURITY_FLAG_STRENGTH_WEAK;
        }
        return 0;
      }
      case INTERNET_OPTION_SECURITY_KEY_BITNESS:
        if (!r.tls.used) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        out = r.tls.keyBits;
        return 0;
      case INTERNET_OPTION_REQUEST_PRIORITY:
        out = r.requestPriority;
        return 0;
      case INTERNET_OPTION_IGNORE_OFFLINE:
        out = r.ignoreOffline;
        return 0;
      default:
        break;
    }
  }
  // A handle answers from its own values and does not fall back to its parent or the process here.
  DWORD* slot = NumberSlot(h ? h->options : p.values, option);
  if (!slot) return ERROR_INTERNET_INVALID_OPTION;
  out = *slot;
  return 0;
}

// Mirrors ReadNumber's order, with the same need for the lock and the earlier kind check.
[[nodiscard]] DWORD WriteNumber(HandleObject* h, DWORD option, DWORD value) {
  ProcessOptions& p = Process();
  switch (option) {
    case INTERNET_OPTION_OFFLINE_MODE:
      // Any nonzero value means offline, so 5 reads back as 1.
      if (h) static_cast<Session&>(*h).offline = value != 0;
      else p.offline = value != 0;
      return 0;
    case INTERNET_OPTION_CONNECTED_STATE:
      // Either disconnected bit sets the flag; a value with neither, such as
      // INTERNET_STATE_CONNECTED, clears it. Which of the two bits was given is not kept, so a
      // query reports plain INTERNET_STATE_DISCONNECTED.
      p.offline = (value & (INTERNET_STATE_DISCONNECTED | INTERNET_STATE_DISCONNECTED_BY_USER)) != 0;
      return 0;
    case INTERNET_OPTION_MAX_CONNS_PER_SERVER:
      p.maxConnsPerServer = value;
      return 0;
    case INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER:
      p.maxConnsPer10Server = value;
      return 0;
    case INTERNET_OPTION_REQUEST_PRIORITY:
      // The rows of this option and the next admit requests only, so h is a non-null Request.
      static_cast<Request&>(*h).requestPriority = value;
      return 0;
    case INTERNET_OPTION_IGNORE_OFFLINE:
      static_cast<Request&>(*h).ignoreOffline = value;
      return 0;
    default:
      break;
  }
  DWORD* slot = NumberSlot(h ? h->options : p.values, option);
  if (!slot) return ERROR_INTERNET_INVALID_OPTION;
  *slot = value;
  return 0;
}

// Runs fn with the lock that guards the handle's option values held.
template <class Fn>
auto WithOptionLock(HandleObject* h, Fn fn) {
  // The null handle has no session, so the process mutex stands in.
  if (!h) {
    std::lock_guard lock(Process().mutex);
    return fn();
  }
  // Connections and requests share their session's mutex. The transfer engine holds it while
  // libcurl runs, so a query cannot see TLS details half written by a callback. It also holds it
  // during each poll, so an option call from another thread may wait up to 50 ms. Being recursive,
  // it can be taken again by a thread that already has it.
  std::recursive_mutex& m = h->kind == hkSession      ? static_cast<Session&>(*h).mutex
                            : h->kind == hkConnection ? static_cast<Connection&>(*h).session->mutex
                                                      : static_cast<Request&>(*h).session->mutex;
  std::lock_guard lock(m);
  return fn();
}

}  // namespace

namespace detail {
// Returns a copy made under the lock, so later changes to the process values do not reach the
// caller's set.
OptionValues ProcessOptionValues() {
  std::lock_guard lock(Process().mutex);
  return Process().values;
}
}  // namespace detail

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* bufferLength) {
  // Even a probe needs the length pointer, as that is where the size goes.
  if (!bufferLength) return Fail(ERROR_INVALID_PARAMETER);
  std::shared_ptr<HandleObject> object;
  if (handle) {
    // The shared pointer keeps the object alive until this call returns, even if another thread
    // closes the handle meanwhile.
    object = FindHandle(handle);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
  }
  HandleObject* h = object.get();
  const OptionInfo* info = FindOption(option);
  if (!info) return Fail(ERROR_INTERNET_INVALID_OPTION);

  // This must stay ahead of the kind and access checks, or a probe on the wrong kind of handle
  // would report that error instead of a size.
  if (!buffer) {
    DWORD size = sizeof(DWORD);
    if (info->type == vtTimestamps) size = 16;
    if (info->type == vtText) {
      std::string text;
      // The kind test comes first, so ReadText runs only for a handle the row admits. A text "abc"
      // gives 4; a wrong kind or a text without a value gives 1, room for the terminator alone.
      const bool has = (info->kinds & KindBit(h)) &&
                       WithOptionLock(h, [&] { return ReadText(h, option, text); }) == 0;
      size = has ? DWORD(text.size() + 1) : 1;
    }
    *bufferLength = size;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  if (!(info->kinds & KindBit(h))) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // Refuses the set-only INTERNET_OPTION_ERROR_MASK as well as the acNone rows.
  if (!(info->access & acQuery)) return Fail(ERROR_INTERNET_INVALID_OPTION);

  if (info->type == vtText) {
    std::string text;
    // The text is copied under the lock and the caller's buffer is filled after it is released.
    if (DWORD error = WithOptionLock(h, [&] { return ReadText(h, option, text); })) return Fail(error);
    const DWORD needed = DWORD(text.size() + 1);
    // The length counts the terminator on failure but not on success: for "abc" a 3-byte buffer
    // fails and gets 4, while a 4-byte buffer succeeds and gets 3.
    if (*bufferLength < needed) {
      *bufferLength = needed;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), needed);
    *bufferLength = DWORD(text.size());
    return TRUE;
  }
  // A larger buffer is accepted, and only its first four bytes are written.
  if (*bufferLength < sizeof(DWORD)) {
    *bufferLength = sizeof(DWORD);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  DWORD value = 0;
  if (DWORD error = WithOptionLock(h, [&] { return ReadNumber(h, option, value); })) return Fail(error);
  // Copying bytes puts no alignment demand on the caller's buffer.
  std::memcpy(buffer, &value, sizeof value);
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  std::shared_ptr<HandleObject> object;
  if (handle) {
    object = FindHandle(handle);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
  }
  HandleObject* h = object.get();
  const OptionInfo* info = FindOption(option);
  if (!info) return Fail(ERROR_INTERNET_INVALID_OPTION);
  if (!(info->kinds & KindBit(h))) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // Has to precede the acSet test, which an acNone row would also fail, but with the not-settable
  // error.
  if (info->access == acNone) return Fail(ERROR_INTERNET_INVALID_OPTION);
  if (!(info->access & acSet)) return Fail(ERROR_INTERNET_OPTION_NOT_SETTABLE);
  if (!buffer) return Fail(ERROR_INVALID_PARAMETER);

  if (info->type == vtText) {
    const char* text = static_cast<const char*>(buffer);
    // The value ends at the first NUL or at bufferLength, whichever comes first, so "abc" may be
    // passed with length 3 or 4. Length 0 stores an empty text.
    std::string value(text, strnlen(text, bufferLength));
    // A value with a line break is refused whole, before the lock is taken, and the stored text
    // stays as it was.
    if (value.find_first_of("\r\n") != std::string::npos) return Fail(ERROR_INVALID_PARAMETER);
    DWORD error = WithOptionLock(h, [&]() -> DWORD {
      std::string* slot = TextSlot(h, option);
      if (!slot) return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
      *slot = std::move(value);
      return 0;
    });
    return error ? Fail(error) : TRUE;
  }
  // Stricter than the query: a longer buffer is refused too.
  if (bufferLength != sizeof(DWORD)) return Fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
  DWORD value;
  std::memcpy(&value, buffer, sizeof value);
  if (DWORD error = WithOptionLock(h, [&] { return WriteNumber(h, option, value); })) return Fail(error);
  return TRUE;
}

}  // namespace wininet
