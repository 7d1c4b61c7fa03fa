// Response heads: raw header lines are fed to the head parser the way the transfer feeds what
// libcurl hands over (one line at a time, a new head after each complete one, the transfer
// given up at the first line refused), then every head is queried the way HttpQueryInfoA
// queries it: every query code and a custom name for each field name, stepping the index while the
// answer moves it on, each answer copied into a buffer of the size asked for.
//
// Checked: the parser's byte count and limit, a well-formed status line, fields that are
// trimmed and free of line breaks; every header code answers exactly the fields of its name, in
// order, then "not found"; whole-head answers give one value only; the two raw-header forms
// agree; the transfer coding the transfer refuses is one element of Transfer-Encoding other
// than chunked; a buffer one byte short is refused and reports the size that then succeeds, and
// no copy writes past the buffer.
//
// Input: the raw head text; every LF ends a line (kept with it, as libcurl keeps it).
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/Headers.h"

namespace {

using namespace wininet;
using namespace wininet::detail;

// HttpQueryInfoA's copy of a text answer: the size with the NUL is asked for when the buffer is
// missing or short; on success the length is the text's, without the NUL.
DWORD CopyAnswer(const std::string& value, char* buffer, DWORD* length) {
  const DWORD needed = DWORD(value.size() + 1);
  if (!buffer || *length < needed) {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  *length = DWORD(value.size());
  return 0;
}

// Copies an answer as a caller does: asks for the size, then passes a buffer of exactly that
// size (heap-allocated, so that a write past it is caught), after one a byte short.
void CheckBufferRule(const std::string& value) {
  DWORD length = 0;
  fuzz::Check(CopyAnswer(value, nullptr, &length) == ERROR_INSUFFICIENT_BUFFER, "a missing buffer was accepted");
  fuzz::Check(length == value.size() + 1, "the size asked for is not the text's with its NUL");
  const DWORD needed = length;
  if (needed > 1) {
    auto shortBuffer = std::make_unique<char[]>(needed - 1);
    DWORD shortLength = needed - 1;
    fuzz::Check(CopyAnswer(value, shortBuffer.get(), &shortLength) == ERROR_INSUFFICIENT_BUFFER,
                "a buffer one byte short was accepted");
    fuzz::Check(shortLength == needed, "a short buffer reports another size");
  }
  auto buffer = std::make_unique<char[]>(needed);
  fuzz::Check(CopyAnswer(value, buffer.get(), &length) == 0, "the size asked for does not suffice");
  fuzz::Check(length == value.size() && std::memcmp(buffer.get(), value.data(), value.size()) == 0 &&
                  buffer[value.size()] == '\0',
              "the copied answer differs from the answer");
}

[[nodiscard]] size_t CountFields(const ResponseHead& head, std::string_view name) {
  size_t n = 0;
  for (const HeaderField& f : head.fields)
    if (rtl::SameText(f.name, name)) ++n;
  return n;
}

// Steps the index from 0 as HttpQueryInfoA's callers do: every field of that name, in order,
// then "not found".
void CheckFieldQuery(const ResponseHead& head, DWORD code, std::string_view name) {
  const size_t count = CountFields(head, name);
  DWORD index = 0;
  for (;;) {
    QueryAnswer answer;
    const DWORD error = QueryResponse(head, code, name, index, answer);
    if (error) {
      fuzz::Check(error == ERROR_HTTP_HEADER_NOT_FOUND, "a header query failed with another error", name);
      fuzz::Check(index == count, "index stepping stopped before the last field of its name", name);
      return;
    }
    fuzz::Check(index < count, "a header query answered past the last field of its name", name);
    fuzz::Check(answer.multiValued, "a header answer does not move the index on", name);
    const HeaderField* field = head.Find(name, index);
    fuzz::Check(field != nullptr && field->value == answer.value, "a header answer is not its field's value", name);
    CheckBufferRule(answer.value);
    ++index;
  }
}

// Codes that answer the head as a whole: once at index 0, never at index 1.
void CheckWholeQuery(const ResponseHead& head, DWORD code, std::string& answerOut) {
  QueryAnswer answer;
  fuzz::Check(QueryResponse(head, code, {}, 0, answer) == 0, "a whole-head query failed");
  fuzz::Check(!answer.multiValued, "a whole-head answer moves the index on");
  CheckBufferRule(answer.value);
  QueryAnswer again;
  fuzz::Check(QueryResponse(head, code, {}, 1, again) == ERROR_HTTP_HEADER_NOT_FOUND,
              "a whole-head query answered at index 1");
  answerOut = std::move(answer.value);
}

void CheckHead(const ResponseHead& head) {
  fuzz::Check(head.byteCount <= kMaxResponseHeadBytes, "an accepted head is over its limit");
  fuzz::Check(rtl::StartsText("HTTP/", head.statusLine) && head.statusCode <= 999,
              "an accepted status line is malformed", head.statusLine);
  for (const HeaderField& f : head.fields) {
    fuzz::Check(f.name.find_first_of(":\n") == std::string::npos, "a field name holds a colon or LF", f.name);
    fuzz::Check(f.value.find('\n') == std::string::npos, "a field value holds an LF", f.value);
    fuzz::Check(rtl::Trim(f.name) == f.name && rtl::Trim(f.value) == f.value, "a field is not trimmed", f.name);
  }

  // The coding that ends a transfer is one trimmed element, other than chunked, of a
  // Transfer-Encoding field.
  if (const std::string_view coding = UnsupportedTransferCoding(head); !coding.empty()) {
    bool inField = false;
    for (size_t i = 0; const HeaderField* f = head.Find("Transfer-Encoding", i); ++i)
      inField = inField || f->value.find(coding) != std::string::npos;
    fuzz::Check(inField && coding.find(',') == std::string_view::npos && rtl::Trim(coding) == coding &&
                    !rtl::SameText(coding, "chunked"),
                "the refused transfer coding is not one element of Transfer-Encoding", coding);
  }

  std::string text;
  CheckWholeQuery(head, HTTP_QUERY_VERSION, text);
  fuzz::Check(text == head.version, "the version answer is not the head's");
  CheckWholeQuery(head, HTTP_QUERY_STATUS_CODE, text);
  fuzz::Check(text == std::to_string(head.statusCode), "the status code answer is not the head's", text);
  CheckWholeQuery(head, HTTP_QUERY_STATUS_TEXT, text);
  fuzz::Check(text == head.reasonPhrase, "the status text answer is not the head's");

  std::string raw, crlf;
  CheckWholeQuery(head, HTTP_QUERY_RAW_HEADERS, raw);
  CheckWholeQuery(head, HTTP_QUERY_RAW_HEADERS_CRLF, crlf);
  // Every NUL of the first form is a CR LF of the second, ending the status line, each field
  // and the head.
  std::string expected = head.statusLine + "\r\n";
  for (const HeaderField& f : head.fields) expected += f.name + ": " + f.value + "\r\n";
  expected += "\r\n";
  fuzz::Check(crlf == expected, "the CR LF raw headers are not the status line and fields");
  fuzz::Check(raw.size() + head.fields.size() + 2 == crlf.size(), "the two raw-header forms differ in size");

  for (DWORD code = 0; code <= HTTP_QUERY_MAX + 1; ++code) {
    if (code == HTTP_QUERY_VERSION || code == HTTP_QUERY_STATUS_CODE || code == HTTP_QUERY_STATUS_TEXT ||
        code == HTTP_QUERY_RAW_HEADERS || code == HTTP_QUERY_RAW_HEADERS_CRLF)
      continue;
    const std::string_view name = QueryHeaderName(code);
    if (!name.empty()) {
      CheckFieldQuery(head, code, name);
      continue;
    }
    QueryAnswer answer;
    const DWORD error = QueryResponse(head, code, {}, 0, answer);
    fuzz::Check(error == (code > HTTP_QUERY_MAX ? ERROR_HTTP_INVALID_QUERY_REQUEST : ERROR_HTTP_HEADER_NOT_FOUND),
                "a code without a header gave an answer or the wrong error");
  }
  // Each name once: stepping through every field of a name is already linear in the fields.
  std::unordered_set<std::string> names;
  for (const HeaderField& f : head.fields)
    if (names.insert(rtl::LowerCase(f.name)).second) CheckFieldQuery(head, HTTP_QUERY_CUSTOM, f.name);
  CheckFieldQuery(head, HTTP_QUERY_CUSTOM, "X-Not-Sent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  std::vector<std::unique_ptr<ResponseHead>> heads;
  size_t fed = 0;
  while (!input.empty()) {
    const size_t lf = input.find('\n');
    const std::string_view line = input.substr(0, lf == std::string_view::npos ? input.size() : lf + 1);
    input.remove_prefix(line.size());
    if (heads.empty() || heads.back()->complete) {
      heads.push_back(std::make_unique<ResponseHead>());
      fed = 0;
    }
    ResponseHead& head = *heads.back();
    fed += line.size();
    const bool accepted = AddResponseLine(head, line);
    fuzz::Check(head.byteCount == fed, "the head's byte count is not the bytes fed");
    if (!accepted) {
      // The transfer stops here; a refused head is never queried.
      heads.pop_back();
      break;
    }
  }
  for (const auto& head : heads) CheckHead(*head);
  return 0;
}
