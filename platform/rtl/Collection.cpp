/*
 * Keeps an item's back pointer and its collection's pointer vector in step, whichever side starts
 * the change. Add leaves the insertion to the item class's factory, whose new item joins through
 * its constructor, and Delete leaves the removal to the item's destructor. Clear detaches items
 * itself and so skips the search in RemoveItem.
 */
#include "platform/rtl/Collection.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace rtl {

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int32_t TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  return int32_t(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int32_t index) {
  if (!collection_) return;
  auto& items = collection_->items_;
  int32_t current = Index();
  if (index == current) return;
  // Checked before the erase, so a bad index leaves the list as it was. The index counts positions
  // after the removal: moving A in A B C D to 2 gives B C A D.
  collection_->CheckIndex(index);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
}

TCollection::TCollection(TCollectionItemClass itemClass) : itemClass_(itemClass) {}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(int32_t index) const {
  CheckIndex(index);
  return items_[size_t(index)];
}

TCollectionItem* TCollection::Add() { return itemClass_(this); }

TCollectionItem* TCollection::Insert(int32_t index) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  TCollectionItem* item = Add();
  // Inserting at the old Count finds the item already there, and SetIndex returns at once.
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int32_t index) { delete Items(index); }

void TCollection::Clear() {
  // From the end, each item detached before it is destroyed, so clearing stays linear.
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    items_.pop_back();
    item->collection_ = nullptr;
    delete item;
  }
}

TCollectionItem* TCollection::FindItemID(int32_t id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clear would destroy the source's items before they were copied.
  if (other == this) return;
  Clear();
  for (TCollectionItem* item : other->items_) Add()->Assign(item);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextID_++;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Searched from the back; std::next(it).base() is the forward iterator to the element that it
  // refers to.
  auto it = std::find(items_.rbegin(), items_.rend(), item);
  if (it != items_.rend()) items_.erase(std::next(it).base());
  item->collection_ = nullptr;
}

void TCollection::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

}  // namespace rtl
