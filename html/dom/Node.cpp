#include "html/dom/Node.h"

#include <algorithm>
#include <bit>
#include <unordered_set>

#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace html {

namespace {

// Serials give the order in which nodes joined the tree; 0 is "never joined".
uint64_t gJoinSerial = 0;

[[noreturn]] void RaiseNotImplemented(const char* operation) {
  throw rtl::Exception(rtl::Format("%s not yet implemented in %s class", operation, "THTMLDomNode"));
}

}  // namespace

namespace detail {

uint64_t CurrentJoinSerial() noexcept { return gJoinSerial; }

void ConstructNode(THTMLDOMNode* node, THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  try {
    node->Construct(ownerDocument, collection);
  } catch (...) {
    Destroy(node);
    throw;
  }
}

namespace {
// One descendant walk in tree order. Without met, every child must stand once in its parent's
// list and in no other node's (then no node is met twice, and the owner never below itself):
// the answer is false at the first child that does not. With met, a node met again (one that
// stands twice, or the owner below itself) is taken once.
// sorted (in-out) stays true while every node taken joined after the one taken before it.
bool WalkDescendants(THTMLDOMNode* owner, uint64_t floor, std::vector<THTMLDOMNode*>& out,
                     std::unordered_set<const THTMLDOMNode*>* met, bool& sorted) {
  std::vector<THTMLDOMNode*> stack;
  stack.push_back(owner);
  while (!stack.empty()) {
    THTMLDOMNode* node = stack.back();
    stack.pop_back();
    if (met && !met->insert(node).second) continue;
    if (node != owner && node->JoinSerial() > floor) {
      if (sorted && !out.empty() && node->JoinSerial() < out.back()->JoinSerial()) sorted = false;
      out.push_back(node);
    }
    if (!node->ChildNodes.IsMade()) continue;
    // Children go on the stack last first, so nodes are visited in tree order: a tree built
    // in the order its nodes were made needs no sorting.
    const THTMLNodeCollection* list = node->ChildNodes.get();
    THTMLDOMNode* const* first = list->begin();
    // Every child is read next: their records are fetched together rather than one by one.
    for (THTMLDOMNode* const* it = first; it != list->end(); ++it)
      if (*it) __builtin_prefetch(*it);
    for (THTMLDOMNode* const* it = list->end(); it != first;) {
      THTMLDOMNode* child = *--it;
      if (!child) continue;
      if (!met && (child == owner || !child->IsOnlyChildIn(list))) return false;
      stack.push_back(child);
    }
  }
  return true;
}
}  // namespace

void CollectDescendants(THTMLDOMNode* owner, uint64_t floor, std::vector<THTMLDOMNode*>& out) {
  const size_t start = out.size();
  auto byJoin = [](const THTMLDOMNode* a, const THTMLDOMNode* b) { return a->JoinSerial() < b->JoinSerial(); };
  // The walk checks the order as it takes the nodes, while each is at hand.
  bool sorted = std::is_sorted(out.begin(), out.end(), byJoin);
  if (!WalkDescendants(owner, floor, out, nullptr, sorted)) {
    out.resize(start);
    sorted = std::is_sorted(out.begin(), out.end(), byJoin);
    std::unordered_set<const THTMLDOMNode*> met;
    WalkDescendants(owner, floor, out, &met, sorted);
  }
  if (!sorted) std::sort(out.begin(), out.end(), byJoin);
}

std::unique_ptr<THTMLElementCollection> TMakeChildList::Make(THTMLDOMNode* owner) {
  return MakeOwnedCollection<THTMLElementCollection>(owner);
}

void ReleaseLife(TNodeLife* life) noexcept {
  if (life && --life->refs == 0) delete life;
}

}  // namespace detail

THTMLDOMNode::~THTMLDOMNode() {
  if (detail::TNodeLife* life = LifeRecord()) {
    life->node = nullptr;
    detail::ReleaseLife(life);
  }
  // The texts' views go with the node; nothing reads them after this.
  detail::ReleaseSource(textSource_);
}

