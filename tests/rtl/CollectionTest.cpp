#include "platform/rtl/Collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

int liveItems = 0;

class TNamedItem : public TCollectionItem {
public:
  explicit TNamedItem(TCollection* collection) : TCollectionItem(collection) { ++liveItems; }
  ~TNamedItem() override { --liveItems; }
  const char* ClassName() const override { return "TNamedItem"; }
  void Assign(const TPersistent* source) override {
    if (auto* other = dynamic_cast<const TNamedItem*>(source)) {
      name = other->name;
      return;
    }
    TCollectionItem::Assign(source);
  }
  std::string name;
};

class CollectionTest : public ::testing::Test {
protected:
  void SetUp() override { liveItems = 0; }
  void TearDown() override { EXPECT_EQ(liveItems, 0); }

  TNamedItem* AddNamed(TCollection& c, const char* name) {
    auto* item = static_cast<TNamedItem*>(c.Add());
    item->name = name;
    return item;
  }
  static std::string Names(const TCollection& c) {
    std::string s;
    for (int32_t i = 0; i < c.Count(); ++i) {
      auto* item = static_cast<TNamedItem*>(c.Items(i));
      EXPECT_EQ(item->Index(), i);
      EXPECT_EQ(item->Collection(), &c);
      s += item->name;
    }
    return s;
  }
};

TEST_F(CollectionTest, AddInsertMoveAndDelete) {
  TCollection c(CollectionItemClass<TNamedItem>);
  auto* a = AddNamed(c, "a");
  AddNamed(c, "b");
  EXPECT_STREQ(a->ClassName(), "TNamedItem");
  static_cast<TNamedItem*>(c.Insert(0))->name = "x";
  static_cast<TNamedItem*>(c.Insert(3))->name = "y";
  EXPECT_EQ(Names(c), "xaby");
  a->SetIndex(3);
  EXPECT_EQ(Names(c), "xbya");
  c.Delete(1);
  EXPECT_EQ(Names(c), "xya");
  EXPECT_EQ(liveItems, 3);
  delete a;  // an item destroyed on its own leaves its collection
  EXPECT_EQ(Names(c), "xy");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST_F(CollectionTest, IndexErrors) {
  TCollection c(CollectionItemClass<TNamedItem>);
  auto* a = AddNamed(c, "a");
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* message;
  } rows[] = {
      {"Items(1)", [&] { (void)c.Items(1); }, "List index out of bounds (1)"},
      {"Items(-1)", [&] { (void)c.Items(-1); }, "List index out of bounds (-1)"},
      {"Delete(5)", [&] { c.Delete(5); }, "List index out of bounds (5)"},
      {"Insert(2)", [&] { c.Insert(2); }, "List index out of bounds (2)"},
      {"SetIndex(1)", [&] { a->SetIndex(1); }, "List index out of bounds (1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message, row.message);
    }
    EXPECT_EQ(Names(c), "a");
  }
}

TEST_F(CollectionTest, IdsStayUniqueAndFindItemIdFindsThem) {
  TCollection c(CollectionItemClass<TNamedItem>);
  auto* a = AddNamed(c, "a");
  auto* b = AddNamed(c, "b");
  c.Delete(0);
  auto* d = AddNamed(c, "d");
  EXPECT_EQ(b->ID(), 1);
  EXPECT_EQ(d->ID(), 2);  // the deleted item's ID is not handed out again
  EXPECT_EQ(c.FindItemID(2), d);
  EXPECT_EQ(c.FindItemID(0), nullptr);
  (void)a;
}

TEST_F(CollectionTest, ItemsMoveBetweenCollectionsAndOwnersChange) {
  auto first = std::make_unique<TCollection>(CollectionItemClass<TNamedItem>);
  TCollection second(CollectionItemClass<TNamedItem>);
  AddNamed(second, "s");
  auto* a = AddNamed(*first, "a");
  a->SetCollection(&second);
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(Names(second), "sa");
  EXPECT_EQ(a->ID(), 1);
  first.reset();  // destroying the old collection does not touch the moved item
  EXPECT_EQ(liveItems, 2);

  std::unique_ptr<TNamedItem> loose(new TNamedItem(nullptr));
  EXPECT_EQ(loose->Index(), -1);
  a->SetCollection(nullptr);
  std::unique_ptr<TNamedItem> owned(a);
  EXPECT_EQ(Names(second), "s");
}

TEST_F(CollectionTest, AssignCopiesItemsAndRefusesOtherClasses) {
  TCollection source(CollectionItemClass<TNamedItem>);
  AddNamed(source, "p");
  AddNamed(source, "q");
  TCollection target(CollectionItemClass<TNamedItem>);
  AddNamed(target, "old");
  target.Assign(&source);
  EXPECT_EQ(Names(target), "pq");
  EXPECT_NE(target.Items(0), source.Items(0));

  TPersistent other;
  try {
    target.Assign(&other);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TPersistent to a TCollection");
  }
}

}  // namespace
}  // namespace rtl
