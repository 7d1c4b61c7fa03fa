#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/lines/LineList.h"
#include "html/lines/LineSplitter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

namespace html {
namespace {

// The close-line search of the inner-HTML builder, line by line: the reference.
int32_t ScanCloseLine(const std::vector<std::string>& lines, int32_t start, THTMLTagType t) {
  if (start < 0) return -1;
  int32_t depth = 0;
  for (size_t a = size_t(start); a < lines.size(); ++a) {
    THTMLTagType no = 0;
    bool isEnd = false;
    if (!ParseTagLine(lines[a], no, isEnd, nullptr)) continue;
    if (no == t) depth += isEnd ? -1 : 1;
    if (depth == 0) return int32_t(a);
  }
  return -1;
}

std::vector<std::string> RandomLines(uint32_t seed, int count) {
  // Text runs, other tags and end lines of the searched numbers, so that every kind of start
  // line is met: a begin line, an end line, another tag and a text line before any of them.
  const char* pool[] = {"<div>", "</div>", "<b>", "</b>", "text", "<br>", "", "</p>", " <i>"};
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    lines.push_back(pool[(seed >> 16) % 9]);
  }
  return lines;
}

void ExpectSameAnswers(const THTMLLineFacts& facts, const std::vector<std::string>& lines) {
  ASSERT_EQ(facts.Count(), int32_t(lines.size()));
  for (int32_t s = -1; s <= facts.Count(); ++s)
    for (THTMLTagType t : {ttDiv, ttB, ttBr, ttP})
      ASSERT_EQ(facts.FindCloseLine(s, t), ScanCloseLine(lines, s, t)) << "start " << s << " tag " << int(t);
}

THTMLLineFacts FactsOf(const std::vector<std::string>& lines) {
  rtl::TStringList list;
  for (const std::string& l : lines) list.Add(l);
  return THTMLLineFacts(list);
}

TEST(LineFacts, CloseLineMatchesTheDepthScanWhileLinesAreAdded) {
  std::vector<std::string> lines = RandomLines(11, 120);
  THTMLLineFacts facts = FactsOf(lines);
  ExpectSameAnswers(facts, lines);
  // Added lines close begin lines left open and end trailing text runs.
  for (const std::string& l : RandomLines(5, 60)) {
    facts.Add(l);
    lines.push_back(l);
  }
  ExpectSameAnswers(facts, lines);
  EXPECT_THROW((void)facts.Fact(facts.Count()), rtl::EListError);
}

TEST(LineFacts, AViewAnswersAsItsOwnLinesWould) {
  std::vector<std::string> lines = RandomLines(3, 150);
  THTMLLineFacts whole = FactsOf(lines);
  for (auto [first, count] : {std::pair{0, 150}, {10, 40}, {37, 1}, {149, 1}, {60, 0}}) {
    SCOPED_TRACE(::testing::Message() << first << "+" << count);
    const std::vector<std::string> part(lines.begin() + first, lines.begin() + first + count);
    std::unique_ptr<THTMLLineFacts> view = THTMLLineFacts::Slice(whole, first, count);
    ExpectSameAnswers(*view, part);
    // A view of a view, as a grandchild's lines are a run of its parent's.
    if (count > 4) {
      const std::vector<std::string> inner(part.begin() + 2, part.end() - 1);
      ExpectSameAnswers(*THTMLLineFacts::Slice(*view, 2, count - 3), inner);
    }
  }
  EXPECT_THROW((void)THTMLLineFacts::Slice(whole, 140, 11), rtl::EListError);
}

TEST(LineFacts, AViewKeepsItsAnswersWhenEitherListGrows) {
  std::vector<std::string> lines = {"<div>", "a", "<div>", "<b>", "b"};
  THTMLLineFacts whole = FactsOf(lines);
  std::unique_ptr<THTMLLineFacts> view = THTMLLineFacts::Slice(whole, 2, 3);
  std::unique_ptr<THTMLLineFacts> inner = THTMLLineFacts::Slice(*view, 1, 2);
  // Lines added to the whole lie past the view: their close lines are not the view's.
  whole.Add("</b>");
  whole.Add("</div>");
  ExpectSameAnswers(*view, {"<div>", "<b>", "b"});
  EXPECT_EQ(whole.FindCloseLine(2, ttDiv), 6);
  // Lines added to the view (pulled from its parent) give it facts of its own; a view taken
  // of it before still answers over its own lines.
  view->Add("</b>");
  view->Add("</div>");
  ExpectSameAnswers(*view, {"<div>", "<b>", "b", "</b>", "</div>"});
  ExpectSameAnswers(*inner, {"<b>", "b"});
}

}  // namespace
}  // namespace html
