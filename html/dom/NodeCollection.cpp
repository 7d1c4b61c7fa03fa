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

THTMLNodeCollection::THTMLNodeCollection(THTMLDOMNode* ownerNode, TDescendantView)
    : ownerNode_(ownerNode), view_(std::make_unique<TViewState>()) {}

THTMLNodeCollection::~THTMLNodeCollection() {
  // A view only shows the tree: the owner node frees its children itself.
  if (!view_) FreeItems();
  ownerNode_ = nullptr;
}

void THTMLNodeCollection::CheckIndex(int32_t index) const {
  if (index < 0 || index >= GetCount()) rtl::RaiseListIndexError(index);
}

const std::vector<THTMLDOMNode*>& THTMLNodeCollection::ViewItems() const {
  uint64_t version = detail::TreeVersion();
  TViewState& view = *view_;
  if (view.cacheVersion != version) {
    view.cache.clear();
    if (ownerNode_) detail::CollectDescendants(ownerNode_, view.floor, view.cache);
    view.cacheVersion = version;
  }
  return view.cache;
}

THTMLDOMNode* THTMLNodeCollection::GetItem(int32_t index) const {
  CheckIndex(index);
  if (view_) return ViewItems()[size_t(index)];
  return items_[head_ + size_t(index)];
}

int32_t THTMLNodeCollection::GetCount() const {
  if (view_) return int32_t(ViewItems().size());
  return int32_t(items_.size() - head_);
}

THTMLDOMNode* const* THTMLNodeCollection::begin() const {
  if (view_) return ViewItems().data();
  return items_.data() + head_;
}

THTMLDOMNode* const* THTMLNodeCollection::end() const {
  if (view_) return ViewItems().data() + ViewItems().size();
  return items_.data() + items_.size();
}

int32_t THTMLNodeCollection::IndexOf(const THTMLDOMNode* node) const {
  THTMLDOMNode* const* first = begin();
  THTMLDOMNode* const* last = end();
  THTMLDOMNode* const* it = std::find(first, last, node);
  return it == last ? -1 : int32_t(it - first);
}

int32_t THTMLNodeCollection::Add(THTMLDOMNode* node) {
  // A view follows the tree; a node joins it by joining the tree.
  if (view_) return IndexOf(node);
  items_.push_back(node);
  if (node) node->NoteAdded(this);
  detail::BumpTreeVersion();
  return int32_t(items_.size() - head_ - 1);
}

void THTMLNodeCollection::Reserve(int32_t count) {
  if (view_ || count <= 0) return;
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
  if (view_ || (node && !node->StandsIn(this))) return -1;
  auto it = std::find(items_.begin() + std::ptrdiff_t(head_), items_.end(), node);
  if (it == items_.end()) return -1;
  size_t position = size_t(it - items_.begin());
  int32_t index = int32_t(position - head_);
  EraseAt(position);
  if (node) node->NoteRemoved(this);
  return index;
}

bool THTMLNodeCollection::TakeFirst(THTMLDOMNode*& node) {
  if (view_ || head_ == items_.size()) return false;
  node = items_[head_];
  EraseAt(head_);
  if (node) node->NoteRemoved(this);
  return true;
}

void THTMLNodeCollection::RemoveAllOf(THTMLDOMNode* node, int32_t count) {
  if (view_) return;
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
  if (view_) {
    // Walk a snapshot in join order; a node freed with an earlier one's subtree is skipped.
    std::vector<NodeRef> snapshot;
    const std::vector<THTMLDOMNode*>& items = ViewItems();
    snapshot.reserve(items.size());
    for (THTMLDOMNode* node : items) snapshot.emplace_back(node);
    for (const NodeRef& ref : snapshot)
      if (THTMLDOMNode* node = ref.Get()) Destroy(node);
    return;
  }
  THTMLDOMNode* node = nullptr;
  while (TakeFirst(node)) Destroy(node);
}

void THTMLNodeCollection::Clear(bool freeItems) {
  if (freeItems) FreeItems();
  if (view_) {
    view_->floor = detail::CurrentJoinSerial();
    detail::BumpTreeVersion();
    return;
  }
  for (size_t i = head_; i < items_.size(); ++i)
    if (items_[i]) items_[i]->NoteRemoved(this);
  items_.clear();
  head_ = 0;
  detail::BumpTreeVersion();
}

}  // namespace html
