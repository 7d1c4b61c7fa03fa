// The table repair and the nesting repair of a line list.
//
// Both insert, exchange or delete whole lines; neither changes the text of a line. Every scan
// runs from its first index up to the line count it started with: lines inserted during a
// scan shift the lines behind them and the scan still ends at that count.
//
// FixTableLevel repairs one level of a table: a line of the child level (a row, or a cell)
// that does not follow a container gets one (or the container begin line two lines up trades
// places with the line between), and a container begin line that is not followed by a child
// gets one, named after the first child-level end line that comes before the container's own
// end line (a form between a container and its child moves before the container).
// FixTableLines runs the row level and the cell level, then mends what stands between the
// cells: a cell opens before a stray element that closes before its row ends (an element that
// does not close is left where it is, never doubled), a cell end line moves behind an end
// line that follows it (not behind the end of a row, a section or the table), and an empty
// row gets an empty cell.
//
// FixLineNesting drops the text lines before the first tag line, puts the start of a document
// above a first line that is a begin line of another tag than html, and analyses the
// nesting. A forward scan follows the innermost open element whose end tag is required and,
// at each tag line (form lines take no part), makes the first repair it finds: at an end line
// it closes an element that the end tag skips, or opens one that the end tag closes without a
// begin tag; at a begin line that may not stand under the current element it closes the
// current element when the tag may stand under one of its ancestors, or else opens the
// lowest allowed parent of the tag (never a form) where that parent may stand. After a
// repair the scan starts afresh on the changed list (the state of the old scan no longer
// matches the lines); a tag for which no line can be placed is left where it is and the scan
// goes on. Once more than 40 repairs are made the analysis stops, so it costs at most 41
// scans and adds at most 41 lines. The repair keeps one record per line and grows with the
// list; its counter is 32-bit. An element left open at the end is left for the inner-HTML
// builder, which gives it the rest of its lines.
#pragma once

#include "html/lines/LineList.h"
#include "html/parse/Tags.h"
#include "platform/rtl/StringList.h"

namespace html {

void FixTableLevel(THTMLLineList& lines, THTMLTagType container, const THTMLTagSet& containers,
                   THTMLTagType child, const THTMLTagSet& childLevel);
void FixTableLines(THTMLLineList& lines);
void FixTableLines(rtl::TStrings& lines);

void FixLineNesting(THTMLLineList& lines);
void FixLineNesting(rtl::TStrings& lines);

namespace detail {
// Runs the nesting analysis (without the leading steps of FixLineNesting) as if repairCount
// repairs had been made already; gives the repair count when it is done.
uint32_t AnalyseLineNesting(THTMLLineList& lines, uint32_t repairCount);
}  // namespace detail

}  // namespace html
