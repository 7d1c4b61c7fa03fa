// The line splitter, the tag-line reader and the small line operations.
//
// SplitHTMLToLines turns an HTML text into a line list, one tag or one text run per line, and
// normalises it (NormaliseHTMLLines). Line breaks of the source become blanks; comments are
// dropped with their delimiters (the text around a comment forms one run); inside a tag a
// quoted value protects ">" and "<" from ending or starting a tag, and either quote character
// ends a quote opened by either; a quote character right behind a closing one becomes a
// blank. TABs become blanks, tags glued together (as a comment between two tags leaves them)
// are split into one line each. In compact mode text runs are trimmed of codes up to 32 and
// runs of blanks vanish; a text run holding "<" or ">" is dropped, and so are a text run
// after the last tag and a tag that never ends.
//
// A tag cut short by a comment opener (inside the tag, also inside a quoted value) raises the
// general exception "Error parsing tag:" followed by the tag's text. Lines then holds the
// lines made up to that point, the bad tag line last, as they were cut (no TAB or glue
// handling, no normalisation).
//
// ParseTagLine is total and never raises: a line is a tag line when, trimmed of codes up to
// 32, it starts with "<". The name runs from behind "<" (or "</" for an end tag, a line of
// more than two characters starting "</") to the first blank, or when there is none to the
// first "/>", or when there is none to the first ">", or when there is none to the end of the
// line; its number is TagIndexOf of the name (94 for an unknown or empty name). The attribute
// pieces are the rest of the line with the name taken out where it stands and every "<" and
// ">" deleted, cut at every blank (the first piece is empty when a blank followed the name);
// then the first piece equal to the name (letter case ignored) is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "html/lines/LineList.h"
#include "html/parse/Tags.h"
#include "platform/rtl/StringList.h"

namespace html {

// Replaces the content of lines by the split and normalised lines of html.
void SplitHTMLToLines(std::string_view html, rtl::TStrings& lines, bool compact);

// True when line is a tag line; then tagNo and isEnd are set and attrs, when given, receives
// the attribute pieces. A text line leaves every output as it was.
[[nodiscard]] bool ParseTagLine(std::string_view line, THTMLTagType& tagNo, bool& isEnd, rtl::TStrings* attrs);

namespace detail {
// The splitter without the normaliser: lines receives the cut lines (on "Error parsing tag:"
// the lines cut so far, as they were cut).
void CutHTMLToLines(std::string_view html, bool compact, THTMLLineList& lines);
// The facts of one line, as ParseTagLine reads them, without building the attribute pieces.
[[nodiscard]] THTMLLineFact ReadLineFact(std::string_view line) noexcept;
}  // namespace detail

// The number of begin lines and of end lines of one tag number.
void CountTagLines(const rtl::TStrings& lines, THTMLTagType tagNo, int32_t& begins, int32_t& ends);

// Index of the first tag line of that number with that end flag; -1 when there is none.
[[nodiscard]] int32_t FindTagLine(const rtl::TStrings& lines, THTMLTagType tagNo, bool isEnd);

// The lines first..last, each followed by CR LF; last is cut to the last index of the list
// and first raised to 0; empty when last is below first.
[[nodiscard]] std::string JoinLines(const rtl::TStrings& lines, int32_t first, int32_t last);
[[nodiscard]] std::string JoinLines(const THTMLLineList& lines, int32_t first, int32_t last);

}  // namespace html
