#include "platform/wininet/Headers.h"

#include "platform/rtl/Text.h"

#include <algorithm>
#include <array>

namespace wininet::detail {

namespace {

// Header names by query code; "" marks codes that answer something other than one header.
constexpr std::array<std::string_view, HTTP_QUERY_MAX + 1> kQueryNames = {
    "MIME-Version", "Content-Type", "Content-Transfer-Encoding", "Content-ID",
    "Content-Description", "Content-Length", "Content-Language", "Allow", "Public", "Date",
    "Expires", "Last-Modified", "Message-ID", "URI", "Derived-From", "Cost", "Link", "Pragma",
    "",  // 18 version
    "",  // 19 status code
    "",  // 20 status text
    "",  // 21 raw headers
    "",  // 22 raw headers with CR LF
    "Connection", "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language",
    "Authorization", "Content-Encoding", "Forwarded", "From", "If-Modified-Since", "Location",
    "Orig-URI", "Referer", "Retry-After", "Server", "Title", "User-Agent", "WWW-Authenticate",
    "Proxy-Authenticate", "Accept-Ranges", "Set-Cookie", "Cookie",
    "",  // 45 request method
    "Refresh", "Content-Disposition", "Age", "Cache-Control", "Content-Base",
    "Content-Location", "Content-MD5", "Content-Range", "ETag", "Host", "If-Match",
    "If-None-Match", "If-Range", "If-Unmodified-Since", "Max-Forwards", "Proxy-Authorization",
    "Range", "Transfer-Encoding", "Upgrade", "Vary", "Via", "Warning", "Expect",
    "Proxy-Connection", "Unless-Modified-Since",
    "",  // 71 echo request
    "",  // 72 echo reply
    "",  // 73 echo headers
    "",  // 74 echo headers with CR LF
    "",  // 75 proxy support
    "Authentication-Info",
    "",  // 77
    "",  // 78
};
static_assert(kQueryNames.size() == 79);

constexpr std::array<bool, 256> MakeTokenTable() {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kTokenChars = MakeTokenTable();

[[nodiscard]] std::string_view StripLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Finds the index-th field of that name; the answer moves the index on.
[[nodiscard]] DWORD AnswerField(const std::vector<HeaderField>& fields, std::string_view name,
                                DWORD index, QueryAnswer& out) {
  DWORD seen = 0;
  for (const HeaderField& f : fields) {
    if (!rtl::SameText(f.name, name)) continue;
    if (seen++ == index) {
      out.value = f.value;
      out.multiValued = true;
      return 0;
    }
  }
  return ERROR_HTTP_HEADER_NOT_FOUND;
}

[[nodiscard]] DWORD AnswerWhole(std::string value, DWORD index, QueryAnswer& out) {
  if (index != 0) return ERROR_HTTP_HEADER_NOT_FOUND;
  out.value = std::move(value);
  out.multiValued = false;
  return 0;
}

}  // namespace

bool IsHeaderToken(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!kTokenChars[static_cast<unsigned char>(c)]) return false;
  return true;
}

std::string_view QueryHeaderName(DWORD code) {
  return code < kQueryNames.size() ? kQueryNames[code] : std::string_view();
}

const HeaderField* ResponseHead::Find(std::string_view name, size_t occurrence) const {
  for (const HeaderField& f : fields)
    if (rtl::SameText(f.name, name) && occurrence-- == 0) return &f;
  return nullptr;
}

std::string_view UnsupportedTransferCoding(const ResponseHead& head) {
  for (size_t i = 0; const HeaderField* f = head.Find("Transfer-Encoding", i); ++i) {
    std::string_view list = f->value;
    while (!list.empty()) {
      const size_t comma = list.find(',');
      std::string_view coding = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      coding = rtl::Trim(coding);
      if (!coding.empty() && !rtl::SameText(coding, "chunked")) return coding;
    }
  }
  return {};
}

bool AddResponseLine(ResponseHead& head, std::string_view line) {
  head.byteCount += DWORD(line.size());
  if (head.byteCount > kMaxResponseHeadBytes) return false;
  std::string_view text = StripLineEnd(line);
  if (head.statusLine.empty()) {
    // "HTTP/1.1 200 OK"; the reason phrase may be missing.
    if (!rtl::StartsText("HTTP/", text)) return false;
    head.statusLine.assign(text);
    size_t sp = text.find(' ');
    head.version.assign(text.substr(0, sp));
    if (sp == std::string_view::npos) return false;
    std::string_view rest = text.substr(sp + 1);
    size_t sp2 = rest.find(' ');
    std::string_view code = rest.substr(0, sp2);
    if (code.size() != 3) return false;
    DWORD value = 0;
    for (char c : code) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + DWORD(c - '0');
    }
    head.statusCode = value;
    if (sp2 != std::string_view::npos) head.reasonPhrase.assign(rtl::Trim(rest.substr(sp2 + 1)));
    return true;
  }
  if (text.empty()) {
    head.complete = true;
    return true;
  }
  if (text.front() == ' ' || text.front() == '\t') {
    // A folded continuation of the previous field.
    if (!head.fields.empty()) {
      std::string_view more = rtl::Trim(text);
      if (!more.empty()) {
        std::string& v = head.fields.back().value;
        if (!v.empty()) v += ' ';
        v.append(more);
      }
    }
    return true;
  }
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return true;  // not a field; ignored as WinInet does
  head.fields.push_back({std::string(rtl::Trim(text.substr(0, colon))),
                         std::string(rtl::Trim(text.substr(colon + 1))), false});
  return true;
}

const HeaderField* RequestHeaders::Find(std::string_view name, size_t occurrence) const {
  for (const HeaderField& f : fields_)
    if (rtl::SameText(f.name, name) && occurrence-- == 0) return &f;
  return nullptr;
}

