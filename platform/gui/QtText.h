// Text between the system's byte strings and the widgets' Unicode text.
//
// Strings hold bytes and the components pass them on unchanged; only the widgets see
// characters. A text that is valid UTF-8 (shortest forms only, no surrogates, nothing above
// U+10FFFF) is shown as UTF-8; any other text is shown as Windows-1252, byte for byte, which
// covers Latin-1 pages and the single bytes 160 to 255 that character references decode to
// (the five bytes that code page leaves undefined show as the control characters of their
// codes). The choice is made for a whole text at a time, so a page that mixes both is shown
// as Windows-1252 throughout.
//
// Text read from a widget comes back as UTF-8. A control that was given bytes gives those
// very bytes back while the widget still shows what it was given (see TEdit and TMemo), so a
// page's text is never altered by a trip through a widget; what the user typed is UTF-8.
#pragma once

#include <string>
#include <string_view>

class QString;

namespace gui::detail {

// Whether text is well-formed UTF-8 (ASCII is).
[[nodiscard]] bool IsValidUtf8(std::string_view text);

[[nodiscard]] QString ToQString(std::string_view text);
// The widget's text as UTF-8.
[[nodiscard]] std::string FromQString(const QString& text);

// The text with every CR LF, lone CR and lone LF as one LF, cut at the first NUL: the form in
// which a multi-line widget holds its lines. Bytes, not yet converted.
[[nodiscard]] std::string JoinLinesWithLF(std::string_view text);
// JoinLinesWithLF converted as one text.
[[nodiscard]] QString ToQLines(std::string_view text);

}  // namespace gui::detail
