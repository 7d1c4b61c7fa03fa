// TCollection and TCollectionItem: an ordered, owning list of items of one item class.
//
// A collection is made with its item class, given as a factory that constructs an item for a
// collection. An item constructed with a collection joins it at the end and belongs to it from
// then on: the collection destroys its items when they are deleted, when it is cleared and when
// it is destroyed, and destroying an item (delete) takes it out of its collection first. An item
// made without a collection belongs to whoever made it until SetCollection hands it to one.
//
// Each item gets an ID when it joins a collection: the collection's next ID, which starts at 0
// and only grows, so IDs stay unique within a collection even as items come and go. An item's
// Index is its position (from 0); SetIndex moves it. An index outside the collection raises
// EListError "List index out of bounds (%d)".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

class TCollection;

class TCollectionItem : public TPersistent {
public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  const char* ClassName() const override { return "TCollectionItem"; }

  [[nodiscard]] TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (or to none), taking a new ID there.
  void SetCollection(TCollection* collection);
  [[nodiscard]] int32_t Index() const;
  void SetIndex(int32_t index);
  [[nodiscard]] int32_t ID() const { return id_; }

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int32_t id_ = 0;
};

// Constructs an item that joins the given collection.
using TCollectionItemClass = TCollectionItem* (*)(TCollection* collection);

template <class T>
TCollectionItem* CollectionItemClass(TCollection* collection) {
  return new T(collection);
}

class TCollection : public TPersistent {
public:
  explicit TCollection(TCollectionItemClass itemClass);
  ~TCollection() override;
  const char* ClassName() const override { return "TCollection"; }

  [[nodiscard]] TCollectionItemClass ItemClass() const { return itemClass_; }
  [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
  [[nodiscard]] TCollectionItem* Items(int32_t index) const;

  // A new item of the item class at the end.
  TCollectionItem* Add();
  // A new item of the item class at index (0..Count).
  TCollectionItem* Insert(int32_t index);
  void Delete(int32_t index);
  void Clear();
  [[nodiscard]] TCollectionItem* FindItemID(int32_t id) const;

  // Replaces the items with copies of another collection's items (each copied by Assign).
  void Assign(const TPersistent* source) override;

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void CheckIndex(int32_t index) const;

  TCollectionItemClass itemClass_;
  std::vector<TCollectionItem*> items_;
  int32_t nextID_ = 0;
};

}  // namespace rtl
