/*
 * Checks the repairs that give a line list its html, head, title and body lines, first one at a
 * time and then as the full NormaliseHTMLLines run. Both tests are tables of input lines and
 * expected lines. The first hands its rows to ExpectLineRepairs, which builds a THTMLLineList,
 * calls the row's function pointer and compares; the second fills an rtl::TStringList, has it
 * changed in place and copies it out for the comparison. Rows share no list, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineFixtures.h"
#include "html/lines/LineNormaliser.h"
#include "platform/rtl/StringList.h"

namespace html {
namespace {

using testing::ExpectLineRepairs;
using testing::LineRepairCase;
using testing::Lines;
using testing::MakeLineList;

// Each repair runs alone here, so an expected list may still lack other structure lines: the title
// rows, for instance, keep a head that is not closed.
TEST(StructureRepairs, InsertLinesWhereTheStructureNeedsThem) {
  // Position and neighbours decide the outcome. With two html lines the head goes behind index 0,
  // and the second html line, pushed from index 2 to 3, gets none. InsertHeadEndLine before a p
  // also opens a body and appends both end lines, but with a body end already in the list it
  // appends neither. An html end at index 0 gets no body end above it.
  const LineRepairCase rows[] = {
      {"html begin on top", InsertHtmlBeginLine, {"<p>", "</html>"}, {"<html>", "<p>", "</html>"}},
      {"html end appended", InsertHtmlEndLine, {"<html>", "<p>"}, {"<html>", "<p>", "</html>"}},
      {"head behind each html line present at the start", InsertHeadBeginLine,
       {"<html>", "<p>", "<html>"}, {"<html>", "<head>", "<p>", "<html>"}},
      {"head behind a last html line", InsertHeadBeginLine, {"x", "<html>"}, {"x", "<html>", "<head>"}},
      {"head end before the body", InsertHeadEndLine, {"<html>", "<head>", "<body>"},
       {"<html>", "<head>", "</head>", "<body>"}},
      {"head end not above a first body line", InsertHeadEndLine, {"<body>", "</head>"},
       {"<body>", "</head>"}},
      {"head end and body before the first non-head tag", InsertHeadEndLine,
       {"<head>", "<meta a=1>", "<p>"},
       {"<head>", "<meta a=1>", "</head>", "<body>", "<p>", "</body>", "</html>"}},
      {"script may stay in the head", InsertHeadEndLine,
       {"<head>", "<script>", "</script>", "<div>", "</body>"},
       {"<head>", "<script>", "</script>", "</head>", "<body>", "<div>", "</body>"}},
      {"head end needs a head", InsertHeadEndLine, {"<p>"}, {"<p>"}},
      {"title begin behind the head when no tag precedes", InsertTitleBeginLine,
       {"<head>", "A title", "</title>"}, {"<head>", "<title>", "A title", "</title>"}},
      {"title begin behind the last tag before the title end", InsertTitleBeginLine,
       {"<head>", "<meta a=1>", "Name", "</title>"},
       {"<head>", "<meta a=1>", "<title>", "Name", "</title>"}},
      {"title begin on top without a head", InsertTitleBeginLine, {"Name", "</title>"},
       {"<title>", "Name", "</title>"}},
      {"title end behind the first tag after the title", InsertTitleEndLine,
       {"<head>", "<title>", "Name", "<meta a=1>", "</head>"},
       {"<head>", "<title>", "Name", "<meta a=1>", "</title>", "</head>"}},
      {"title end at the head end", InsertTitleEndLine, {"<head>", "<title>", "Name", "</head>"},
       {"<head>", "<title>", "Name", "</title>", "</head>"}},
      {"body begin behind the head end", InsertBodyBeginLine, {"<head>", "</head>", "<p>"},
       {"<head>", "</head>", "<body>", "<p>"}},
      {"body end before the html end", InsertBodyEndLine, {"<html>", "<p>", "</html>"},
       {"<html>", "<p>", "</body>", "</html>"}},
      {"body end not above a first html end", InsertBodyEndLine, {"</html>", "<p>"}, {"</html>", "<p>"}},
      {"wrap body", WrapBodyLines, {"<html>", "<head>", "</head>", "<p>", "</html>"},
       {"<html>", "<head>", "</head>", "<body>", "<p>", "</body>", "</html>"}},
      {"wrap nothing when a body line exists", WrapBodyLines, {"<head>", "</head>", "</body>"},
       {"<head>", "</head>", "</body>"}},
  };
  ExpectLineRepairs(rows);
}

TEST(NormaliseHTMLLines, RepairsTheDocumentStructure) {
  struct Row {
    const char* name;
    Lines in;
    Lines out;
  };
  // The head and title row depends on how the repairs combine: InsertTitleEndLine alone puts the
  // title end behind a following meta, yet here it has to stand before the head end, with the p
  // moved into the body. The last two rows differ in one tr pair: without it the cell repair must
  // supply the row begin too, and no row end is expected.
  const Row rows[] = {
      {"fragment gets html and body", {"<p>", "Hello", "<b>", "world", "</b>", "</p>"},
       {"<html>", "<body>", "<p>", "Hello", "<b>", "world", "</b>", "</p>", "</body>", "</html>"}},
      {"whole document stays", {"<html>", "<head>", "<title>", "T", "</title>", "</head>", "<body>", "x",
                                "</body>", "</html>"},
       {"<html>", "<head>", "<title>", "T", "</title>", "</head>", "<body>", "x", "</body>", "</html>"}},
      {"open head and title are closed",
       {"<html>", "<head>", "<title>", "T", "<p>", "x", "</html>"},
       {"<html>", "<head>", "<title>", "T", "</title>", "</head>", "<body>", "<p>", "x", "</p>",
        "</body>", "</html>"}},
      {"leading text is dropped", {"lead", "<html>", "<body>", "x", "</body>", "</html>"},
       {"<html>", "<body>", "x", "</body>", "</html>"}},
      {"only text leaves nothing", {"a", "b"}, {}},
      {"cell end without a begin line gets one",
       {"<html>", "<body>", "<table>", "<tr>", "a", "</td>", "</tr>", "</table>", "</body>", "</html>"},
       {"<html>", "<body>", "<table>", "<tr>", "<td>", "a", "</td>", "</tr>", "</table>", "</body>",
        "</html>"}},
      {"cell end in a table without rows runs the table repair",
       {"<html>", "<body>", "<table>", "a", "</td>", "</table>", "</body>", "</html>"},
       {"<html>", "<body>", "<table>", "<tr>", "<td>", "a", "</td>", "</table>", "</body>", "</html>"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    rtl::TStringList s;
    for (const std::string& l : r.in) s.Add(l);
    // The list is both input and result, so the expected lines describe the whole list afterwards,
    // dropped leading text included.
    NormaliseHTMLLines(s);
    Lines got;
    for (int32_t i = 0; i < s.Count(); ++i) got.push_back(s.Strings(i));
    // A mismatch does not end the test, so the remaining rows still run and report under their own
    // names.
    EXPECT_EQ(got, r.out);
  }
}

}  // namespace
}  // namespace html
