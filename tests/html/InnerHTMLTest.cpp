#include <pthread.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementFixtures.h"
#include "FactoryFixtures.h"
#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "html/elements/ElementFactory.h"
#include "platform/rtl/Exceptions.h"

namespace html {
namespace {

using testing::DumpTree;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// An element without parent element or document that takes its lines as given.
TNodePtr<THTMLElement> LineTaker() {
  auto e = CreateRoot<THTMLElement>();
  e->TokenizeInner = false;
  return e;
}

TEST(InnerHTMLTest, ChildrenFromGivenLines) {
  struct Row {
    std::vector<std::string> lines;
    const char* tree;  // class, text, Line:Column per element
  } rows[] = {
      {{"<div>", "one", "two", "</div>"},
       "THTMLDiv 0:3\n THTMLPlainText \"one\" 0:0\n THTMLPlainText \"two\" 1:1\n"},
      // An optional end tag without its close line takes the lines up to the next tag.
      {{"<li>", "text", "<p>"}, "THTMLli 0:1\n THTMLPlainText \"text\" 0:0\nTHTMLParagraph 2:2\n"},
      // A required end tag without its close line takes every remaining line.
      {{"<b>", "x", "<i>", "y"},
       "THTMLBold 0:3\n THTMLPlainText \"x\" 0:0\n THTMLi 1:2\n  THTMLPlainText \"y\" 0:0\n"},
      // Nested tags of one kind close in bracket order; end lines and empty tags take nothing.
      {{"<div>", "<div>", "a", "</div>", "</div>", "</p>", "<br>", "b"},
       "THTMLDiv 0:4\n THTMLDiv 0:2\n  THTMLPlainText \"a\" 0:0\nTHTMLBreak 6:0\nTHTMLPlainText \"b\" 7:7\n"},
      // A close line that lies beyond the child's own lines is pulled from its parent; the
      // parent goes on behind the pulled lines.
      {{"<div>", "<b>", "</div>", "x", "</b>", "y"},
       "THTMLDiv 0:4\n THTMLBold 0:2\n  THTMLPlainText \"x\" 0:0\nTHTMLPlainText \"y\" 5:5\n"},
      {{" <b>", "<"}, "THTMLPlainText \" <b>\" 0:0\nTHTMLPlainText \"<\" 1:1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Lines(row.lines));
    auto e = LineTaker();
    e->SetInnerHTML(Lines(row.lines));
    EXPECT_EQ(DumpTree(e.get(), true), row.tree);
    EXPECT_EQ(e->Lines->Count(), int32_t(row.lines.size()));
  }
}

TEST(InnerHTMLTest, TokenizedTextAndEmptyCases) {
  auto doc = testing::NewDocument();
  auto* div = testing::Built<THTMLDiv>(doc.get());
  div->SetInnerHTML("<p>Hello <b>world</b></p><br><a href=\"http://h/x\">link</a>");
  // The splitter's normaliser gives the lines their html and body.
  EXPECT_EQ(DumpTree(div),
            "THTMLhtml\n"
            " THTMLBody\n"
            "  THTMLParagraph\n"
            "   THTMLPlainText \"Hello\"\n"
            "   THTMLBold\n"
            "    THTMLPlainText \"world\"\n"
            "  THTMLBreak\n"
            "  THTMLAnchor\n"
            "   THTMLPlainText \"link\"\n");
  EXPECT_EQ(div->GetChild(0)->GetChild(0)->GetChild(2)->GetAttribute("href"), "http://h/x");
  EXPECT_EQ(div->InnerHTMLText, "<p>Hello <b>world</b></p><br><a href=\"http://h/x\">link</a>");

  div->SetInnerHTML("");
  EXPECT_EQ(div->GetChildCount(), 0);
  // A text the splitter turns into no lines becomes one text run holding all of it.
  div->SetInnerHTML("<!-- only a comment -->");
  EXPECT_EQ(DumpTree(div), "THTMLPlainText \"<!-- only a comment -->\"\n");
  // A tag the splitter cannot read leaves the element without children and passes on.
  EXPECT_THROW(div->SetInnerHTML("<p>ok</p><a href=\"x<!-- c -->\">t</a>"), rtl::Exception);
  EXPECT_EQ(div->GetChildCount(), 0);
  EXPECT_FALSE(doc->IsBusy());
}

TEST(InnerHTMLTest, FailingChildIsReportedWithItsLine) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    auto doc = testing::NewDocument();
    auto* div = testing::Built<THTMLDiv>(doc.get());
    div->TokenizeInner = false;
    testing::TReportLog log;
    log.Attach(*doc);
    log.Fail = [](const std::string& msg) {
      if (msg.rfind("cannot find", 0) == 0) throw rtl::Exception("row failed");
    };
    log.Cancel = [&](const std::string&) { return cancel; };
    const std::string text = Lines({"z", "<tr>", "w", "</tr>"});
    if (cancel) {
      EXPECT_THROW(div->SetInnerHTML(text), rtl::Exception);
    } else {
      div->SetInnerHTML(text);
    }
    ASSERT_EQ(log.Problems().size(), 2u);
    EXPECT_EQ(log.Problems()[1], "4096 - 1:0 row failed");
    // The failed element's lines become siblings; what was made before the failure stays.
    EXPECT_EQ(DumpTree(div), cancel ? "THTMLPlainText \"z\"\nTHTMLRow\n"
                                    : "THTMLPlainText \"z\"\nTHTMLRow\nTHTMLPlainText \"w\"\n");
    EXPECT_FALSE(doc->IsBusy());
  }
}

// Runs f on a thread with a small stack, where a build that recursed per level would overflow.
template <class F>
void OnSmallStack(F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(InnerHTMLTest, DeepNestingIsBuiltWithoutRecursion) {
  constexpr int kDepth = 2500;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<div>\r\n";
  text += "core\r\n";
  for (int i = 0; i < kDepth; ++i) text += "</div>\r\n";
  auto e = LineTaker();
  OnSmallStack([&] { e->SetInnerHTML(text); });
  EXPECT_EQ(e->AllNodes->GetCount(), kDepth + 1);
  THTMLElement* deepest = e.get();
  while (deepest->GetChildCount() > 0) deepest = deepest->GetChild(0);
  EXPECT_EQ(deepest->InnerHTMLText, "core");
  // Unclosed nesting asks every ancestor for its close line; that chain is climbed in a loop.
  text.resize(size_t(kDepth / 4) * 7);
  OnSmallStack([&] { e->SetInnerHTML(text); });
  EXPECT_EQ(e->AllNodes->GetCount(), kDepth / 4);
}

TEST(InnerHTMLTest, ChildFromTextLine) {
  struct Row {
    const char* line;
    const char* className;  // nullptr: no element
  } rows[] = {
      {"some text", "THTMLPlainText"},
      {"</div>", nullptr},
      {"<plaintext>", "THTMLText"},
      {"<input type=\"PASSWORD\">", "THTMLPasswordEdit"},
      {"<input type='password'>", "THTMLPasswordEdit"},
      {"<input>", "THTMLEditBox"},
      {"<input type=week>", "THTMLInputControl"},
      {"<input type=hidden name=h>", "THTMLHiddenFormVar"},
      {"<table border=1>", "THTMLTable"},
  };
  auto doc = testing::NewDocument();
  auto* div = testing::Built<THTMLDiv>(doc.get());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    THTMLElement* e = div->CreateChildFromText(row.line);
    if (!row.className) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ClassName(), row.className);
    if (e->GetNodeKind() == nkPlainText) {
      EXPECT_EQ(e->InnerHTMLText, row.line);
    } else {
      EXPECT_EQ(e->GetTagStr(), row.line);
    }
  }
  EXPECT_EQ(div->GetChild(6)->GetAttribute("name"), "h");
  EXPECT_EQ(doc->GetTableCount(), 1);
}

