// The storage a document keeps its nodes in, seen from the nodes: nodes that outlive their
// document or move into another one, nodes freed one at a time, and a document that goes with
// everything its nodes hold. The sanitizer build turns a record freed twice, read after its
// store went, or never freed into a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "html/dom/Document.h"
#include "html/elements/ElementClasses.h"

namespace html {
namespace {

constexpr const char* kPage =
    "<html><head><title>T</title></head><body><p class=a>Hi <b>there</b></p>"
    "<table><tr><td>1</td><td>2</td></tr></table><a href=x>link</a><img src=i.png></body></html>";

TNodePtr<THTMLDocument> Loaded(const char* text = kPage) {
  TNodePtr<THTMLDocument> doc = CreateRoot<THTMLDocument>();
  doc->LoadFromText(text, false);
  return doc;
}

// The texts of root and its descendants (tag text, or a text run's text), read without the
// owner document, which may be gone.
std::vector<std::string> Texts(THTMLElement* root) {
  std::vector<std::string> texts;
  auto add = [&texts](THTMLDOMNode* node) {
    auto* element = static_cast<THTMLElement*>(node);
    texts.emplace_back(element->GetTagStr().empty() ? std::string(element->InnerHTMLText)
                                                    : std::string(element->GetTagStr()));
  };
  add(root);
  for (THTMLDOMNode* node : *root->AllNodes) add(node);
  return texts;
}

// A subtree taken out of one document and put into another lives on in the first document's
// storage after that document is gone, whichever document goes first.
TEST(NodeStoreTest, ASubtreeMovedIntoAnotherDocumentOutlivesItsOwn) {
  for (const bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst);
    TNodePtr<THTMLDocument> first = Loaded();
    TNodePtr<THTMLDocument> second = Loaded("<html><body><div>x</div></body></html>");
    THTMLElement* paragraph = first->GetBody()->GetChild(0);
    ASSERT_EQ(paragraph->GetTagStr(), "<p class=a>");
    first->GetBody()->RemoveChild(paragraph);
    THTMLElement* div = second->GetBody()->GetChild(0);
    div->AppendChild(paragraph);
    NodeRef paragraphRef(paragraph);
    NodeRef boldRef(paragraph->GetChild(1));

    if (firstGoesFirst) {
      first.reset();
      EXPECT_EQ(Texts(paragraph), (std::vector<std::string>{"<p class=a>", "Hi ", "<b>", "there"}));
      EXPECT_EQ(paragraph->GetAttribute("class"), "a");
      // A node freed alone goes back to a store whose document is gone.
      Destroy(paragraph->GetChild(0));
      EXPECT_EQ(paragraph->GetChildCount(), 1);
      second.reset();
    } else {
      second.reset();
      // The first document loads again into the storage the moved nodes gave back.
      first->LoadFromText(kPage, false);
      EXPECT_EQ(first->GetBody()->GetChild(0)->GetTagStr(), "<p class=a>");
      first.reset();
    }
    EXPECT_FALSE(paragraphRef);
    EXPECT_FALSE(boldRef);
  }
}

// Nodes user code makes with a document, outside any load, stay the caller's after the
// document is gone; nodes made without a document need no storage of one.
TEST(NodeStoreTest, NodesMadeByUserCodeOutliveTheDocument) {
  TNodePtr<THTMLDocument> doc = Loaded();
  TNodePtr<THTMLElement> kept = CreateRoot<THTMLElement>(doc.get());
  kept->TagName = "kept";
  kept->SetTagStr("<kept>");
  auto* constructed = CreateConstructed<THTMLDiv>(doc.get(), nullptr);
  TNodePtr<THTMLElement> constructedHolder(constructed);
  constructed->ViewTagStr("<div>");
  NodeRef keptRef(kept.get());
  doc.reset();
  EXPECT_EQ(kept->TagName, "kept");
  EXPECT_EQ(kept->GetTagStr(), "<kept>");
  EXPECT_EQ(constructed->GetTagStr(), "<div>");
  kept.reset();
  EXPECT_FALSE(keptRef);
  constructedHolder.reset();

  TNodePtr<THTMLElement> alone = CreateRoot<THTMLElement>();
  THTMLElement* child = CreateConstructed<THTMLDiv>(nullptr, alone->ChildNodes.get());
  EXPECT_EQ(child->GetParentNode(), alone.get());
  alone.reset();
}

// A document that goes frees everything its nodes hold beyond their records: texts given by
// assignment, attribute lists read, styles, line lists, weak-reference records, nodes that
// stand twice, nodes from outside the document put into its tree, a frame's inner document
// with a page of its own; and every weak reference to them is cleared.
TEST(NodeStoreTest, ADocumentThatGoesFreesWhatItsNodesHold) {
  TNodePtr<THTMLDocument> doc = Loaded("<html><body><p>a</p><div>b</div></body></html>");
  THTMLElement* body = doc->GetBody();
  ASSERT_NE(body, nullptr);
  THTMLElement* paragraph = body->GetChild(0);
  THTMLElement* div = body->GetChild(1);
  paragraph->SetTagStr("<p id=changed>");
  paragraph->GetChild(0)->InnerHTMLText = "changed text";
  paragraph->SetAttribute("id", "changed");
  (void)div->Style.get();
  div->SetInnerHTML("<span>c</span><i>d</i>");
  div->ChildNodes->Add(paragraph);  // the paragraph stands below the body and below the div
  THTMLElement* outsider = CreateRoot<THTMLElement>().release();
  outsider->SetTagStr("<outside>");
  div->ChildNodes->Add(outsider);
  std::vector<NodeRef> refs{NodeRef(paragraph), NodeRef(paragraph->GetChild(0)), NodeRef(div),
                            NodeRef(div->GetChild(0)), NodeRef(outsider)};
  doc.reset();
  for (const NodeRef& ref : refs) EXPECT_FALSE(ref);

  // An inner document makes its nodes in its owner document's storage.
  TNodePtr<THTMLDocument> framed = Loaded("<html><frameset><frame src=a.html></frameset></html>");
  ASSERT_EQ(framed->Frames->GetCount(), 1);
  auto* frame = static_cast<THTMLElement*>(framed->Frames->GetItem(0));
  auto* inner = static_cast<THTMLDocument*>(frame->GetChild(0));
  EXPECT_EQ(inner->GetNodeStore(), framed->GetNodeStore());
  inner->SetAutoParse(true);
  inner->LoadFromText("<html><body><p>inner</p></body></html>", false);
  NodeRef innerRef(inner->GetBody()->GetChild(0));
  framed.reset();
  EXPECT_FALSE(innerRef);
}

// A tree freed node by node (an inner-HTML change, a reload) leaves its storage to the next
// nodes of the document; a document loaded again and again keeps working.
TEST(NodeStoreTest, NodesFreedOneAtATimeLeaveTheirStorageToTheNext) {
  TNodePtr<THTMLDocument> doc = Loaded();
  std::vector<std::string> firstBuild;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    THTMLElement* body = doc->GetBody();
    ASSERT_NE(body, nullptr);
    body->SetInnerHTML("<p>one</p><p>two <b>three</b></p>");
    const std::vector<std::string> built = Texts(body);
    if (round == 0) firstBuild = built;
    EXPECT_EQ(built, firstBuild);
    EXPECT_EQ(std::count(built.begin(), built.end(), "<b>"), 1);
    Destroy(body->GetChild(0));
    EXPECT_EQ(body->GetChildCount(), 0);
    doc->LoadFromText(kPage, false);
    EXPECT_EQ(doc->GetTableCount(), 1);
    EXPECT_EQ(doc->Anchors->GetCount(), 1);
  }
}

}  // namespace
}  // namespace html
