/*
 * Checks node lists and the bookkeeping between nodes and the lists that hold them. A list
 * destroyed with items in it, or cleared with true, frees those nodes, while Clear(false) only
 * lets go of them; tests whose nodes belong to a root or a holder therefore end with Clear(false).
 * In the other direction, a destroyed node takes itself out of the lists it stands in. The order
 * of freeing is read from names that logging elements write through gLog, a pointer that a test
 * sets to its own vector and must set back to null. The last test runs a list beside a plain
 * vector and compares them after each group of steps.
 */
#include "html/dom/NodeCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "html/dom/Element.h"
#include "platform/rtl/Exceptions.h"
#include "tests/html/DomFixtures.h"

namespace html {
namespace {

// Records the order in which elements are destroyed.
std::vector<std::string>* gLog = nullptr;

class TLogged : public THTMLElement {
protected:
  // The name is written before the base class takes the element down, so a parent comes before its
  // children in the log: "one", then "one.child".
  void Teardown() noexcept override {
    if (gLog) gLog->push_back(TagName);
    THTMLElement::Teardown();
  }
};

TLogged* AddLogged(THTMLElement* parent, const char* name) {
  TLogged* e = testing::Add<TLogged>(parent, ttDiv);
  e->TagName = name;
  return e;
}

// A node's AllNodes is computed from the tree: its type offers no Add or Remove that could
// silently do nothing.
template <class C>
concept HasListMutators = requires(C& c, THTMLDOMNode* n) {
  c.Add(n);
  c.Remove(n);
};
// Proves that the concept can be met at all; without it, a mistake in the concept would make the
// negative check below pass for the wrong reason.
static_assert(HasListMutators<THTMLNodeCollection>);
static_assert(!HasListMutators<std::remove_reference_t<decltype(*std::declval<THTMLDOMNode&>().AllNodes)>>);

TEST(NodeCollectionTest, BadIndexRaisesTheListError) {
  THTMLNodeCollection c(nullptr);
  EXPECT_EQ(c.GetCount(), 0);
  // The list is empty, so even 0 is out of range; the others cover a negative index and one well
  // past the end. The message must carry the index as given, such as "(-1)".
  for (int32_t index : {0, -1, 5}) {
    try {
      (void)c.GetItem(index);
      ADD_FAILURE() << "no error for " << index;
    } catch (const rtl::EListError& e) {
      EXPECT_EQ(e.Message, "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(NodeCollectionTest, DuplicatesAddIndexAndRemove) {
  TNodePtr<THTMLElement> a = CreateRoot<THTMLElement>();
  TNodePtr<THTMLElement> b = CreateRoot<THTMLElement>();
  THTMLNodeCollection c(nullptr);
  // Add returns the index of the new item, and Remove the index the item had, or -1 if it was not
  // there. From a, b, a the first Remove takes index 0 and leaves b, a, so a is then found at 1.
  EXPECT_EQ(c.Add(a.get()), 0);
  EXPECT_EQ(c.Add(b.get()), 1);
  EXPECT_EQ(c.Add(a.get()), 2);
  EXPECT_EQ(c.IndexOf(a.get()), 0);
  EXPECT_EQ(c.Remove(a.get()), 0);
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetNode(0), b.get());
  EXPECT_EQ(c.IndexOf(a.get()), 1);
  EXPECT_EQ(c.Remove(b.get()), 0);
  EXPECT_EQ(c.Remove(b.get()), -1);
  EXPECT_EQ(c.IndexOf(nullptr), -1);
  // One entry of a is still listed. Destroying the list with it would free a node that the holder
  // above owns.
  c.Clear(false);
}

TEST(NodeCollectionTest, ClearWithoutFreeingKeepsItemsAlive) {
  TNodePtr<THTMLElement> a = CreateRoot<THTMLElement>();
  // A weak reference: it does not keep the node alive and turns false once the node is destroyed.
  NodeRef ref(a.get());
  {
    THTMLNodeCollection c(nullptr);
    c.Add(a.get());
    c.Add(a.get());
    c.Clear(false);
    EXPECT_EQ(c.GetCount(), 0);
  }
  EXPECT_TRUE(ref);
  // The node no longer records the cleared (and destroyed) collection.
  a.reset();
  EXPECT_FALSE(ref);
}

TEST(NodeCollectionTest, DestroyingACollectionFreesItsItemsFirstToLastAndOnce) {
  std::vector<std::string> log;
  gLog = &log;
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  TLogged* one = AddLogged(root.get(), "one");
  AddLogged(one, "one.child");
  TLogged* two = AddLogged(root.get(), "two");
  TLogged* three = AddLogged(root.get(), "three");
  {
    THTMLRowCollection registry(root.get());
    // Added in another order than in the tree, so the log shows that freeing follows the list and
    // not the tree.
    registry.Add(three);
    registry.Add(one);
    registry.Add(three);  // stands twice, freed once
    // A nil item is accepted and must be passed over when the items are freed.
    registry.Add(nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"three", "one", "one.child"}));
  ASSERT_EQ(root->GetChildCount(), 1);
  // Freeing "one" and "three" through the registry also took them out of their parent, which keeps
  // only "two".
  EXPECT_EQ(root->ChildNodes->GetItem(0), two);
  EXPECT_EQ(root->AllNodes->GetCount(), 1);

  log.clear();
  root->ChildNodes->Clear(true);
  EXPECT_EQ(log, (std::vector<std::string>{"two"}));
  EXPECT_EQ(root->AllNodes->GetCount(), 0);
  // The vector is a local, so the pointer must not outlive this test.
  gLog = nullptr;
}

TEST(NodeCollectionTest, DestroyedNodeLeavesForeignCollections) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* child = testing::Add(root.get(), ttDiv);
  THTMLImageCollection images(nullptr);
  images.Add(child);
  // The list is child, root, child. Destroying the child must take both of its entries and leave
  // the root between them, giving a count of 1.
  images.Add(root.get());
  images.Add(child);
  Destroy(child);
  ASSERT_EQ(images.GetCount(), 1);
  EXPECT_EQ(images.GetItem(0), root.get());
  images.Clear(false);
}

TEST(NodeCollectionTest, ANodeInManyListsLeavesEachOfThemWhenDestroyed) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* child = testing::Add(root.get(), ttDiv);
  THTMLElement* other = testing::Add(root.get(), ttDiv);
  std::vector<std::unique_ptr<THTMLNodeCollection>> lists;
  for (int i = 0; i < 5; ++i) {
    lists.push_back(std::make_unique<THTMLNodeCollection>(nullptr));
    lists.back()->Add(other);
    lists.back()->Add(child);
  }
  // This list is now other, child, child. The Remove below takes the first child at index 1, and
  // the second is left for Destroy to take out.
  lists[2]->Add(child);  // twice in one list
  // Leaving one list in the middle keeps the node's records of the others.
  EXPECT_EQ(lists[1]->Remove(child), 1);
  EXPECT_EQ(lists[1]->Remove(child), -1);
  EXPECT_EQ(lists[2]->Remove(child), 1);
  lists[3]->Clear(false);
  lists[3]->Add(child);
  Destroy(child);
  // Lists 0, 1, 2 and 4 keep "other". List 3 was cleared and then held only the child, so it ends
  // at 0.
  const std::vector<int32_t> expected{1, 1, 1, 0, 1};
  for (size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(lists[i]->GetCount(), expected[i]) << "list " << i;
    EXPECT_EQ(lists[i]->IndexOf(child), -1) << "list " << i;
    lists[i]->Clear(false);
  }
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->ChildNodes->GetItem(0), other);
}