void THTMLDOMNode::operator delete(THTMLDOMNode* node, std::destroying_delete_t, size_t size) noexcept {
  detail::TNodeStore* store = node->RecordStore();
  node->~THTMLDOMNode();
  if (store) store->Free(node, size);
  else ::operator delete(node);
}

bool THTMLDOMNode::HoldFirstTextSource(detail::TTextSource* source) noexcept {
  if (textSource_) return false;
  detail::HoldSource(source);
  textSource_ = source;
  return true;
}

void THTMLDOMNode::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  joinSerial_ = ++gJoinSerial;
  ownerDocument_ = ownerDocument;
  ChildNodes.Open();
  AllNodes.Open();
  collection_ = collection;
  if (collection && collection->GetOwnerNode()) collection->GetOwnerNode()->AppendChild(this);
}

void THTMLDOMNode::Teardown() noexcept {
  THTMLDOMNode* parent = GetParentNode();
  if (!parent) return;
  // A node its parent's destruction has taken out of the list already: RemoveChild would find
  // it nowhere and only forget the parent and tell the views.
  if (parent->ChildNodes.IsMade() && collection_ == parent->ChildNodes.get() && !StandsIn(collection_)) {
    collection_ = nullptr;
    detail::BumpTreeVersion();
    return;
  }
  parent->RemoveChild(this);
}

void THTMLDOMNode::TeardownAfterChildren() noexcept {
  // AllNodes is a view and frees nothing; ChildNodes is empty by now, and in a store that goes
  // whole it goes without a step of its own.
  AllNodes.reset();
  if (ChildNodes.IsMade() && ChildNodes->LetGoWithEndingStore()) ChildNodes.Abandon();
  ChildNodes.reset();
}

void THTMLDOMNode::SetTagStr(std::string value) { tagStr_ = std::move(value); }

std::string THTMLDOMNode::GetDisplayName() { return rtl::Format("Node_%d", GetIndex()); }

void THTMLDOMNode::SetDisplayName(const std::string&) { RaiseNotImplemented("setDisplayName"); }

void THTMLDOMNode::SetIndex(int32_t) { RaiseNotImplemented("setIndex"); }

void THTMLDOMNode::SetCollection(THTMLNodeCollection* collection) {
  // A collection owned by the node or one of its descendants would make the node its own
  // ancestor; such a collection is refused.
  if (collection)
    for (THTMLDOMNode* p = collection->GetOwnerNode(); p; p = p->GetParentNode())
      if (p == this) return;
  collection_ = collection;
  if (collection) collection->Add(this);
}

THTMLDocument* THTMLDOMNode::GetOwnerDocument() {
  if (isDocument_) return static_cast<THTMLDocument*>(this);
  return ownerDocument_;
}

void THTMLDOMNode::SetOwnerDocument(THTMLDocument* document) { ownerDocument_ = document; }

void THTMLDOMNode::AddToAllNodes(THTMLDOMNode* node) {
  // Every view of an ancestor is computed from the tree, so one version step tells them all.
  detail::BumpTreeVersion();
  if (!node) return;
  THTMLNodeKind kind = node->GetNodeKind();
  if (kind == nkHeader || kind == nkBody) {
    for (THTMLDOMNode* p = this; p; p = p->GetParentNode())
      if (p->GetNodeKind() == nkDocument) static_cast<THTMLDocument*>(p)->NoteDescendantJoined(node);
  }
}

void THTMLDOMNode::RemoveFromAllNodes(THTMLDOMNode*) { detail::BumpTreeVersion(); }

void THTMLDOMNode::AppendChild(THTMLDOMNode* node) {
  if (!ChildNodes) return;
  ChildNodes->Add(node);
  AddToAllNodes(node);
}

void THTMLDOMNode::RemoveChild(THTMLDOMNode* node) {
  if (!ChildNodes) return;
  ChildNodes->Remove(node);
  // A node taken out of its parent no longer has one, so it never reaches back into a parent
  // that may be destroyed before it.
  if (node && node->collection_ == ChildNodes.get()) node->collection_ = nullptr;
  RemoveFromAllNodes(node);
}

