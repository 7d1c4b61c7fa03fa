// The line normaliser and its document-structure repairs.
//
// NormaliseHTMLLines visits every tag number whose end tag is required, in ascending order,
// takes its begin and end line counts once and repairs the html, head, body and title
// structure when the counts differ; at the body step it first wraps the content in a body
// when the list has no body line at all and runs the nesting repair, then counts again. More
// td (or th) end lines than begin lines run the table repair. The counts come from the line
// list's own facts, so no line is read twice.
//
// The structure repairs insert single lines, each at a place found from the first html,
// head, title or body line of a kind:
//   InsertHtmlBeginLine   "<html>" on top.
//   InsertHtmlEndLine     "</html>" at the end.
//   InsertHeadBeginLine   "<head>" behind every html begin line present when it starts.
//   InsertHeadEndLine     "</head>" before the first body begin line (none when it is the
//                         first line); without a body begin line, "</head>" and "<body>"
//                         before the first tag that cannot stand in a head (script can),
//                         searched between the head begin line and the first body end line
//                         (or, after InsertBodyEndLine, the first html end line, or the last
//                         line).
//   InsertTitleBeginLine  "<title>" behind the last tag line before the first title end
//                         line that still follows the head begin line, or else behind the
//                         head begin line (on top when there is none).
//   InsertTitleEndLine    "</title>" behind the first tag line after the title begin line
//                         and before the head end (made by InsertHeadEndLine when missing),
//                         the body begin line or the last line; else at that end.
//   InsertBodyBeginLine   "<body>" behind the first head end line, else InsertHeadEndLine.
//   InsertBodyEndLine     "</body>" before the first html end line (made when missing),
//                         unless that is the first line.
//   WrapBodyLines         with no body line at all, "<body>" behind the first head end line
//                         and "</body>" before the first html end line, each when present.
#pragma once

#include "html/lines/LineList.h"
#include "platform/rtl/StringList.h"

namespace html {

void NormaliseHTMLLines(THTMLLineList& lines);
void NormaliseHTMLLines(rtl::TStrings& lines);

void InsertHtmlBeginLine(THTMLLineList& lines);
void InsertHtmlEndLine(THTMLLineList& lines);
void InsertHeadBeginLine(THTMLLineList& lines);
void InsertHeadEndLine(THTMLLineList& lines);
void InsertTitleBeginLine(THTMLLineList& lines);
void InsertTitleEndLine(THTMLLineList& lines);
void InsertBodyBeginLine(THTMLLineList& lines);
void InsertBodyEndLine(THTMLLineList& lines);
void WrapBodyLines(THTMLLineList& lines);

}  // namespace html
