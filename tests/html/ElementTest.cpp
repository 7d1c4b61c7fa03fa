#include "html/dom/Element.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "tests/html/DomFixtures.h"

namespace html {
namespace {

using testing::Add;
using testing::AddText;

struct WriterCase {
  const char* name;
  bool faithful;
  // Builds the tree under the document and returns the element to write.
  std::function<THTMLElement*(THTMLDocument*)> build;
  std::string expected;
};

TEST(ElementWriterTest, OuterHTMLInBothModes) {
  const WriterCase cases[] = {
      {"childless br with an attribute under the document", false,
       [](THTMLDocument* d) { return Add(d, ttBr, {"clear=all"}); }, " <br clear=all>"},
      {"childless p at depth 2", false,
       [](THTMLDocument* d) { return Add(Add(d, ttDiv), ttP); }, "  <p></p>"},
      {"element with one childless br child", false,
       [](THTMLDocument* d) {
         THTMLElement* div = Add(d, ttDiv);
         Add(div, ttBr);
         return div;
       },
       " <div>\r\n  <br>\r\n </div>\r\n"},
      {"empty tag with children gets no end tag", false,
       [](THTMLDocument* d) {
         THTMLElement* br = Add(d, ttBr);
         AddText(br, "x");
         return br;
       },
       " <br>\r\n   x\r\n"},
      {"text run and element children", false,
       [](THTMLDocument* d) {
         THTMLElement* p = Add(d, ttP, {"class=\"a\""});
         AddText(p, "hi");
         Add(p, ttB);
         AddText(p, "");
         return p;
       },
       " <p class=\"a\">\r\n   hi\r\n  <b></b>\r\n </p>\r\n"},
      {"faithful childless td puts the lead between its tags", true,
       [](THTMLDocument* d) {
         THTMLElement* td = Add(d, ttTd);
         td->LeadingText = "\r\n";
         return td;
       },
       "<td>\r\n</td>"},
      {"faithful element with children", true,
       [](THTMLDocument* d) {
         THTMLElement* div = Add(d, ttDiv, {"id=x"});
         div->LeadingText = "\n";
         div->CloseLeadingText = "\r\n";
         AddText(div, "one", "\n");
         THTMLElement* img = Add(div, ttImg, {"src=a.gif"});
         img->LeadingText = "\t";
         return div;
       },
       "\n<div id=x>\none\t<img src=a.gif>\r\n</div>"},
      {"faithful childless element with attributes and a required end tag", true,
       [](THTMLDocument* d) {
         THTMLElement* a = Add(d, ttA, {"href=x"});
         a->LeadingText = "L";
         a->CloseLeadingText = "C";
         return a;
       },
       "C<a href=x>L</a>"},
      {"unknown tag writes its own name", false,
       [](THTMLDocument* d) {
         THTMLElement* e = Add(d, ttUnknown);
         e->TagName = "blink";
         return e;
       },
       " <blink>"},
      {"attribute texts: repeated name, bare name, empty value", false,
       [](THTMLDocument* d) { return Add(d, ttInput, {"a=1", "a=2", "checked", "x="}); },
       " <input a=1 a=1 checked x=>"},
      // A bare name has the empty name, whose first value is that of a line starting with "=";
      // a short and a long list give the same texts.
      {"attribute texts: case-blind first values, few attributes", false,
       [](THTMLDocument* d) { return Add(d, ttInput, {"a=1", "A=2", "checked", "x=", "=e"}); },
       " <input a=1 A=1 =e x= =e>"},
      {"attribute texts: case-blind first values, many attributes", false,
       [](THTMLDocument* d) {
         return Add(d, ttInput, {"a=1", "A=2", "checked", "x=", "=e", "b=3", "c=4", "d=5", "e=6", "B=7"});
       },
       " <input a=1 A=1 =e x= =e b=3 c=4 d=5 e=6 B=3>"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
    doc->ReFormatOutputHTML = !c.faithful;
    THTMLElement* e = c.build(doc.get());
    EXPECT_EQ(e->GetOuterHTML(), c.expected);
  }
}

TEST(ElementWriterTest, ElementWithoutDocumentIsReformatted) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  root->TagType = ttDiv;
  THTMLElement* child = Add(root.get(), ttHr);
  child->LeadingText = "ignored";
  EXPECT_EQ(child->GetOuterHTML(), " <hr>");
  EXPECT_EQ(root->GetOuterHTML(), "<div>\r\n <hr>\r\n</div>\r\n");
  EXPECT_EQ(root->GetInnerHTML(), " <hr>\r\n");
  EXPECT_EQ(child->GetIndex(), 0);
  EXPECT_EQ(root->GetIndex(), -1);
}

TEST(ElementWriterTest, TagStringKinds) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* p = Add(doc.get(), ttP, {"id=1"});
  EXPECT_EQ(p->GetTagString(2, '.', 0), "..<p id=1></p>");
  EXPECT_EQ(p->GetTagString(2, '.', 1), "..</p>");
  EXPECT_EQ(p->GetTagString(0, '.', 2), "<p id=1></p>");
  EXPECT_EQ(p->GetTagString(-3, '.', 0), "<p id=1></p>");
  EXPECT_EQ(p->GetTagString(1, ' ', 3), "");
  AddText(p, "t");
  EXPECT_EQ(p->GetTagString(0, ' ', 0), "<p id=1>");
  EXPECT_EQ(p->GetTagString(0, ' ', 2), "<p id=1></p>");
}

TEST(ElementTest, AttributeLookup) {
  struct Row {
    const char* line;
    const char* name;
    const char* expected;
  } rows[] = {
      {"title=\"x\"", "title", "x"},
      {"TITLE=v", "title", "v"},
      {"t=\"", "t", ""},
      {"t='abc\"", "t", "abc"},
      {"t=' in side '", "t", " in side "},
      {"t=  \"q\" \t", "t", "q"},
      {"t=plain", "other", ""},
      {"checked", "checked", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    TNodePtr<THTMLElement> e = CreateRoot<THTMLElement>();
    e->Attributes->Add(r.line);
    EXPECT_EQ(e->GetAttribute(r.name), r.expected);
  }
}

TEST(ElementTest, SetAttributeReplacesFirstMatchOrAppends) {
  TNodePtr<THTMLElement> e = CreateRoot<THTMLElement>();
  e->Attributes->Add("Href=old");
  e->Attributes->Add("href=second");
  e->SetAttribute("HREF", "a\"b");
  e->SetName("n");
  ASSERT_EQ(e->Attributes->Count(), 3);
  EXPECT_EQ(e->Attributes->Strings(0), "HREF=\"a\"b\"");
  EXPECT_EQ(e->Attributes->Strings(1), "href=second");
  EXPECT_EQ(e->Attributes->Strings(2), "name=\"n\"");
  EXPECT_EQ(e->GetName(), "n");
}

TEST(ElementTest, OwnTextAndInnerText) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* p = Add(doc.get(), ttP);
  AddText(p, "  a&amp;");
  AddText(p, "\tb");
  EXPECT_EQ(p->GetText(), "a&b");

  THTMLElement* one = Add(doc.get(), ttDiv);
  AddText(Add(one, ttB), "x");
  EXPECT_EQ(one->GetInnerText(), " x");

  THTMLElement* two = Add(doc.get(), ttDiv);
  AddText(Add(two, ttB), "x");
  AddText(Add(two, ttI), "y");
  EXPECT_EQ(two->GetInnerText(), "x y");
  EXPECT_EQ(two->GetChildrenText(), "xy");

  THTMLElement* own = Add(doc.get(), ttDiv);
  AddText(own, "a &lt; b");
  AddText(Add(own, ttB), "c");
  EXPECT_EQ(own->GetInnerText(), "a < b c");
}

TEST(ElementTest, UnsupportedSettersRaiseTheirMessages) {
  TNodePtr<THTMLElement> e = CreateRoot<THTMLElement>();
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const rtl::Exception& ex) {
      return ex.Message;
    }
    return std::string("<none>");
  };
  EXPECT_EQ(message([&] { e->SetChildrenText(""); }), "not implemented yet.");
  EXPECT_EQ(message([&] { e->SetInnerText("x"); }), "not implemented yet.");
  EXPECT_EQ(message([&] { e->SetText("x"); }), "not implemented yet.");
  EXPECT_EQ(message([&] { e->SetIndex(1); }), "setIndex not yet implemented in THTMLDomNode class");
  EXPECT_EQ(message([&] { e->SetDisplayName("n"); }), "setDisplayName not yet implemented in THTMLDomNode class");
  EXPECT_EQ(message([&] { e->SetInnerText(""); }), "<none>");
  EXPECT_EQ(message([&] { e->SetText(""); }), "<none>");
  e->TagType = ttB;
  e->SetOuterHTML("<i>ignored</i>");
  EXPECT_EQ(e->GetOuterHTML(), "<b></b>");
}

