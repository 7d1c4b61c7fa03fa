#include "html/dom/NodeCollection.h"

#include <algorithm>
#include <atomic>

#include "html/dom/Node.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {
std::atomic<uint64_t> gTreeVersion{1};
}  // namespace

namespace detail {
uint64_t TreeVersion() noexcept { return gTreeVersion.load(std::memory_order_relaxed); }
void BumpTreeVersion() noexcept { gTreeVersion.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

THTMLNodeCollection::THTMLNodeCollection(THTMLDOMNode* ownerNode) : ownerNode_(ownerNode) {}

THTMLNodeCollection::~THTMLNodeCollection() {
  FreeItems();
  ownerNode_ = nullptr;
}

namespace {

int32_t IndexIn(THTMLDOMNode* const* first, THTMLDOMNode* const* last, const THTMLDOMNode* node) {
  THTMLDOMNode* const* it = std::find(first, last, node);
  return it == last ? -1 : int32_t(it - first);
}

}  // namespace

THTMLDOMNode* THTMLNodeCollection::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) rtl::RaiseListIndexError(index);
  return items_[head_ + size_t(index)];
}

int32_t THTMLNodeCollection::GetCount() const { return int32_t(items_.size() - head_); }

int32_t THTMLNodeCollection::IndexOf(const THTMLDOMNode* node) const { return IndexIn(begin(), end(), node); }

int32_t THTMLNodeCollection::Add(THTMLDOMNode* node) {
  items_.push_back(node);
  if (node) node->NoteAdded(this);
  detail::BumpTreeVersion();
  return int32_t(items_.size() - head_ - 1);
}

void THTMLNodeCollection::Reserve(int32_t count) {
  if (count <= 0) return;
  items_.reserve(items_.size() + size_t(count));
}

void THTMLNodeCollection::EraseAt(size_t position) {
  if (position == head_) {
    items_[head_] = nullptr;
    ++head_;
    // Compact once the taken-out front outweighs the rest, so memory stays linear.
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ > 32 && head_ * 2 > items_.size()) {
      items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
      head_ = 0;
    }
  } else {
    items_.erase(items_.begin() + std::ptrdiff_t(position));
  }
  detail::BumpTreeVersion();
}

int32_t THTMLNodeCollection::Remove(THTMLDOMNode* node) {
  // The node's own records answer "not here" without a scan: a child that its parent's
  // freeing loop took out removes itself again on the way.
  if (node && !node->StandsIn(this)) return -1;
  auto it = std::find(items_.begin() + std::ptrdiff_t(head_), items_.end(), node);
  if (it == items_.end()) return -1;
  size_t position = size_t(it - items_.begin());
  int32_t index = int32_t(position - head_);
  EraseAt(position);
  if (node) node->NoteRemoved(this);
  return index;
}

bool THTMLNodeCollection::TakeFirst(THTMLDOMNode*& node) {
  if (head_ == items_.size()) return false;
  node = items_[head_];
  EraseAt(head_);
  if (node) node->NoteRemoved(this);
  return true;
}

void THTMLNodeCollection::RemoveAllOf(THTMLDOMNode* node, int32_t count) {
  auto first = items_.begin() + std::ptrdiff_t(head_);
  // Nodes mostly go in the order they were added: a node that stands once, at the front, is
  // taken out without a scan, so a registry freed in order costs linear time.
  if (count == 1 && first != items_.end() && *first == node) {
    EraseAt(head_);
    return;
  }
  auto last = std::remove(first, items_.end(), node);
  if (last != items_.end()) {
    items_.erase(last, items_.end());
    detail::BumpTreeVersion();
  }
}

void THTMLNodeCollection::FreeItems() {
  THTMLDOMNode* node = nullptr;
  while (TakeFirst(node)) Destroy(node);
}

void THTMLNodeCollection::Clear(bool freeItems) {
  if (freeItems) FreeItems();
  for (size_t i = head_; i < items_.size(); ++i)
    if (items_[i]) items_[i]->NoteRemoved(this);
  items_.clear();
  head_ = 0;
  detail::BumpTreeVersion();
}

// THTMLDescendantView

const std::vector<THTMLDOMNode*>& THTMLDescendantView::Items() const {
  const uint64_t version = detail::TreeVersion();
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

int32_t THTMLDescendantView::IndexOf(const THTMLDOMNode* node) const { return IndexIn(begin(), end(), node); }

void THTMLDescendantView::Clear(bool freeItems) {
  if (freeItems) {
    // Walk a snapshot in join order; a node freed with an earlier one's subtree is skipped.
    std::vector<NodeRef> snapshot;
    const std::vector<THTMLDOMNode*>& items = Items();
    snapshot.reserve(items.size());
    for (THTMLDOMNode* node : items) snapshot.emplace_back(node);
    for (const NodeRef& ref : snapshot)
      if (THTMLDOMNode* node = ref.Get()) Destroy(node);
  }
  floor_ = detail::CurrentJoinSerial();
  detail::BumpTreeVersion();
}

}  // namespace html
