// Texts of the tree repairs' problem reports, shared by the repair units of THTMLParser.
#pragma once

#include <string>

#include "html/parse/ParsedTag.h"

namespace html::detail {

// The tag's text with "<" written as "{" and ">" as "}".
[[nodiscard]] std::string TagTextForMessage(const THTMLParsedTag* tag);
// The same for the tag's parent, or for "<null parent>" when it has none.
[[nodiscard]] std::string ParentTextForMessage(const THTMLParsedTag* tag);
// "<name>" or "</name>" for a tag number.
[[nodiscard]] std::string TagTextOfType(THTMLTagType type, bool end);

}  // namespace html::detail