TEST(ElementTest, TagNamesAndExtraction) {
  TNodePtr<THTMLElement> e = CreateRoot<THTMLElement>();
  e->TagName = "Blink";
  e->TagType = ttUnknown;
  EXPECT_EQ(e->GetTagName(), "Blink");
  e->TagType = ttInput;
  EXPECT_EQ(e->GetTagName(), "input");
  e->TagType = ttHiddenInput;
  EXPECT_EQ(e->GetTagName(), "input");
  struct Row {
    const char* text;
    const char* name;
  } rows[] = {{"<a href=x>", "a"}, {"<br>", "br"}, {"</p>", "/p"}, {"<x", ""}, {"", ""}, {" >", ""}};
  for (const Row& r : rows) EXPECT_EQ(e->ExtractTagName(r.text), r.name) << r.text;
}

// The writers' recursive definition, used as the model for the iterative writers.
std::string ModelOuter(THTMLElement* e, int32_t depth);

std::string ModelInner(THTMLElement* e, int32_t depth) {
  std::string s;
  bool reformat = !e->IsFaithful();
  for (THTMLDOMNode* n : *e->ChildNodes) {
    s += ModelOuter(static_cast<THTMLElement*>(n), depth + 1);
    if (reformat && !(s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0)) s += "\r\n";
  }
  return s;
}

