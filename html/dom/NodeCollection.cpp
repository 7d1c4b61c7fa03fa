/*
 * Keeps ordered lists of node addresses in one array with a movable gap, and computes a node's
 * descendants as a cached list. A removal moves the gap to the item and widens it, so visible
 * indexes and array slots differ until CloseGap packs the array. Changes to a list's contents
 * raise one shared version counter, and the descendant view recomputes its items when that counter
 * differs from the version it cached. Remove and Clear also update the node's own records of where
 * it stands, which Holds and Remove consult instead of scanning; RemoveAllOf leaves those records
 * untouched.
 */
#include "html/dom/NodeCollection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

#include "html/dom/Node.h"
#include "html/dom/NodeStore.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {
// Starts at 1 while a view's cacheVersion_ starts at 0, so the first read of a view computes its
// items.
std::atomic<uint64_t> gTreeVersion{1};
}  // namespace

namespace detail {
uint64_t TreeVersion() noexcept { return gTreeVersion.load(std::memory_order_relaxed); }
void BumpTreeVersion() noexcept { gTreeVersion.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

THTMLNodeCollection::THTMLNodeCollection(THTMLDOMNode* ownerNode) : ownerNode_(ownerNode) {}

namespace detail {
// The base size serves the typed collections too, because MakeInStore asserts that they add no
// fields.
void* AllocateCollection(TNodeStore& store) { return store.Allocate(sizeof(THTMLNodeCollection)); }
}  // namespace detail

// Items go first, while the array is still valid: destroying a node can call back into this list.
// The array is released last, with the capacity it was allocated for.
THTMLNodeCollection::~THTMLNodeCollection() {
  FreeItems();
  ownerNode_ = nullptr;
  FreeItemBlock(items_, capacity_);
}

void THTMLNodeCollection::operator delete(THTMLNodeCollection* collection, std::destroying_delete_t) noexcept {
  // Read before the destructor runs, since the field may not be read afterwards. The store is
  // still found after that, because Of needs only the address.
  const bool stored = collection->stored_;
  collection->~THTMLNodeCollection();
  if (stored) detail::TNodeStore::Of(collection)->Free(collection, sizeof(THTMLNodeCollection));
  else ::operator delete(collection);
}

THTMLDOMNode** THTMLNodeCollection::NewItems(size_t capacity) {
  const size_t bytes = capacity * sizeof(THTMLDOMNode*);
  // With 8-byte addresses, a capacity of 64 makes 512 bytes and still comes from the store; 65
  // goes to the general heap.
  if (stored_ && detail::TNodeStore::Fits(bytes))
    return static_cast<THTMLDOMNode**>(detail::TNodeStore::Of(this)->Allocate(bytes));
  return static_cast<THTMLDOMNode**>(::operator new(bytes));
}

// Capacity must be the one the block was allocated with, as it alone decides between store and
// heap for a stored collection.
void THTMLNodeCollection::FreeItemBlock(THTMLDOMNode** items, size_t capacity) noexcept {
  if (!items) return;
  const size_t bytes = capacity * sizeof(THTMLDOMNode*);
  if (stored_ && detail::TNodeStore::Fits(bytes)) detail::TNodeStore::Of(this)->Free(items, bytes);
  else ::operator delete(items);
}

void THTMLNodeCollection::Grow(size_t capacity) {
  // Every item count fits a collection's 32-bit index.
  if (capacity > size_t(INT32_MAX)) throw std::length_error("too many items in one collection");
  // Allocated before any field changes, so a failed allocation leaves the list as it was.
  THTMLDOMNode** items = NewItems(capacity);
  // Copies the gap along with the items, so gapStart_ and gapEnd_ stay correct in the new block.
  if (size_) std::memcpy(items, items_, size_t(size_) * sizeof(THTMLDOMNode*));
  FreeItemBlock(items_, capacity_);
  items_ = items;
  capacity_ = uint32_t(capacity) & 0x7FFFFFFFu;
}

THTMLDOMNode* THTMLNodeCollection::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) rtl::RaiseListIndexError(index);
  const size_t i = size_t(index);
  // With a gap over slots 2 to 4 (gapStart_ 2, gapEnd_ 5), index 1 reads slot 1 and index 2 reads
  // slot 5.
  return i < gapStart_ ? items_[i] : items_[i + (gapEnd_ - gapStart_)];
}


