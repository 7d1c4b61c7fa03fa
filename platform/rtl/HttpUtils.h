// URL encoding and decoding, and the header-field splitter.
//
// HTTPEncode keeps the bytes A-Z, a-z, 0-9 and ! $ ' ( ) * - . @ _ as they are, turns a blank
// into "+" and every other byte (all bytes from 128 up included) into "%" and two upper-case
// hexadecimal digits. HTTPDecode turns "+" into a blank, "%%" into "%" and "%" with two
// hexadecimal digits into the byte they give; a "%" followed by anything else, or with fewer
// than two characters after it, raises EConvertError
// "Invalid URL encoded character (%s) at position %d", where %s is the "%" with the (up to two)
// characters after it and %d the position of the "%", counted from 1.
//
// ExtractHeaderFields splits a header value into fields and appends every non-empty field to a
// string list:
//   - white space (the given set, and always CR and LF) before a field is skipped;
//   - a field ends at a separator, CR, LF, NUL or the end of the text; a separator inside a
//     part enclosed in double quotes does not end it (an unclosed quote runs to the end of the
//     field);
//   - a field that begins with a double quote loses that quote and the one that closes it; any
//     other quote stays, unless stripQuotes asks for every double quote to be removed;
//   - with decode set each field goes through HTTPDecode before it is added (a bad escape raises
//     and leaves the fields added so far in the list).
// The content is only read; fields are built from views of it. The result is the number of
// fields added.
//
// detail::AppendPercentEscape is the escape every percent-encoder of the system writes; which
// bytes to escape differs between them and stays with each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/StringList.h"

namespace rtl {

[[nodiscard]] std::string HTTPEncode(std::string_view text);
[[nodiscard]] std::string HTTPDecode(std::string_view text);

// separators and whiteSpace are sets of bytes, given as the bytes they hold (";" or " ,").
int32_t ExtractHeaderFields(std::string_view separators, std::string_view whiteSpace,
                            std::string_view content, TStrings& strings, bool decode,
                            bool stripQuotes = false);

namespace detail {

// Appends "%" and the two upper-case hexadecimal digits of byte.
inline void AppendPercentEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char escape[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
  out.append(escape, 3);
}

}  // namespace detail

}  // namespace rtl
