// Request and response headers of a request handle, and the HttpQueryInfo rules over them.
//
// Request headers are an ordered list of name/value entries. The layer's own entries (Host,
// User-Agent, Accept, Referer, Pragma) are ordinary entries marked as the layer's, so a caller's
// line of the same name replaces them instead of being sent twice. Response heads are parsed
// from the raw lines libcurl hands over, one head per status line (1xx heads included), with
// obs-folded continuation lines joined by a blank and each head's size kept under
// kMaxResponseHeadBytes.
#pragma once

#include "platform/wininet/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wininet::detail {

inline constexpr size_t kMaxResponseHeadBytes = 256 * 1024;

struct HeaderField {
  std::string name;
  std::string value;
  bool layerOwned = false;
};

struct ResponseHead {
  std::string statusLine;
  std::string version;  // "HTTP/1.1"
  std::string reasonPhrase;
  DWORD statusCode = 0;
  std::vector<HeaderField> fields;
  DWORD byteCount = 0;  // bytes of the head on the wire
  bool complete = false;

  [[nodiscard]] bool IsInterim() const { return statusCode >= 100 && statusCode < 200; }
  [[nodiscard]] const HeaderField* Find(std::string_view name, size_t occurrence = 0) const;
};

// The first transfer coding that the head's Transfer-Encoding fields name other than chunked
// (as written, with any parameters: libcurl decodes "chunked" alone), or "" when there is none.
[[nodiscard]] std::string_view UnsupportedTransferCoding(const ResponseHead& head);

// Feeds one raw header line (with its CR LF) into head. Returns false when the line cannot
// belong to an HTTP head (a bad status line) or the head grew past its limit.
[[nodiscard]] bool AddResponseLine(ResponseHead& head, std::string_view line);

class RequestHeaders {
 public:
  [[nodiscard]] const std::vector<HeaderField>& Fields() const { return fields_; }
  [[nodiscard]] const HeaderField* Find(std::string_view name, size_t occurrence = 0) const;
  // Sets the layer's own entry of that name, unless the caller has one of their own.
  void SetLayerField(std::string_view name, std::string value);
  // Removes every entry of that name; returns how many were removed.
  size_t RemoveAll(std::string_view name);
  // Applies a text of one or more CR LF-separated "Name: Value" lines with HttpAddRequestHeaders
  // modifiers. Returns 0 or the error code of the first line that failed.
  [[nodiscard]] DWORD Apply(std::string_view text, DWORD modifiers);

 private:
  [[nodiscard]] DWORD ApplyLine(std::string_view line, DWORD modifiers);
  std::vector<HeaderField> fields_;
};

// The header name of a query code, or "" for codes that are not a single header.
[[nodiscard]] std::string_view QueryHeaderName(DWORD code);

// True for names made only of token characters.
[[nodiscard]] bool IsHeaderToken(std::string_view name);

struct QueryAnswer {
  std::string value;
  bool multiValued = false;  // the index moves on after a success
};

// Answers a query code (without modifier flags) over a response head. Returns 0 or the error.
[[nodiscard]] DWORD QueryResponse(const ResponseHead& head, DWORD code, std::string_view customName,
                                  DWORD index, QueryAnswer& out);
// The same over the request's headers, with its request line and verb.
[[nodiscard]] DWORD QueryRequest(const RequestHeaders& headers, std::string_view requestLine,
                                 std::string_view verb, DWORD code, std::string_view customName,
                                 DWORD index, QueryAnswer& out);

}  // namespace wininet::detail