int32_t THTMLDOMNode::GetIndex() const { return collection_ ? collection_->IndexOf(this) : -1; }


int32_t THTMLDOMNode::GetChildCount() const { return ChildNodes.IsMade() ? ChildNodes->GetCount() : 0; }

int32_t THTMLDOMNode::GetDepth() const {
  int32_t depth = 0;
  for (const THTMLDOMNode* p = GetParentNode(); p; p = p->GetParentNode()) ++depth;
  return depth;
}

namespace {

// Room for further memberships in a block that holds size of them: a block never shrinks, so
// the room it had for a larger size is always at least this.
size_t MembershipRoom(size_t size) { return size <= 1 ? 1 : std::bit_ceil(size); }

}  // namespace

bool THTMLDOMNode::StandsInMore(const THTMLNodeCollection* collection) const {
  const TMembership* more = MoreMemberships();
  const size_t size = size_t(more[0].count);
  for (size_t i = 1; i <= size; ++i)
    if (more[i].collection == collection) return true;
  return false;
}

bool THTMLDOMNode::IsOnlyChildIn(const THTMLNodeCollection* list) const {
  if (CountIn(list) != 1) return false;
  auto isOtherChildList = [list](const THTMLNodeCollection* collection) {
    if (!collection || collection == list) return false;
    const THTMLDOMNode* owner = collection->GetOwnerNode();
    return owner && owner->ChildNodes.IsMade() && owner->ChildNodes.get() == collection;
  };
  if (isOtherChildList(inCollections_[0]) || isOtherChildList(inCollections_[1])) return false;
  if (const TMembership* more = MoreMemberships()) {
    const size_t size = size_t(more[0].count);
    for (size_t i = 1; i <= size; ++i)
      if (isOtherChildList(more[i].collection)) return false;
  }
  return true;
}

int32_t THTMLDOMNode::CountIn(const THTMLNodeCollection* collection) const {
  if (!collection) return 0;
  for (int k = 0; k < 2; ++k)
    if (inCollections_[k] == collection) return inCounts_[k];
  if (const TMembership* more = MoreMemberships()) {
    const size_t size = size_t(more[0].count);
    for (size_t i = 1; i <= size; ++i)
      if (more[i].collection == collection) return more[i].count;
  }
  return 0;
}

void THTMLDOMNode::NoteAddedElsewhere(THTMLNodeCollection* collection) {
  for (int k = 0; k < 2; ++k)
    if (inCollections_[k] == collection) {
      ++inCounts_[k];
      return;
    }
  TMembership* more = MoreMemberships();
  const size_t size = more ? size_t(more[0].count) : 0;
  for (size_t i = 1; i <= size; ++i)
    if (more[i].collection == collection) {
      ++more[i].count;
      return;
    }
  for (int k = 0; k < 2; ++k)
    if (!inCollections_[k]) {
      inCollections_[k] = collection;
      inCounts_[k] = 1;
      return;
    }
  if (!more || size + 1 > MembershipRoom(size)) {
    TRareParts& rare = Rare();
    auto grown = std::make_unique<TMembership[]>(MembershipRoom(size + 1) + 1);
    for (size_t i = 1; i <= size; ++i) grown[i] = more[i];
    rare.MoreMemberships = std::move(grown);
    more = rare.MoreMemberships.get();
  }
  more[size + 1] = {collection, 1};
  more[0] = {nullptr, int32_t(size + 1)};
}

void THTMLDOMNode::NoteRemovedElsewhere(THTMLNodeCollection* collection) {
  for (int k = 0; k < 2; ++k)
    if (inCollections_[k] == collection) {
      if (--inCounts_[k] == 0) inCollections_[k] = nullptr;
      return;
    }
  TMembership* more = MoreMemberships();
  if (!more) return;
  const size_t size = size_t(more[0].count);
  for (size_t i = 1; i <= size; ++i)
    if (more[i].collection == collection) {
      if (--more[i].count == 0) {
        for (size_t j = i; j < size; ++j) more[j] = more[j + 1];
        more[0].count = int32_t(size - 1);
      }
      return;
    }
}

