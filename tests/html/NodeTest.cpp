/*
 * Checks how DOM nodes are built, linked, listed and destroyed. The tests grow a tree under a root
 * held by a TNodePtr, mostly without a document, and use raw pointers for the nodes below, which
 * the tree frees. Life cycle order is read from a log that traced elements write through one
 * shared pointer. The descendant lists in AllNodes are tested by hand for shared and looping
 * nodes, and at random against a plain model. The last test uses a tree deep enough to exhaust the
 * stack if a walk took a frame per level.
 */
#include "html/dom/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "platform/rtl/Exceptions.h"
#include "tests/html/DomFixtures.h"

namespace html {
namespace {

// Null means that traced elements record nothing. A test that points it at a local vector must set
// it back to null before that vector dies.
std::vector<std::string>* gLog = nullptr;

// Logs each step of its life cycle: own teardown steps, then the inherited ones, then the steps
// that follow the inherited destructor.
class TTraced : public THTMLElement {
public:
  // The inherited step runs first, so the logged index is the one the element has after joining
  // its collection.
  void Construct(THTMLDocument* d, THTMLNodeCollection* c) override {
    THTMLElement::Construct(d, c);
    if (gLog) gLog->push_back("construct " + std::to_string(GetIndex()));
  }

protected:
  // Logs before the inherited call, so the count shows the children still attached when teardown
  // begins.
  void Teardown() noexcept override {
    if (gLog) gLog->push_back("teardown " + TagName + " children " + std::to_string(GetChildCount()));
    THTMLElement::Teardown();
  }
  // Runs once the subtree has gone, so the count logged here is expected to be 0.
  void TeardownAfterChildren() noexcept override {
    if (gLog) gLog->push_back("after " + TagName + " children " + std::to_string(GetChildCount()));
    THTMLElement::TeardownAfterChildren();
  }
};

// The name is set only after Create returns, so Construct cannot log it. The pointer returned is
// not an owner: the parent's tree frees the element.
TTraced* AddTraced(THTMLElement* parent, const char* name) {
  TTraced* e = Create<TTraced>(parent->GetOwnerDocument(), parent->ChildNodes.get());
  e->TagName = name;
  return e;
}

TEST(NodeTest, ChildrenDisplayNamesAndParents) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* a = testing::Add(root.get(), ttDiv);
  testing::Add(root.get(), ttDiv);
  THTMLElement* c = testing::Add(root.get(), ttDiv);
  THTMLElement* deep = testing::Add(c, ttB);
  EXPECT_EQ(c->GetDisplayName(), "Node_2");
  // A root stands in no collection, so its index is -1 and shows up in the name.
  EXPECT_EQ(root->GetDisplayName(), "Node_-1");
  EXPECT_EQ(root->GetParentNode(), nullptr);
  EXPECT_EQ(deep->GetParentNode(), c);
  EXPECT_EQ(deep->GetParentElement(), c);
  // The root has depth 0, c has 1 and its child has 2.
  EXPECT_EQ(deep->GetDepth(), 2);
  EXPECT_EQ(root->GetChild(0), a);
  // There are three children, so 3 is the first index past the end.
  EXPECT_THROW((void)root->GetChild(3), rtl::EListError);
  EXPECT_EQ(root->GetOwnerDocument(), nullptr);
}

TEST(NodeTest, DestroyRunsTeardownChildrenThenTheRest) {
  std::vector<std::string> log;
  gLog = &log;
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  TTraced* p = AddTraced(root.get(), "p");
  AddTraced(AddTraced(p, "c1"), "g");
  AddTraced(p, "c2");
  // Drops the construct entries, leaving only what destruction writes.
  log.clear();
  Destroy(p);
  // Destroying null must do nothing; an entry from it would break the comparison below.
  Destroy(nullptr);
  // A node logs its teardown, then its children go one after another with their whole subtrees,
  // then its closing step runs. So c1 and g are finished before c2 starts, and p closes last.
  EXPECT_EQ(log, (std::vector<std::string>{"teardown p children 2", "teardown c1 children 1", "teardown g children 0",
                                           "after g children 0", "after c1 children 0", "teardown c2 children 0",
                                           "after c2 children 0", "after p children 0"}));
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_EQ(root->AllNodes->GetCount(), 0);
  gLog = nullptr;
}

class TFailing : public THTMLElement {
public:
  void Construct(THTMLDocument* d, THTMLNodeCollection* c) override {
    THTMLElement::Construct(d, c);
    // Gives the failing element a child, so the cleanup has a subtree to free and not just a bare
    // node.
    testing::Add(this, ttB);
    throw rtl::Exception("construction failed");
  }
};

TEST(NodeTest, FailedConstructTearsDownAndRethrows) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  // The exception must reach the caller, and the half-built element and its child must have left
  // both of the root's lists by then.
  EXPECT_THROW(Create<TFailing>(nullptr, root->ChildNodes.get()), rtl::Exception);
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_EQ(root->AllNodes->GetCount(), 0);
}