THTMLDOMNode* const* THTMLNodeCollection::begin() const {
  CloseGap();
  return items_;
}

THTMLDOMNode* const* THTMLNodeCollection::end() const {
  CloseGap();
  return items_ + size_;
}

// Slots inside the gap are skipped, so their nulls never match a search for nil; a hit behind the
// gap is reduced by the gap's width to give the visible index.
int32_t THTMLNodeCollection::Find(const THTMLDOMNode* node, bool single) const {
  THTMLDOMNode* const* data = items_;
  const size_t size = size_;
  const size_t gap = gapEnd_ - gapStart_;
  if (single) {
    // The one occurrence is found wherever it is; look behind the last removal first.
    for (size_t p = gapEnd_; p < size; ++p)
      if (data[p] == node) return int32_t(p - gap);
    for (size_t p = gapStart_; p-- > 0;)
      if (data[p] == node) return int32_t(p);
    return -1;
  }
  // A node that may stand more than once needs a scan from the front, so that the first occurrence
  // wins.
  for (size_t p = 0; p < gapStart_; ++p)
    if (data[p] == node) return int32_t(p);
  for (size_t p = gapEnd_; p < size; ++p)
    if (data[p] == node) return int32_t(p - gap);
  return -1;
}

int32_t THTMLNodeCollection::IndexOf(const THTMLDOMNode* node) const { return Find(node, false); }

bool THTMLNodeCollection::Holds(const THTMLDOMNode* node) const { return node && node->StandsIn(this); }


void THTMLNodeCollection::Reserve(int32_t count) {
  if (count <= 0) return;
  // size_ counts the gap's slots as used, just as Add's test for a full block does, so the room
  // asked for lies behind them.
  if (size_t(size_) + size_t(count) > capacity_) Grow(size_t(size_) + size_t(count));
}

void THTMLNodeCollection::MoveGapTo(size_t index) const {
  THTMLDOMNode** data = items_;
  if (index < gapStart_) {
    // Example: with the gap at [3, 5) and index 1, slots 1 and 2 move to 3 and 4 and the gap
    // becomes [1, 3). Copying backward keeps overlapping ranges intact.
    std::move_backward(data + std::ptrdiff_t(index), data + std::ptrdiff_t(gapStart_), data + std::ptrdiff_t(gapEnd_));
    gapEnd_ -= gapStart_ - uint32_t(index);
    gapStart_ = uint32_t(index);
  } else if (index > gapStart_) {
    const uint32_t n = uint32_t(index) - gapStart_;
    std::move(data + std::ptrdiff_t(gapEnd_), data + std::ptrdiff_t(gapEnd_ + n), data + std::ptrdiff_t(gapStart_));
    gapStart_ += n;
    gapEnd_ += n;
  }
}

void THTMLNodeCollection::CloseGap() const {
  if (gapStart_ == gapEnd_) return;
  THTMLDOMNode** data = items_;
  std::move(data + std::ptrdiff_t(gapEnd_), data + std::ptrdiff_t(size_), data + std::ptrdiff_t(gapStart_));
  // The new size needs the old gap width, so gapEnd_ is reset only afterwards. gapStart_ is kept
  // as the starting point for the next single search.
  Shrink(size_ - (gapEnd_ - gapStart_));
  gapEnd_ = gapStart_;
}

void THTMLNodeCollection::EraseAt(size_t index) {
  // Once the gap starts at index, the item to remove is the one at gapEnd_, and widening the gap
  // by one slot takes it out.
  MoveGapTo(index);
  items_[gapEnd_] = nullptr;
  ++gapEnd_;
  // A gap at the end is dropped; one that outweighs the items is closed, so memory stays
  // linear. The place of the gap stays where the next search starts.
  if (gapEnd_ == size_) {
    Shrink(gapStart_);
    // With size_ 64, a gap of 33 closes and leaves 31 items; with size_ 100 it stays until it
    // reaches 51.
    gapEnd_ = gapStart_;
  } else if (gapEnd_ - gapStart_ > 32 && size_t(gapEnd_ - gapStart_) * 2 > size_) {
    CloseGap();
  }
  detail::BumpTreeVersion();
}