void THTMLDOMNode::LeaveAllCollections() noexcept {
  TMembership first{inCollections_[0], inCounts_[0]};
  TMembership second{inCollections_[1], inCounts_[1]};
  inCollections_[0] = inCollections_[1] = nullptr;
  inCounts_[0] = inCounts_[1] = 0;
  std::unique_ptr<TMembership[]> more = rare_ ? std::move(rare_->MoreMemberships) : nullptr;
  if (first.collection) first.collection->RemoveAllOf(this, first.count);
  if (second.collection) second.collection->RemoveAllOf(this, second.count);
  if (more) {
    const size_t size = size_t(more[0].count);
    for (size_t i = 1; i <= size; ++i) more[i].collection->RemoveAllOf(this, more[i].count);
  }
}

detail::TNodeLife* THTMLDOMNode::Life() {
  TRareParts& rare = Rare();
  if (!rare.Life) rare.Life = new detail::TNodeLife{going_ ? nullptr : this, 1};
  return rare.Life;
}

bool THTMLNodeCollection::LetGoWithEndingStore() noexcept {
  if (!stored_ || GetCount() != 0) return false;
  detail::TNodeStore* store = detail::TNodeStore::Of(this);
  if (!store->IsEnding()) return false;
  if (items_) {
    if (detail::TNodeStore::Fits(size_t(capacity_) * sizeof(THTMLDOMNode*))) store->Forget();
    else ::operator delete(items_);
  }
  store->Forget();
  return true;
}

NodeRef::NodeRef(THTMLDOMNode* node) {
  if (!node) return;
  life_ = node->Life();
  ++life_->refs;
}

namespace {
// The nodes one Destroy call is taking apart: the first levels in place, so that the many short
// calls (a registry freeing its items one by one) allocate nothing.
class TDestroyStack {
public:
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] THTMLDOMNode* back() const { return size_ <= kInPlace ? inPlace_[size_ - 1] : deeper_.back(); }
  void push_back(THTMLDOMNode* node) {
    if (size_ < kInPlace) inPlace_[size_] = node;
    else deeper_.push_back(node);
    ++size_;
  }
  void pop_back() {
    if (size_ > kInPlace) deeper_.pop_back();
    --size_;
  }

private:
  static constexpr size_t kInPlace = 32;
  THTMLDOMNode* inPlace_[kInPlace];
  std::vector<THTMLDOMNode*> deeper_;
  size_t size_ = 0;
};
}  // namespace

void Destroy(THTMLDOMNode* node) noexcept {
  if (!node || node->going_) return;
  // The children of every node on this stack are destroyed by the loop rather than by
  // recursion, so the depth of the tree does not reach the machine stack. A Teardown that
  // destroys other nodes nests a call with a stack of its own; such nesting comes from the
  // classes (a registry freed, a frame's inner document), never from the depth of the tree.
  TDestroyStack stack;
  auto begin = [&stack](THTMLDOMNode* n) {
    n->going_ = true;
    if (detail::TNodeLife* life = n->LifeRecord()) life->node = nullptr;
    n->Teardown();
    stack.push_back(n);
  };
  begin(node);
  while (!stack.empty()) {
    THTMLDOMNode* top = stack.back();
    THTMLDOMNode* child = nullptr;
    if (top->ChildNodes.IsMade() && top->ChildNodes->TakeFirst(child)) {
      // A child already going is being destroyed further up the call stack.
      if (child && !child->going_) begin(child);
      continue;
    }
    stack.pop_back();
    top->TeardownAfterChildren();
    if (!top->StandsNowhere()) top->LeaveAllCollections();
    detail::BumpTreeVersion();
    // A record in a store that goes whole, holding nothing else, is only given back.
    detail::TNodeStore* store = top->RecordStore();
    if (store && store->IsEnding() && top->plainRecord_ && top->FreesNothing()) {
      detail::ReleaseSource(top->textSource_);
      store->Forget();
    } else {
      delete top;
    }
  }
}

}  // namespace html