TEST(NodeTest, WeakReferenceClearsOnDestroy) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* child = testing::Add(root.get(), ttDiv);
  NodeRef ref(child);
  NodeRef rootRef(root.get());
  EXPECT_EQ(ref.Get(), child);
  // Copies, moves and assignments share the one record; the last holder frees it, whether the
  // node or a reference goes last (the sanitizer build catches a double free or a leak).
  NodeRef copy(ref);
  NodeRef moved(std::move(copy));
  NodeRef assigned;
  assigned = moved;
  // Self-assignment must not drop the record it is about to keep.
  assigned = assigned;
  NodeRef other(root.get());
  // This reference held the root's record and has to release it before sharing the child's.
  other = std::move(assigned);
  EXPECT_EQ(other.Get(), child);
  EXPECT_EQ(moved.Get(), child);
  {
    // The end of this scope gives up one share; the record must survive for the other holders.
    NodeRef shortLived(child);
  }
  EXPECT_EQ(ref.Get(), child);
  root.reset();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(other);
  EXPECT_FALSE(moved);
}

TEST(NodeTest, AChildRemovedByHandOutlivesItsOldParent) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* child = testing::Add(root.get(), ttDiv);
  // Unlinks without destroying, so the test now owns the child and has to destroy it itself.
  root->RemoveChild(child);
  EXPECT_EQ(child->GetParentNode(), nullptr);
  EXPECT_EQ(root->GetChildCount(), 0);
  root.reset();
  Destroy(child);  // must not reach back into the destroyed parent
}

TEST(NodeTest, AllNodesTakesANodeStandingTwiceOnceAndEndsOnALoop) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* a = testing::Add(root.get(), ttDiv);
  THTMLElement* b = testing::Add(root.get(), ttDiv);
  THTMLElement* c = testing::Add(a, ttDiv);
  b->ChildNodes->Add(a);           // a stands below root and below b
  c->ChildNodes->Add(root.get());  // a loop back to the top
  const std::vector<THTMLDOMNode*> all(root->AllNodes->begin(), root->AllNodes->end());
  EXPECT_EQ(all, (std::vector<THTMLDOMNode*>{a, b, c}));
  // The starting node is left out even though the loop leads back to it.
  EXPECT_EQ(b->AllNodes->GetCount(), 3);  // a, c and root, reached through the loop
  // The extra links are taken out by hand so that destruction meets a plain tree again.
  c->ChildNodes->Remove(root.get());
  b->ChildNodes->Remove(a);
}

