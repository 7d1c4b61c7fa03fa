// URL encoding and the header-field splitter.
//
// HTTPEncode then HTTPDecode gives the text back; HTTPDecode of any text either decodes or
// raises EConvertError; ExtractHeaderFields adds only non-empty fields that hold no CR, LF or
// NUL and reports how many it added.
//
// Input: one byte of mode (bit 0 decode, bit 1 stripQuotes), the separators up to the first
// LF, the white space up to the next LF, then the header value.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const uint8_t mode = fuzz::TakeByte(input);
  const std::string_view all = input;
  const std::string_view separators = fuzz::TakeLine(input);
  const std::string_view whiteSpace = fuzz::TakeLine(input);
  const std::string_view content = input;

  const std::string encoded = rtl::HTTPEncode(all);
  fuzz::Check(rtl::HTTPDecode(encoded) == all, "HTTPDecode(HTTPEncode(s)) != s", all);

  try {
    (void)rtl::HTTPDecode(content);
  } catch (const rtl::EConvertError&) {
  }

  rtl::TStringList fields;
  fields.Add("kept");
  int32_t added = 0;
  try {
    added = rtl::ExtractHeaderFields(separators, whiteSpace, content, fields, (mode & 1) != 0, (mode & 2) != 0);
  } catch (const rtl::EConvertError&) {
    return 0;  // a bad escape with decode on; the fields added so far stay
  }
  fuzz::Check(added == fields.Count() - 1, "ExtractHeaderFields miscounts what it added", content);
  fuzz::Check(fields.Strings(0) == "kept", "ExtractHeaderFields changed a line it did not add", content);
  for (int32_t i = 1; i < fields.Count(); ++i) {
    fuzz::Check(!fields.Strings(i).empty(), "ExtractHeaderFields added an empty field", content);
    if ((mode & 1) == 0)
      fuzz::Check(fields.Strings(i).find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                  "a field holds CR, LF or NUL", content);
  }
  return 0;
}