TEST(InnerHTMLTest, BaseHrefAddsABaseToAHeadWithoutOne) {
  auto doc = testing::NewDocument();
  auto* head = testing::Built<THTMLHeader>(doc.get());
  testing::Built<THTMLTitle>(head);
  doc->SetBaseHref("http://example.com/a/");
  ASSERT_EQ(head->GetChildCount(), 2);
  EXPECT_STREQ(head->GetChild(1)->ClassName(), "THTMLBase");
  EXPECT_EQ(head->GetChild(1)->GetAttribute("href"), "http://example.com/a/");
  // The next base URL goes into that base element.
  doc->SetBaseHref("http://other/");
  EXPECT_EQ(head->GetChildCount(), 2);
  EXPECT_EQ(head->GetChild(1)->GetAttribute("href"), "http://other/");
}

}  // namespace
}  // namespace html

namespace html {
namespace {

// An iframe made by an inner-HTML change owns its inner document from its construction; the
// change still goes on into it (its inner HTML replaces that document), and a second change
// frees the iframe cleanly.
TEST(InnerHTMLTest, AnIframeBuiltFromLinesKeepsItsInnerDocument) {
  auto doc = testing::NewDocument();
  auto* div = Create<THTMLDiv>(doc.get(), doc->ChildNodes.get());
  div->SetInnerHTML("<iframe src=\"a.html\">text</iframe>");
  const std::string tree = DumpTree(div, false);
  SCOPED_TRACE(tree);
  EXPECT_NE(tree.find("THTMLIFrame"), std::string::npos);
  EXPECT_NE(tree.find("  THTMLIFrame\n   THTMLPlainText \"text\""), std::string::npos);
  div->SetInnerHTML("<p>again</p>");
  EXPECT_EQ(DumpTree(div, false).find("THTMLIFrame"), std::string::npos);
}

// Every element's Line, Column, PulledLineCount and number of Lines after a build whose
// close-line searches climb to the ancestors.
std::string Dump(THTMLElement* e, int depth = 0) {
  std::string out(size_t(depth), ' ');
  out += e->ClassName();
  out += " " + std::to_string(e->Line) + ":" + std::to_string(e->Column) + " pulled " +
         std::to_string(e->PulledLineCount) + " lines " + std::to_string(e->Lines->Count()) + "\n";
  for (int32_t i = 0; i < e->GetChildCount(); ++i) out += Dump(e->GetChild(i), depth + 1);
  return out;
}

TEST(InnerHTMLTest, PulledLinesPassDownEveryLevel) {
  // The b finds its close line two levels up; the div and the span each take the lines up to
  // it, and each builder skips what its child took.
  auto e = LineTaker();
  e->SetInnerHTML(Lines({"<div>", "<span>", "<b>", "</span>", "</div>", "x", "</b>", "y"}));
  EXPECT_EQ(Dump(e.get()),
            "THTMLElement 0:0 pulled 0 lines 8\n"
            " THTMLDiv 0:6 pulled 0 lines 5\n"
            "  THTMLSpan 0:4 pulled 0 lines 3\n"
            "   THTMLBold 0:2 pulled 0 lines 1\n"
            "    THTMLPlainText 0:0 pulled 0 lines 0\n"
            " THTMLPlainText 7:7 pulled 0 lines 0\n");
}

TEST(InnerHTMLTest, AnAncestorAboveTheBuildKeepsItsCountUntilAFailedSearchClearsIt) {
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
    SCOPED_TRACE(Lines(row.inner));
    auto e = LineTaker();
    e->SetInnerHTML(Lines({"<div>", "</div>", "<b>", "x", "</b>", "y"}));
    e->GetChild(0)->SetInnerHTML(Lines(row.inner));
    EXPECT_EQ(Dump(e.get()), row.tree);
  }
}

TEST(InnerHTMLTest, UnclosedNestingOnABody) {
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
  body->GetChild(0)->SetInnerHTML(Lines({"<ul>", "<li>", "a", "<ul>", "<li>", "b"}));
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