void RequestHeaders::SetLayerField(std::string_view name, std::string value) {
  for (HeaderField& f : fields_) {
    if (!rtl::SameText(f.name, name)) continue;
    if (f.layerOwned) f.value = std::move(value);
    return;
  }
  fields_.push_back({std::string(name), std::move(value), true});
}

size_t RequestHeaders::RemoveAll(std::string_view name) {
  size_t before = fields_.size();
  std::erase_if(fields_, [&](const HeaderField& f) { return rtl::SameText(f.name, name); });
  return before - fields_.size();
}

DWORD RequestHeaders::Apply(std::string_view text, DWORD modifiers) {
  bool any = false;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    if (line.empty()) continue;
    any = true;
    if (DWORD error = ApplyLine(line, modifiers)) return error;
  }
  return any ? 0 : ERROR_INVALID_PARAMETER;
}

DWORD RequestHeaders::ApplyLine(std::string_view line, DWORD modifiers) {
  if (line.find_first_of("\r\n") != std::string_view::npos) return ERROR_HTTP_INVALID_HEADER;
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return ERROR_HTTP_INVALID_HEADER;
  std::string_view name = rtl::Trim(line.substr(0, colon));
  std::string_view value = rtl::Trim(line.substr(colon + 1));
  if (!IsHeaderToken(name)) return ERROR_HTTP_INVALID_HEADER;

  auto first = std::find_if(fields_.begin(), fields_.end(),
                            [&](const HeaderField& f) { return rtl::SameText(f.name, name); });
  const bool exists = first != fields_.end();

  if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
    if (value.empty()) {
      if (!exists) return ERROR_HTTP_HEADER_NOT_FOUND;
      RemoveAll(name);
      return 0;
    }
    if (!exists) {
      if (!(modifiers & HTTP_ADDREQ_FLAG_ADD)) return ERROR_HTTP_HEADER_NOT_FOUND;
      fields_.push_back({std::string(name), std::string(value), false});
      return 0;
    }
    first->value.assign(value);
    first->layerOwned = false;
    return 0;
  }
  if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) {
    if (exists) return ERROR_HTTP_HEADER_ALREADY_EXISTS;
    fields_.push_back({std::string(name), std::string(value), false});
    return 0;
  }
  if (modifiers & (HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA | HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)) {
    if (exists) {
      first->value += (modifiers & HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON) ? "; " : ", ";
      first->value.append(value);
      return 0;
    }
  }
  if (value.empty()) return ERROR_HTTP_INVALID_HEADER;
  if (exists && first->layerOwned) {
    // The caller's line takes the place of the layer's own header of that name.
    first->value.assign(value);
    first->layerOwned = false;
    return 0;
  }
  fields_.push_back({std::string(name), std::string(value), false});
  return 0;
}

DWORD QueryResponse(const ResponseHead& head, DWORD code, std::string_view customName, DWORD index,
                    QueryAnswer& out) {
  switch (code) {
    case HTTP_QUERY_VERSION:
      return AnswerWhole(head.version, index, out);
    case HTTP_QUERY_STATUS_CODE:
      return AnswerWhole(std::to_string(head.statusCode), index, out);
    case HTTP_QUERY_STATUS_TEXT:
      return AnswerWhole(head.reasonPhrase, index, out);
    case HTTP_QUERY_RAW_HEADERS:
    case HTTP_QUERY_RAW_HEADERS_CRLF: {
      const std::string_view sep = code == HTTP_QUERY_RAW_HEADERS ? std::string_view("\0", 1) : "\r\n";
      std::string all = head.statusLine;
      all += sep;
      for (const HeaderField& f : head.fields) {
        all += f.name;
        all += ": ";
        all += f.value;
        all += sep;
      }
      all += sep;
      return AnswerWhole(std::move(all), index, out);
    }
    case HTTP_QUERY_CUSTOM:
      return AnswerField(head.fields, customName, index, out);
    default:
      break;
  }
  if (code > HTTP_QUERY_MAX) return ERROR_HTTP_INVALID_QUERY_REQUEST;
  std::string_view name = QueryHeaderName(code);
  if (name.empty()) return ERROR_HTTP_HEADER_NOT_FOUND;
  return AnswerField(head.fields, name, index, out);
}

DWORD QueryRequest(const RequestHeaders& headers, std::string_view requestLine, std::string_view verb,
                   DWORD code, std::string_view customName, DWORD index, QueryAnswer& out) {
  switch (code) {
    case HTTP_QUERY_REQUEST_METHOD:
      return AnswerWhole(std::string(verb), index, out);
    case HTTP_QUERY_RAW_HEADERS:
    case HTTP_QUERY_RAW_HEADERS_CRLF: {
      const std::string_view sep = code == HTTP_QUERY_RAW_HEADERS ? std::string_view("\0", 1) : "\r\n";
      std::string all(requestLine);
      all += sep;
      for (const HeaderField& f : headers.Fields()) {
        all += f.name;
        all += ": ";
        all += f.value;
        all += sep;
      }
      all += sep;
      return AnswerWhole(std::move(all), index, out);
    }
    case HTTP_QUERY_CUSTOM:
      return AnswerField(headers.Fields(), customName, index, out);
    default:
      break;
  }
  if (code > HTTP_QUERY_MAX) return ERROR_HTTP_INVALID_QUERY_REQUEST;
  std::string_view name = QueryHeaderName(code);
  if (name.empty()) return ERROR_HTTP_HEADER_NOT_FOUND;
  return AnswerField(headers.Fields(), name, index, out);
}

}  // namespace wininet::detail