TEST(NodeCollectionTest, AListLeftEarlyMakesRoomThatLaterListsShare) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  THTMLElement* child = testing::Add(root.get(), ttDiv);
  THTMLNodeCollection a(nullptr), b(nullptr), c(nullptr);
  a.Add(child);
  b.Add(child);
  EXPECT_EQ(a.Remove(child), 0);
  // b is known already: adding to it again counts there; c takes the room a left.
  b.Add(child);
  c.Add(child);
  // Gives a an item that is not the child; it must survive the child's destruction, though the
  // child once stood in this list.
  a.Add(root.get());
  // Two entries stood in b and one goes here, so b still holds the child when it is destroyed.
  EXPECT_EQ(b.Remove(child), 0);
  Destroy(child);
  EXPECT_EQ(b.GetCount(), 0) << "both entries of b are gone";
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_EQ(root->GetChildCount(), 0);
  a.Clear(false);
}

TEST(NodeCollectionTest, IndexesStayRightWhileTheFrontIsTakenOut) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  std::vector<THTMLElement*> children;
  THTMLTableCollection registry(nullptr);
  for (int i = 0; i < 100; ++i) {
    children.push_back(testing::Add(root.get(), ttBr));
    registry.Add(children.back());
  }
  // Nodes 0 to 69 and node 80 go, which leaves 100 - 71 = 29. A node behind both gaps moves down
  // by 71: node 99 to 28, node 85 to 14, node 81 to 10.
  for (int i = 0; i < 70; ++i) Destroy(children[size_t(i)]);
  Destroy(children[80]);
  ASSERT_EQ(registry.GetCount(), 29);
  ASSERT_EQ(root->GetChildCount(), 29);
  EXPECT_EQ(registry.GetItem(0), children[70]);
  EXPECT_EQ(registry.IndexOf(children[99]), 28);
  EXPECT_EQ(children[85]->GetIndex(), 14);
  EXPECT_EQ(children[85]->GetDisplayName(), "Node_14");
  EXPECT_EQ(root->AllNodes->GetItem(10), children[81]);
  registry.Clear(false);
}