std::string ModelOuter(THTMLElement* e, int32_t depth) {
  if (e->HasOwnWriters()) return e->GetOuterHTML();
  if (e->GetChildCount() == 0) return e->GetTagString(depth, ' ', 0);
  bool reformat = !e->IsFaithful();
  std::string begin = e->GetTagString(depth, ' ', 0);
  std::string inner = ModelInner(e, depth);
  if (reformat && !rtl::Trim(inner).empty() && !(inner.size() >= 2 && inner.compare(inner.size() - 2, 2, "\r\n") == 0))
    inner += "\r\n";
  std::string end = EmptyTags.Contains(e->GetTagType()) ? "" : e->GetTagString(depth, ' ', 1);
  if (reformat && !rtl::Trim(end).empty()) end += "\r\n";
  return reformat ? begin + "\r\n" + inner + end : begin + inner + end;
}

std::string ModelInnerText(THTMLElement* e) {
  std::string s = e->GetText();
  for (THTMLDOMNode* n : *e->ChildNodes) {
    if (n->GetNodeKind() == nkPlainText) continue;
    s = std::string(rtl::TrimLeft(s)) + " " + ModelInnerText(static_cast<THTMLElement*>(n));
  }
  return s;
}

TEST(ElementWriterTest, IterativeWritersMatchTheRecursiveDefinition) {
  std::mt19937 rng(20270101);
  const uint8_t tags[] = {ttDiv, ttP, ttBr, ttImg, ttLi, ttTd, ttUnknown, ttB};
  const char* texts[] = {"", " ", "x", "  y z ", "&amp;\t", "\r\n"};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
    doc->ReFormatOutputHTML = rng() % 2 == 0;
    std::vector<THTMLElement*> elements{doc.get()};
    for (int i = 0; i < 40; ++i) {
      THTMLElement* parent = elements[rng() % elements.size()];
      if (parent->HasOwnWriters()) continue;
      if (rng() % 3 == 0) {
        AddText(parent, texts[rng() % 6], texts[rng() % 6]);
        continue;
      }
      THTMLElement* e = Add(parent, tags[rng() % 8], rng() % 2 ? std::vector<std::string>{"k=v"} : std::vector<std::string>{});
      e->LeadingText = texts[rng() % 6];
      e->CloseLeadingText = texts[rng() % 6];
      elements.push_back(e);
    }
    for (THTMLElement* e : elements) {
      int32_t depth = e->GetDepth();
      ASSERT_EQ(e->GetOuterHTML(), ModelOuter(e, depth));
      ASSERT_EQ(e->GetInnerHTML(), ModelInner(e, depth));
      ASSERT_EQ(e->GetInnerText(), ModelInnerText(e));
    }
  }
}

}  // namespace
}  // namespace html
