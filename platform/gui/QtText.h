// Text between the system's byte strings and the widgets' Unicode text.
//
// Strings hold single-byte text; each byte is the character of the same code (0 to 255), so
// every byte string survives a trip through a widget unchanged. A character typed into a
// widget that no single byte can hold comes back as "?".
#pragma once

#include <string>
#include <string_view>

class QString;

namespace gui::detail {

[[nodiscard]] QString ToQString(std::string_view text);
[[nodiscard]] std::string FromQString(const QString& text);

// The text with every CR LF, lone CR and lone LF as one LF, cut at the first NUL: the form in
// which a multi-line widget holds its lines.
[[nodiscard]] QString ToQLines(std::string_view text);

}  // namespace gui::detail