// Removals anywhere, runs of removals walking the list, duplicates, nil items and adds, each
// followed by reads that must match a plain vector of the same items.
TEST(NodeCollectionTest, MatchesAPlainListUnderMixedRemovals) {
  TNodePtr<THTMLElement> root = CreateRoot<THTMLElement>();
  std::vector<THTMLDOMNode*> nodes;
  for (int i = 0; i < 60; ++i) nodes.push_back(testing::Add(root.get(), ttBr));
  THTMLTableCollection list(nullptr);
  std::vector<THTMLDOMNode*> model;
  auto add = [&](THTMLDOMNode* n) {
    list.Add(n);
    model.push_back(n);
  };
  // The expected index is taken from the model before the erase: the first match, or -1 for a node
  // that is not there.
  auto remove = [&](THTMLDOMNode* n) {
    auto it = std::find(model.begin(), model.end(), n);
    const int32_t expected = it == model.end() ? -1 : int32_t(it - model.begin());
    if (it != model.end()) model.erase(it);
    EXPECT_EQ(list.Remove(n), expected);
  };
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(list.GetCount(), int32_t(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(list.GetItem(int32_t(i)), model[i]) << i;
      const auto firstAt = std::find(model.begin(), model.end(), model[i]) - model.begin();
      // For an item that stands twice, IndexOf must give its first place, even when asked from the
      // second.
      ASSERT_EQ(list.IndexOf(model[i]), int32_t(firstAt));
    }
    EXPECT_EQ(std::vector<THTMLDOMNode*>(list.begin(), list.end()), model);
  };
  for (THTMLDOMNode* n : nodes) add(n);
  add(nodes[5]);
  add(nullptr);
  add(nodes[40]);
  // Node 40 was added a second time at the end, so this walk takes only its first entry.
  for (int i = 10; i < 50; i += 2) remove(nodes[size_t(i)]);  // a walk with a step
  check("walk forwards");
  for (int i = 49; i >= 11; i -= 2) remove(nodes[size_t(i)]);  // and back
  check("walk backwards");
  remove(nodes[5]);  // stands twice: the first goes
  remove(nullptr);
  remove(nodes[10]);  // gone already
  check("duplicates and nil");
  add(nodes[10]);
  remove(nodes[0]);
  remove(nodes[59]);
  remove(nodes[3]);
  check("front, back, middle");
  // Destroyed nodes leave by themselves: once each, and all of a node that stands twice.
  add(nodes[55]);
  for (int i : {52, 54, 40, 7, 55, 53}) {
    Destroy(nodes[size_t(i)]);
    // The node is gone by now, so its pointer is only compared, not followed. Unlike the remove
    // helper, this takes out every copy, as Destroy does: node 55 stands twice and loses both.
    model.erase(std::remove(model.begin(), model.end(), nodes[size_t(i)]), model.end());
  }
  check("destroyed");
  while (model.size() > 3) remove(model.front());
  check("taken from the front");
  // The list goes before the root, and the three nodes still in it belong to the root's tree.
  list.Clear(false);
}

}  // namespace
}  // namespace html
