#include "platform/rtl/Lists.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

template <class V>
void MoveItem(V& items, int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  auto item = items[size_t(curIndex)];
  items.erase(items.begin() + curIndex);
  items.insert(items.begin() + newIndex, item);
}

}  // namespace

void TList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

void* TList::Items(int32_t index) const {
  CheckIndex(index);
  return items_[size_t(index)];
}

void TList::SetItems(int32_t index, void* item) {
  CheckIndex(index);
  items_[size_t(index)] = item;
}

int32_t TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int32_t index, void* item) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int32_t index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

int32_t TList::Remove(void* item) {
  int32_t i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

void* TList::Extract(void* item) {
  int32_t i = IndexOf(item);
  if (i < 0) return nullptr;
  Delete(i);
  return item;
}

int32_t TList::IndexOf(const void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

void TList::Exchange(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

void TList::Move(int32_t curIndex, int32_t newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  MoveItem(items_, curIndex, newIndex);
}

void TList::Clear() { items_.clear(); }

TObjectList::~TObjectList() { Clear(); }

void TObjectList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

TObject* TObjectList::Items(int32_t index) const {
  CheckIndex(index);
  return items_[size_t(index)];
}

void TObjectList::SetItems(int32_t index, TObject* item) {
  CheckIndex(index);
  TObject* old = items_[size_t(index)];
  items_[size_t(index)] = item;
  if (ownsObjects_ && old != item) delete old;
}

int32_t TObjectList::Add(TObject* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TObjectList::Insert(int32_t index, TObject* item) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  items_.insert(items_.begin() + index, item);
}

void TObjectList::Delete(int32_t index) {
  CheckIndex(index);
  TObject* old = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  if (ownsObjects_) delete old;
}

int32_t TObjectList::Remove(TObject* item) {
  int32_t i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

TObject* TObjectList::Extract(TObject* item) {
  int32_t i = IndexOf(item);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  return item;
}

int32_t TObjectList::IndexOf(const TObject* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

void TObjectList::Exchange(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

void TObjectList::Move(int32_t curIndex, int32_t newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  MoveItem(items_, curIndex, newIndex);
}

void TObjectList::Clear() {
  // Items are taken out before they are destroyed, so a destructor that looks at the list
  // never meets an object that is already gone.
  while (!items_.empty()) {
    TObject* last = items_.back();
    items_.pop_back();
    if (ownsObjects_) delete last;
  }
}

}  // namespace rtl
