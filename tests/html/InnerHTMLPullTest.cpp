// The line bookkeeping of SetInnerHTML when close-line searches climb to the ancestors: every
// element's Line, Column, PulledLineCount and number of Lines after the build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/Document.h"
#include "html/Element.h"

namespace html {
namespace {

std::string Dump(THTMLElement* e, int depth = 0) {
  std::string out(size_t(depth), ' ');
  out += e->ClassName();
  out += " " + std::to_string(e->Line) + ":" + std::to_string(e->Column) + " pulled " +
         std::to_string(e->PulledLineCount) + " lines " + std::to_string(e->Lines->Count()) + "\n";
  for (int32_t i = 0; i < e->GetChildCount(); ++i) out += Dump(e->GetChild(i), depth + 1);
  return out;
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TNodePtr<THTMLElement> LineTaker() {
  auto e = CreateRoot<THTMLElement>();
  e->TokenizeInner = false;
  return e;
}

TEST(InnerHTMLPullTest, PulledLinesPassDownEveryLevel) {
  // The b finds its close line two levels up; the div and the span each take the lines up to
  // it, and each builder skips what its child took.
  auto e = LineTaker();
  e->SetInnerHTML(Text({"<div>", "<span>", "<b>", "</span>", "</div>", "x", "</b>", "y"}));
  EXPECT_EQ(Dump(e.get()),
            "THTMLElement 0:0 pulled 0 lines 8\n"
            " THTMLDiv 0:6 pulled 0 lines 5\n"
            "  THTMLSpan 0:4 pulled 0 lines 3\n"
            "   THTMLBold 0:2 pulled 0 lines 1\n"
            "    THTMLPlainText 0:0 pulled 0 lines 0\n"
            " THTMLPlainText 7:7 pulled 0 lines 0\n");
}

TEST(InnerHTMLPullTest, AnAncestorAboveTheBuildKeepsItsCountUntilAFailedSearchClearsIt) {
  struct Row {
    std::vector<std::string> inner;
    const char* tree;
  } rows[] = {
      // The root gives the div the b's lines and keeps the count, as no build of it takes it.
      {{"q", "<b>"},
       "THTMLElement 0:0 pulled 3 lines 6\n"
       " THTMLDiv 0:4 pulled 0 lines 5\n"
       "  THTMLPlainText 0:0 pulled 0 lines 0\n"
       "  THTMLBold 1:4 pulled 0 lines 3\n"
       "   THTMLBold 0:2 pulled 0 lines 1\n"
       "    THTMLPlainText 0:0 pulled 0 lines 0\n"
       " THTMLBold 2:4 pulled 0 lines 1\n"
       "  THTMLPlainText 0:0 pulled 0 lines 0\n"
       " THTMLPlainText 5:5 pulled 0 lines 0\n"},
      // A later search that climbs to the root sets it back to 0.
      {{"q", "<b>", "<i>"},
       "THTMLElement 0:0 pulled 0 lines 6\n"
       " THTMLDiv 0:4 pulled 0 lines 6\n"
       "  THTMLPlainText 0:0 pulled 0 lines 0\n"
       "  THTMLBold 1:5 pulled 0 lines 4\n"
       "   THTMLi 0:3 pulled 0 lines 3\n"
       "    THTMLBold 0:2 pulled 0 lines 1\n"
       "     THTMLPlainText 0:0 pulled 0 lines 0\n"
       " THTMLBold 2:4 pulled 0 lines 1\n"
       "  THTMLPlainText 0:0 pulled 0 lines 0\n"
       " THTMLPlainText 5:5 pulled 0 lines 0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Text(row.inner));
    auto e = LineTaker();
    e->SetInnerHTML(Text({"<div>", "</div>", "<b>", "x", "</b>", "y"}));
    e->GetChild(0)->SetInnerHTML(Text(row.inner));
    EXPECT_EQ(Dump(e.get()), row.tree);
  }
}

TEST(InnerHTMLPullTest, UnclosedNestingOnABody) {
  // Every level's search fails up to the document; each element keeps the rest of the lines.
  auto doc = CreateRoot<THTMLDocument>();
  doc->SetAutoParse(true);
  doc->LoadFromText("<html><body><p>old</p></body></html>", false);
  THTMLElement* body = doc->GetBody();
  ASSERT_NE(body, nullptr);
  body->SetInnerHTML("<tr><td><table><tr><td><table><tr><td><table>");
  EXPECT_EQ(Dump(body),
            "THTMLBody 1:12 pulled 0 lines 10\n"
            " THTMLhtml 0:9 pulled 0 lines 9\n"
            "  THTMLRow 0:8 pulled 0 lines 8\n"
            "   THTMLCell 0:7 pulled 0 lines 7\n"
            "    THTMLTable 0:6 pulled 0 lines 6\n"
            "     THTMLRow 0:5 pulled 0 lines 5\n"
            "      THTMLCell 0:4 pulled 0 lines 4\n"
            "       THTMLTable 0:3 pulled 0 lines 3\n"
            "        THTMLRow 0:2 pulled 0 lines 2\n"
            "         THTMLCell 0:1 pulled 0 lines 1\n"
            "          THTMLTable 0:0 pulled 0 lines 0\n");
  // Rebuilding an element inside the body climbs through the body's lines as well.
  body->GetChild(0)->SetInnerHTML(Text({"<ul>", "<li>", "a", "<ul>", "<li>", "b"}));
  EXPECT_EQ(Dump(body),
            "THTMLBody 1:12 pulled 0 lines 10\n"
            " THTMLhtml 0:9 pulled 0 lines 6\n"
            "  THTMLul 0:5 pulled 0 lines 5\n"
            "   THTMLli 0:1 pulled 0 lines 1\n"
            "    THTMLPlainText 0:0 pulled 0 lines 0\n"
            "   THTMLul 2:4 pulled 0 lines 2\n"
            "    THTMLli 0:0 pulled 0 lines 0\n"
            "    THTMLPlainText 1:1 pulled 0 lines 0\n");
}

}  // namespace
}  // namespace html