int32_t THTMLNodeCollection::Remove(THTMLDOMNode* node) {
  // The node's own records answer "not here" without a scan: a child that its parent's
  // freeing loop took out removes itself again on the way.
  if (node && !node->StandsIn(this)) return -1;
  // Nil has no records, so it takes the full scan for its first occurrence.
  const int32_t index = Find(node, node && node->CountIn(this) == 1);
  if (index < 0) return -1;
  EraseAt(size_t(index));
  if (node) node->NoteRemoved(this);
  return index;
}

void THTMLNodeCollection::AfterTakingFirst() {
  // The gap starts at slot 0 here, so gapEnd_ is its width and the test matches the one in
  // EraseAt.
  if (gapEnd_ > 32 && size_t(gapEnd_) * 2 > size_) CloseGap();
}

void THTMLNodeCollection::RemoveAllOf(THTMLDOMNode* node, int32_t count) {
  // Nodes mostly go in the order they were added, or near the one that went before: a node
  // that stands once is found from there, so a registry freed in order costs linear time.
  if (count == 1) {
    if (const int32_t index = Find(node, true); index >= 0) EraseAt(size_t(index));
    return;
  }
  // std::remove works on one contiguous range, so the gap must be closed first; the remaining
  // items keep their order.
  CloseGap();
  THTMLDOMNode** last = std::remove(items_, items_ + size_, node);
  if (last != items_ + size_) {
    Shrink(size_t(last - items_));
    detail::BumpTreeVersion();
  }
}

void THTMLNodeCollection::FreeItems() {
  // Each node is out of the list before it is destroyed, and the front is read afresh every turn,
  // so the list may change during Destroy.
  THTMLDOMNode* node = nullptr;
  while (TakeFirst(node)) Destroy(node);
}

void THTMLNodeCollection::Clear(bool freeItems) {
  if (freeItems) FreeItems();
  CloseGap();
  // Runs once per slot, so a node standing twice has two records removed.
  for (THTMLDOMNode* const* it = items_; it != items_ + size_; ++it)
    if (*it) (*it)->NoteRemoved(this);
  Shrink(0);
  gapStart_ = gapEnd_ = 0;
  detail::BumpTreeVersion();
}

// THTMLDescendantView

const std::vector<THTMLDOMNode*>& THTMLDescendantView::Items() const {
  const uint64_t version = detail::TreeVersion();
  // An unchanged version returns the same vector, which is why begin and end, each calling Items,
  // give matching pointers.
  if (cacheVersion_ != version) {
    cache_.clear();
    if (ownerNode_) detail::CollectDescendants(ownerNode_, floor_, cache_);
    cacheVersion_ = version;
  }
  return cache_;
}

THTMLDOMNode* THTMLDescendantView::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) rtl::RaiseListIndexError(index);
  return Items()[size_t(index)];
}

int32_t THTMLDescendantView::IndexOf(const THTMLDOMNode* node) const {
  THTMLDOMNode* const* first = begin();
  THTMLDOMNode* const* last = end();
  THTMLDOMNode* const* it = std::find(first, last, node);
  return it == last ? -1 : int32_t(it - first);
}

void THTMLDescendantView::Clear(bool freeItems) {
  if (freeItems) {
    // Walk a snapshot in join order; a node freed with an earlier one's subtree is skipped.
    std::vector<NodeRef> snapshot;
    // This refers to cache_, which a read of the view during the destruction below could refill;
    // hence the separate snapshot.
    const std::vector<THTMLDOMNode*>& items = Items();
    snapshot.reserve(items.size());
    for (THTMLDOMNode* node : items) snapshot.emplace_back(node);
    for (const NodeRef& ref : snapshot)
      if (THTMLDOMNode* node = ref.Get()) Destroy(node);
  }
  // Taken after the freeing, so descendants that joined during it are hidden as well. The cache is
  // not keyed on floor_, so the version must be raised for the new floor to take effect.
  floor_ = detail::CurrentJoinSerial();
  detail::BumpTreeVersion();
}

}  // namespace html
