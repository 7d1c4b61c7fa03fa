/*
 * Evens out the begin and end lines of a page's html, head, body and title tags and hands surplus
 * td and th end lines to the table repair. NormaliseHTMLLines walks the tag numbers upwards,
 * compares the tallies of THTMLLineList and calls the matching repair. The repairs lean on each
 * other when a landmark is absent: a title end line may call for a head end line, that for a body
 * end line, and that for an html end line. Each insert shifts the lines behind it, so positions
 * are looked up again after such calls.
 */
#include "html/lines/LineNormaliser.h"

#include "html/lines/LineRepairs.h"
#include "html/parse/Tags.h"

namespace html {

void InsertHtmlBeginLine(THTMLLineList& lines) { lines.Insert(0, "<html>"); }

void InsertHtmlEndLine(THTMLLineList& lines) { lines.Add("</html>"); }

void InsertHeadBeginLine(THTMLLineList& lines) {
  // Inserts only lengthen the list, so every index below the first count stays valid.
  const int32_t n = lines.Count();
  for (int32_t i = 0; i < n; ++i)
    if (lines.Fact(i).IsBeginOf(ttHtml)) lines.Insert(i + 1, "<head>");
}

void InsertHeadEndLine(THTMLLineList& lines) {
  const int32_t body = lines.FindTagLine(ttBody, false);
  if (body >= 0) {
    // A body begin line at index 0 has nothing before it that a head could hold, so nothing is
    // inserted.
    if (body > 0) lines.Insert(body, "</head>");
    return;
  }
  const int32_t head = lines.FindTagLine(ttHead, false);
  if (head < 0) return;
  int32_t end = lines.FindTagLine(ttBody, true);
  if (end < 0) {
    InsertBodyEndLine(lines);
    end = lines.FindTagLine(ttHtml, true);
    if (end < 0) end = lines.Count() - 1;
  }
  for (int32_t j = head + 1; j < end; ++j) {
    const THTMLLineFact& f = lines.Fact(j);
    if (f.IsTag && !HeadTags.Contains(f.TagNo) && f.TagNo != ttScript) {
      lines.Insert(j, "<body>");
      lines.Insert(j, "</head>");
      return;
    }
  }
}

void InsertTitleBeginLine(THTMLLineList& lines) {
  const int32_t titleEnd = lines.FindTagLine(ttTitle, true);
  const int32_t head = lines.FindTagLine(ttHead, false);
  const int32_t low = head >= 0 ? head + 1 : 0;
  // Walks back over the text before the title end line to the nearest tag line. In "<head>",
  // "<meta>", "Hi", "</title>" the new line goes to index 2, before "Hi".
  for (int32_t j = titleEnd - 1; j >= low; --j) {
    if (lines.Fact(j).IsTag) {
      lines.Insert(j + 1, "<title>");
      return;
    }
  }
  lines.Insert(head >= 0 ? head + 1 : 0, "<title>");
}

void InsertTitleEndLine(THTMLLineList& lines) {
  int32_t end = lines.FindTagLine(ttHead, true);
  if (end < 0) {
    InsertHeadEndLine(lines);
    end = lines.FindTagLine(ttHead, true);
    if (end < 0) end = lines.FindTagLine(ttBody, false);
    if (end < 0) end = lines.Count() - 1;
  }
  // Looked up only now, because InsertHeadEndLine may have moved the lines.
  const int32_t title = lines.FindTagLine(ttTitle, false);
  for (int32_t j = title + 1; j < end; ++j) {
    if (lines.Fact(j).IsTag) {
      lines.Insert(j + 1, "</title>");
      return;
    }
  }
  // With no tag line in between, the title closes at end, which is just before the head end line
  // if there is one; an empty list gives -1 and so index 0.
  lines.Insert(end < 0 ? 0 : end, "</title>");
}

void InsertBodyBeginLine(THTMLLineList& lines) {
  const int32_t headEnd = lines.FindTagLine(ttHead, true);
  if (headEnd >= 0)
    lines.Insert(headEnd + 1, "<body>");
  else
    InsertHeadEndLine(lines);
}

void InsertBodyEndLine(THTMLLineList& lines) {
  int32_t htmlEnd = lines.FindTagLine(ttHtml, true);
  if (htmlEnd < 0) {
    InsertHtmlEndLine(lines);
    htmlEnd = lines.Count() - 1;
  }
  // Inserting at the html end line's index puts the body end line directly before it.
  if (htmlEnd > 0) lines.Insert(htmlEnd, "</body>");
}

void WrapBodyLines(THTMLLineList& lines) {
  if (lines.Begins(ttBody) != 0 || lines.Ends(ttBody) != 0) return;
  const int32_t headEnd = lines.FindTagLine(ttHead, true);
  if (headEnd >= 0) lines.Insert(headEnd + 1, "<body>");
  // Searched after the insert above, which may have moved the html end line down by one.
  const int32_t htmlEnd = lines.FindTagLine(ttHtml, true);
  if (htmlEnd >= 0) lines.Insert(htmlEnd, "</body>");
}

void NormaliseHTMLLines(THTMLLineList& lines) {
  for (unsigned t = 0; t < HTMLTagCount; ++t) {
    if (!EndTagRequiredTags.Contains(t)) continue;
    const auto tag = THTMLTagType(t);
    // Read as each tag's turn comes, so lines inserted for earlier tags are counted.
    int32_t begins = lines.Begins(tag);
    int32_t ends = lines.Ends(tag);
    switch (tag) {
      case ttHtml:
        if (ends > begins)
          InsertHtmlBeginLine(lines);
        else if (begins > ends)
          InsertHtmlEndLine(lines);
        break;
      case ttHead:
        if (ends > begins)
          InsertHeadBeginLine(lines);
        else if (begins > ends)
          InsertHeadEndLine(lines);
        break;
      case ttBody:
        if (begins == 0 && ends == 0) WrapBodyLines(lines);
        FixLineNesting(lines);
        // The counts taken at the top of the loop may be out of date after the wrapping and
        // nesting repairs.
        begins = lines.Begins(tag);
        ends = lines.Ends(tag);
        if (ends > begins)
          InsertBodyBeginLine(lines);
        else if (begins > ends)
          InsertBodyEndLine(lines);
        break;
      case ttTitle:
        if (ends > begins)
          InsertTitleBeginLine(lines);
        else if (begins > ends)
          InsertTitleEndLine(lines);
        break;
      case ttTd:
      case ttTh:
        // Only surplus end lines lead to a repair here; cells without an end line are left as they
        // are.
        if (ends > begins) FixTableLines(lines);
        break;
      default:
        break;
    }
  }
}

void NormaliseHTMLLines(rtl::TStrings& lines) {
  THTMLLineList list(lines);
  NormaliseHTMLLines(list);
  list.AssignTo(lines);
}

}  // namespace html
