/*
 * Checks the table repairs and the nesting repair on small line lists, then the nesting repair's
 * limit and its work on a long list. Table rows go through ExpectLineRepairs, with RowLevel and
 * CellLevel binding the arguments of FixTableLevel. Nesting rows call FixLineNesting directly,
 * while the limit test calls detail::AnalyseLineNesting, which takes the number of repairs already
 * made and returns the new total.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineFixtures.h"
#include "html/lines/LineRepairs.h"
#include "html/parse/Tags.h"

namespace html {
namespace {

using testing::ExpectLineRepairs;
using testing::LineRepairCase;
using testing::Lines;
using testing::MakeLineList;

// LineRepairCase holds a plain function pointer taking just the list, so the tags and tag sets are
// bound here: a table or other container must hold a row or a section.
void RowLevel(THTMLLineList& l) { FixTableLevel(l, ttTable, TableContainerTags, ttTr, TableSectionTags); }
// The same repair one level down: the container set is tr alone and the missing child is a cell.
void CellLevel(THTMLLineList& l) { FixTableLevel(l, ttTr, THTMLTagSet{ttTr}, ttTd, CellTags); }

TEST(TableRepairs, LevelsAndCells) {
  // The missing child defaults to a row, but a later section end names it instead: a tbody end
  // behind the text gives a tbody begin, not a tr. Near misses are reordered rather than filled,
  // so tbody, b, tr becomes b, tbody, tr with no line added. In FixTableLines a cell end moves
  // behind the end of an inner element but stops at a row or table end. A stray b that closes gets
  // a cell begin, while an img without an end line stays bare.
  const LineRepairCase rows[] = {
      {"row opens behind a table", RowLevel, {"<table>", "text", "</table>"},
       {"<table>", "<tr>", "text", "</table>"}},
      {"section named by the first child end", RowLevel, {"<table>", "text", "</tbody>", "</table>"},
       {"<table>", "<tbody>", "text", "</tbody>", "</table>"}},
      {"container two lines up trades places", RowLevel, {"<tbody>", "<b>", "<tr>"},
       {"<b>", "<tbody>", "<tr>"}},
      {"table opens before a row after a p", RowLevel, {"<p>", "<tr>"}, {"<p>", "<table>", "<tr>"}},
      {"table opens before a row after a p end", RowLevel, {"</p>", "<tr>"},
       {"</p>", "<table>", "<tr>"}},
      {"form moves before the table", RowLevel, {"<table>", "<form>", "<tr>"},
       {"<form>", "<table>", "<tr>"}},
      {"cell opens behind a row", CellLevel, {"<tr>", "<b>"}, {"<tr>", "<td>", "<b>"}},
      {"row and cell fit", CellLevel, {"<tr>", "<td>", "</td>", "</tr>"}, {"<tr>", "<td>", "</td>", "</tr>"}},
      {"table then cell gets a row only", FixTableLines, {"<table>", "<td>", "x"},
       {"<table>", "<tr>", "<td>", "x"}},
      {"empty row gets a cell", FixTableLines, {"<tr>", "</tr>"}, {"<tr>", "<td>", "</tr>"}},
      {"cell end moves behind an inner end", FixTableLines, {"</td>", "</b>"}, {"</b>", "</td>"}},
      {"cell end stays before the row end", FixTableLines, {"</td>", "</tr>"}, {"</td>", "</tr>"}},
      {"cell end stays before the table end", FixTableLines,
       {"<table>", "<tr>", "<td>", "x", "</td>", "</table>"},
       {"<table>", "<tr>", "<td>", "x", "</td>", "</table>"}},
      {"closed stray element gets a cell", FixTableLines,
       {"<tr>", "<td>", "x", "</td>", "<b>", "y", "</b>", "</tr>"},
       {"<tr>", "<td>", "x", "</td>", "<td>", "<b>", "y", "</b>", "</tr>"}},
      {"stray element that does not close is not doubled", FixTableLines,
       {"<tr>", "<td>", "x", "</td>", "<img src=a>", "</tr>"},
       {"<tr>", "<td>", "x", "</td>", "<img src=a>", "</tr>"}},
  };
  ExpectLineRepairs(rows);
}

TEST(NestingRepair, FixesStartAndNesting) {
  struct Row {
    const char* name;
    Lines in;
    Lines out;
  };
  // These rows pin down what the nesting repair leaves alone as well as what it adds. Elements
  // still open when the list ends stay open: the first row gains html and body begins but no ends.
  // A meta inside a title closes the title first, since the meta belongs to the enclosing head. A
  // col directly in the body stays where it is, and the b behind it must still be closed.
  const Row rows[] = {
      {"leading text goes, html comes on top", {"text", "more", "<p>", "x", "</p>"},
       {"<html>", "<body>", "<p>", "x", "</p>"}},
      {"body first gets html and an empty head", {"<body>", "x", "</body>"},
       {"<html>", "<head>", "</head>", "<body>", "x", "</body>"}},
      {"title first gets html and head", {"<title>", "T", "</title>"},
       {"<html>", "<head>", "<title>", "T", "</title>"}},
      {"end line first gets nothing on top", {"</p>", "<html>"}, {"</p>", "<html>"}},
      {"only text leaves nothing", {"a", "b"}, {}},
      {"skipped element is closed",
       {"<html>", "<body>", "<div>", "<b>", "x", "</div>", "</body>", "</html>"},
       {"<html>", "<body>", "<div>", "<b>", "x", "</b>", "</div>", "</body>", "</html>"}},
      {"end without begin gets a begin",
       {"<html>", "<body>", "<div>", "x", "</b>", "</div>", "</body>", "</html>"},
       {"<html>", "<body>", "<div>", "<b>", "x", "</b>", "</div>", "</body>", "</html>"}},
      {"tag that belongs to an ancestor closes the current element",
       {"<html>", "<head>", "<title>", "T", "<meta a=1>", "</head>", "</html>"},
       {"<html>", "<head>", "<title>", "T", "</title>", "<meta a=1>", "</head>", "</html>"}},
      {"cell under a table gets a row, not a form",
       {"<html>", "<body>", "<table>", "<td>", "a", "</td>", "</table>", "</body>", "</html>"},
       {"<html>", "<body>", "<table>", "<tr>", "<td>", "a", "</td>", "</tr>", "</table>", "</body>",
        "</html>"}},
      {"end lines are not moved to another parent",
       {"<html>", "<body>", "<table>", "<tr>", "<td>", "<mi>", "x", "</mi>", "</td>", "</tr>", "</table>",
        "</body>", "</html>"},
       {"<html>", "<body>", "<table>", "<tr>", "<td>", "<mi>", "x", "</mi>", "</td>", "</tr>", "</table>",
        "</body>", "</html>"}},
      {"tag that fits nowhere does not stop later repairs",
       {"<html>", "<body>", "<col>", "<div>", "<b>", "</div>", "</body>", "</html>"},
       {"<html>", "<body>", "<col>", "<div>", "<b>", "</b>", "</div>", "</body>", "</html>"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    THTMLLineList list = MakeLineList(r.in);
    FixLineNesting(list);
    EXPECT_EQ(list.Lines(), r.out);
  }
}

TEST(NestingRepair, StopsAfterTheRepairLimit) {
  THTMLLineList list{"<html>", "<p>"};
  // The second argument counts repairs already made. At 41 the limit is reached, so the same
  // number comes back and the list must stay as it was.
  EXPECT_EQ(detail::AnalyseLineNesting(list, 41), 41u);
  EXPECT_EQ(list.Lines(), (Lines{"<html>", "<p>"}));
  // Starting from 0, the same list gets its one repair, a body begin between html and p.
  EXPECT_EQ(detail::AnalyseLineNesting(list, 0), 1u);
  EXPECT_EQ(list.Lines(), (Lines{"<html>", "<body>", "<p>"}));

  // Every div end skips an open b: one repair each, but the analysis stops at 41 of them
  // instead of multiplying the lines.
  THTMLLineList many{"<html>", "<body>"};
  // 500 groups would need 500 repairs, far beyond the limit.
  for (int i = 0; i < 500; ++i) {
    many.Add("<div>");
    many.Add("<b>");
    many.Add("</div>");
  }
  // Taken before the call because the analysis changes the list in place. It is 2 + 3 * 500 = 1502
  // here.
  const int32_t before = many.Count();
  EXPECT_EQ(detail::AnalyseLineNesting(many, 0), 41u);
  // Each of these repairs inserts one b end, so the list grows by exactly the returned count, to
  // 1543 lines.
  EXPECT_EQ(many.Count(), before + 41);
}

// The records grow with the list: a repair far behind the first ten thousand lines.
TEST(NestingRepair, LongListsAreRepairedToTheEnd) {
  THTMLLineList list{"<html>", "<body>"};
  // A br opens nothing that needs closing, so these lines add length without using up the repair
  // limit.
  for (int i = 0; i < 12000; ++i) list.Add("<br>");
  list.Add("<div>");
  list.Add("x");
  list.Add("</b>");
  list.Add("</div>");
  FixLineNesting(list);
  // Four lines follow the 12002 before them, and the fifth is the inserted b begin. It goes in
  // front of the text, at 12003, which moves the b end from 12004 to 12005. The assertion stops
  // the test on a wrong count, before the indexed reads below.
  ASSERT_EQ(list.Count(), 12002 + 5);
  EXPECT_EQ(list.Line(12002), "<div>");
  EXPECT_EQ(list.Line(12003), "<b>");
  EXPECT_EQ(list.Line(12005), "</b>");
}

}  // namespace
}  // namespace html