// AllNodes against a materialised model: every node's list of descendants in join order,
// changed as the design describes (join at creation, leave at destruction, Clear empties).
TEST(NodeTest, AllNodesMatchesAMaterialisedModel) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
    std::vector<THTMLDOMNode*> nodes{root.get()};
    // Runs parallel to nodes: model[k] is the expected list of nodes[k], so both must grow and
    // shrink together.
    std::vector<std::vector<THTMLDOMNode*>> model(1);
    auto indexOf = [&](THTMLDOMNode* n) { return size_t(std::find(nodes.begin(), nodes.end(), n) - nodes.begin()); };
    auto eraseEverywhere = [&](THTMLDOMNode* n) {
      for (auto& list : model) list.erase(std::remove(list.begin(), list.end(), n), list.end());
    };
    // A missing node gives indexOf the value nodes.size(), which is no valid place in model;
    // pointers that may be gone are tested here first.
    auto alive = [&](THTMLDOMNode* n) { return indexOf(n) < nodes.size(); };
    // Destroys node in the model: it and its subtree leave every list and the node set.
    std::function<void(THTMLDOMNode*)> forget = [&](THTMLDOMNode* n) {
      // The list grows while it is walked, so the loop uses an index; an iterator could dangle
      // after push_back. The walk reads the real ChildNodes, so forget must run before the real
      // nodes are destroyed.
      std::vector<THTMLDOMNode*> subtree{n};
      for (size_t i = 0; i < subtree.size(); ++i)
        for (THTMLDOMNode* c : *subtree[i]->ChildNodes) subtree.push_back(c);
      for (THTMLDOMNode* s : subtree) {
        eraseEverywhere(s);
        // Looked up afresh for each node, because earlier erasures shift the positions.
        size_t k = indexOf(s);
        model.erase(model.begin() + std::ptrdiff_t(k));
        nodes.erase(nodes.begin() + std::ptrdiff_t(k));
      }
    };
    for (int step = 0; step < 300; ++step) {
      // The root is never forgotten, so nodes is never empty and the remainder is defined.
      THTMLDOMNode* target = nodes[rng() % nodes.size()];
      // 0 to 4 add a node, 5 and 6 destroy one, 7 empties a list, 8 empties it and destroys its
      // nodes, and 9 compares. A 5 or 6 that hits the root falls through to the comparison.
      int op = int(rng() % 10);
      if (op < 5) {
        THTMLElement* e = testing::Add(static_cast<THTMLElement*>(target), ttDiv);
        // A new node joins the list of its parent and of every ancestor up to the root.
        for (THTMLDOMNode* p = target; p; p = p->GetParentNode()) model[indexOf(p)].push_back(e);
        nodes.push_back(e);
        model.emplace_back();
      } else if (op < 7 && target != root.get()) {
        forget(target);
        Destroy(target);
      } else if (op == 7) {
        // Empties this one list only: the nodes live on and stay in the lists of the ancestors.
        target->AllNodes->Clear(false);
        model[indexOf(target)].clear();
      } else if (op == 8) {
        // A copy, since forget edits the model's lists during the loop. A victim may already have
        // gone with the subtree of an earlier one, hence the test for alive.
        std::vector<THTMLDOMNode*> victims = model[indexOf(target)];
        for (THTMLDOMNode* v : victims)
          if (alive(v)) forget(v);
        target->AllNodes->Clear(true);
      } else {
        const auto& expected = model[indexOf(target)];
        ASSERT_EQ(target->AllNodes->GetCount(), int32_t(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
          ASSERT_EQ(target->AllNodes->GetItem(int32_t(i)), expected[i]);
          ASSERT_EQ(target->AllNodes->IndexOf(expected[i]), int32_t(i));
        }
        EXPECT_EQ(target->AllNodes->IndexOf(target), -1);
      }
    }
    // Covers lists that no random step happened to compare after their last change.
    for (size_t k = 0; k < nodes.size(); ++k) ASSERT_EQ(nodes[k]->AllNodes->GetCount(), int32_t(model[k].size()));
  }
}

TEST(NodeTest, AVeryDeepTreeIsWrittenAndDestroyed) {
  constexpr int kDepth = 100000;
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  doc->ReFormatOutputHTML = false;
  THTMLElement* e = testing::Add(doc.get(), ttDiv);
  THTMLElement* top = e;
  for (int i = 1; i < kDepth; ++i) e = testing::Add(e, ttDiv);
  testing::AddText(e, "x");
  std::string expected;
  for (int i = 0; i < kDepth; ++i) expected += "<div>";
  expected += "x";
  for (int i = 0; i < kDepth; ++i) expected += "</div>";
  EXPECT_EQ(top->GetOuterHTML(), expected);
  // One space for each div nested inside the top one, 99999 in all, then the text.
  EXPECT_EQ(top->GetInnerText(), std::string(kDepth - 1, ' ') + "x");
  // The 100000 divs and the one text node.
  EXPECT_EQ(doc->AllNodes->GetCount(), kDepth + 1);
  doc->AllNodes->Clear(true);
  EXPECT_EQ(doc->GetChildCount(), 0);

  // Builds a second deep tree so that destroying the document itself is tested too, not only
  // clearing its list.
  THTMLElement* again = testing::Add(doc.get(), ttDiv);
  for (int i = 1; i < kDepth; ++i) again = testing::Add(again, ttDiv);
  doc.reset();
}

}  // namespace
}  // namespace html
