// Node collections: the ordered, non-owning lists of the document object model.
//
// A collection holds nodes in insertion order (the same node may stand twice) and never frees
// a node while the node is in it. Destroying a collection, and Clear(true), free the items
// still in it: the first item is taken out and destroyed, until the collection is empty, so
// an item that stands twice is freed once and the loop always ends. Every node records the
// collections it stands in and leaves all of them when it is destroyed, so a collection never
// holds a destroyed node. Indexes count from 0; a bad index raises EListError
// "List index out of bounds (%d)". Main thread only.
//
// A node's AllNodes is a descendant view (THTMLDescendantView), a type of its own with the
// reading operations of a collection and Clear, but no Add or Remove: its items are the node's
// live descendants in the order in which they joined the tree, computed from the tree on
// demand and cached until the tree changes; a node joins or leaves it by joining or leaving
// the tree. Clear(false) empties it (descendants that join later appear in it again) and
// Clear(true) frees every node in it, top-level nodes first. Free a node's descendants with
// AllNodes->Clear(true): a loop that frees item 0 until the count is 0 makes the view be
// computed again on every turn.
//
// A list that must not free its items when it goes (a header's metas, a control's child
// controls) is emptied with Clear(false) before it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/rtl/Object.h"

namespace html {

namespace detail {
class TNodeStore;
// The record of a collection in store (construction of a collection never throws).
[[nodiscard]] void* AllocateCollection(TNodeStore& store);
}  // namespace detail

class THTMLDOMNode;
class THTMLDocument;
class THTMLForm;

namespace detail {
// Raised whenever a collection or the tree changes; descendant views cache against it.
[[nodiscard]] uint64_t TreeVersion() noexcept;
void BumpTreeVersion() noexcept;
}  // namespace detail

class THTMLCustomCollection : public rtl::TPersistent {
public:
  const char* ClassName() const override { return "THTMLCustomCollection"; }
};

class THTMLNodeCollection : public THTMLCustomCollection {
public:
  explicit THTMLNodeCollection(THTMLDOMNode* ownerNode);
  // Frees the items still in the collection (see above).
  ~THTMLNodeCollection() override;
  const char* ClassName() const override { return "THTMLNodeCollection"; }

  [[nodiscard]] THTMLDOMNode* GetOwnerNode() const { return ownerNode_; }

  [[nodiscard]] THTMLDOMNode* GetItem(int32_t index) const;
  [[nodiscard]] THTMLDOMNode* GetNode(int32_t index) const { return GetItem(index); }
  [[nodiscard]] int32_t GetCount() const { return int32_t(size_ - (gapEnd_ - gapStart_)); }
  // Index of the first item that is node; -1 when absent.
  [[nodiscard]] int32_t IndexOf(const THTMLDOMNode* node) const;
  // Whether node (not nil) stands in the collection: IndexOf(node) >= 0, answered from the
  // node's own records without a scan.
  [[nodiscard]] bool Holds(const THTMLDOMNode* node) const;
  // Appends node (nil included) and returns its index.
  int32_t Add(THTMLDOMNode* node) {
    if (size_ == capacity_) Grow(size_ ? size_t(size_) * 2 : 1);
    items_[size_++] = node;
    if (node) NoteAddedTo(node);
    detail::BumpTreeVersion();
    return GetCount() - 1;
  }
  // Deletes the first occurrence of node and returns the index it had; -1 when absent.
  int32_t Remove(THTMLDOMNode* node);
  // With freeItems, frees every item first; then empties the list.
  void Clear(bool freeItems);
  // Makes room for count more items, so that adding them allocates nothing.
  void Reserve(int32_t count);

  // A collection of class T whose record and small item blocks come from store.
  template <class T>
  [[nodiscard]] static std::unique_ptr<T> MakeInStore(detail::TNodeStore& store, THTMLDOMNode* ownerNode);
  // A collection's record goes back to where it came from: its node store or the general heap.
  static void operator delete(THTMLNodeCollection* collection, std::destroying_delete_t) noexcept;
  // For a construction that fails.
  static void operator delete(void* record) noexcept { ::operator delete(record); }

  // Items in order, valid until the collection next changes.
  [[nodiscard]] THTMLDOMNode* const* begin() const;
  [[nodiscard]] THTMLDOMNode* const* end() const;

private:
  friend class THTMLDOMNode;
  friend void Destroy(THTMLDOMNode* node) noexcept;

  // Takes the first item out of the list (and out of the node's records); false when empty.
  // EraseAt(0) for a gap at the front, which a run of these keeps there.
  bool TakeFirst(THTMLDOMNode*& node) {
    if (gapStart_ != 0) MoveGapTo(0);
    if (gapEnd_ >= size_) return false;
    node = items_[gapEnd_];
    items_[gapEnd_] = nullptr;
    ++gapEnd_;
    if (gapEnd_ == size_) {
      size_ = 0;
      gapEnd_ = 0;
    } else {
      // A list emptied from its front (a subtree being destroyed) reads the next node soon.
      if (items_[gapEnd_]) __builtin_prefetch(items_[gapEnd_]);
      AfterTakingFirst();
    }
    detail::BumpTreeVersion();
    if (node) NoteRemovedFrom(node);
    return true;
  }
  // Closes a gap at the front that outweighs the items.
  void AfterTakingFirst();
  // The node's records of the collections it stands in (html/dom/Node.h).
  inline void NoteAddedTo(THTMLDOMNode* node);
  inline void NoteRemovedFrom(THTMLDOMNode* node);
  // Takes every occurrence of node out (count of them, as the node's records say); called by a
  // node that is destroyed.
  void RemoveAllOf(THTMLDOMNode* node, int32_t count);
  // Index of node; with single (node stands here once) the search starts where the last
  // removal was, so a run of removals that walks the list costs linear time.
  [[nodiscard]] int32_t Find(const THTMLDOMNode* node, bool single) const;
  void EraseAt(size_t index);
  void MoveGapTo(size_t index) const;
  void CloseGap() const;
  void FreeItems();
  // An empty collection that lives in a store that goes whole (TNodeStore::SetEnding) gives
  // its pieces back without its destructor, and answers true; false (nothing done) otherwise.
  [[nodiscard]] bool LetGoWithEndingStore() noexcept;

  // Moves the items into a block of capacity addresses (at least size_).
  void Grow(size_t capacity);
  // An item block of capacity addresses, and its release: from the collection's store when
  // the collection lives in one and the block fits it.
  [[nodiscard]] THTMLDOMNode** NewItems(size_t capacity);
  void FreeItemBlock(THTMLDOMNode** items, size_t capacity) noexcept;
  void Shrink(size_t size) const { size_ = uint32_t(size); }

  THTMLDOMNode* ownerNode_;
  // The items are items_[0, gapStart_) followed by items_[gapEnd_, size_): a removal widens
  // the gap where it happens, and the gap moves to where the next removal is, so removals at
  // or near one place (the front, or a walk through the list) move no more than they pass. The
  // gap closes when the items are read as one block (begin, end) or once it outweighs them.
  // The block of capacity_ addresses grows as a vector's would; the sizes are 32-bit so that
  // the collection, which nearly every element with children owns, stays small.
  THTMLDOMNode** items_ = nullptr;
  mutable uint32_t size_ = 0;
  uint32_t capacity_ : 31 = 0;
  // Whether the collection's record lives in a node store.
  uint32_t stored_ : 1 = 0;
  mutable uint32_t gapStart_ = 0;
  mutable uint32_t gapEnd_ = 0;
};

// A node's AllNodes (see above). Items and indexes follow the collection's rules; the items
// given by begin and end are a snapshot, valid until the tree next changes.
class THTMLDescendantView : public THTMLCustomCollection {
public:
  explicit THTMLDescendantView(THTMLDOMNode* ownerNode) : ownerNode_(ownerNode) {}
  THTMLDescendantView(const THTMLDescendantView&) = delete;
  THTMLDescendantView& operator=(const THTMLDescendantView&) = delete;
  const char* ClassName() const override { return "THTMLDescendantView"; }

  [[nodiscard]] THTMLDOMNode* GetOwnerNode() const { return ownerNode_; }
  [[nodiscard]] THTMLDOMNode* GetItem(int32_t index) const;
  [[nodiscard]] THTMLDOMNode* GetNode(int32_t index) const { return GetItem(index); }
  [[nodiscard]] int32_t GetCount() const { return int32_t(Items().size()); }
  // Index of node; -1 when it is no descendant shown.
  [[nodiscard]] int32_t IndexOf(const THTMLDOMNode* node) const;
  // With freeItems, frees every node shown first; then hides every descendant there is now.
  void Clear(bool freeItems);

  [[nodiscard]] THTMLDOMNode* const* begin() const { return Items().data(); }
  [[nodiscard]] THTMLDOMNode* const* end() const { return Items().data() + Items().size(); }

private:
  const std::vector<THTMLDOMNode*>& Items() const;

  THTMLDOMNode* ownerNode_;
  // Descendants that joined at or before floor_ are not shown; cache_ holds the items computed
  // at tree version cacheVersion_.
  uint64_t floor_ = 0;
  mutable std::vector<THTMLDOMNode*> cache_;
  mutable uint64_t cacheVersion_ = 0;
};

// The typed collections add nothing but a typed constructor and, for forms, an accessor.
class THTMLElementCollection : public THTMLNodeCollection {
public:
  using THTMLNodeCollection::THTMLNodeCollection;
  const char* ClassName() const override { return "THTMLElementCollection"; }
};

#define HTML_DECLARE_COLLECTION(Name)                                        \
  class Name : public THTMLNodeCollection {                                  \
  public:                                                                    \
    using THTMLNodeCollection::THTMLNodeCollection;                          \
    const char* ClassName() const override { return #Name; }                 \
  }

HTML_DECLARE_COLLECTION(THTMLFramesCollection);
HTML_DECLARE_COLLECTION(THTMLStyleSheetsCollection);
HTML_DECLARE_COLLECTION(THTMLScriptsCollection);
HTML_DECLARE_COLLECTION(THTMLCellCollection);
HTML_DECLARE_COLLECTION(THTMLParamsCollection);
HTML_DECLARE_COLLECTION(THTMLRowCollection);
HTML_DECLARE_COLLECTION(THTMLTableCollection);
HTML_DECLARE_COLLECTION(THTMLAnchorCollection);
HTML_DECLARE_COLLECTION(THTMLImageCollection);

#undef HTML_DECLARE_COLLECTION

class THTMLFormCollection : public THTMLNodeCollection {
public:
  using THTMLNodeCollection::THTMLNodeCollection;
  const char* ClassName() const override { return "THTMLFormCollection"; }

  // The item at index as a form (same index rules as GetItem). A template so that the form
  // class needs to be complete only where the accessor is used.
  template <class TForm = THTMLForm>
  [[nodiscard]] TForm* GetForm(int32_t index) const {
    return static_cast<TForm*>(GetItem(index));
  }
};

template <class T>
std::unique_ptr<T> THTMLNodeCollection::MakeInStore(detail::TNodeStore& store, THTMLDOMNode* ownerNode) {
  static_assert(std::is_base_of_v<THTMLNodeCollection, T> && sizeof(T) == sizeof(THTMLNodeCollection),
                "collections that add no fields only");
  void* record = detail::AllocateCollection(store);
  T* collection = ::new (record) T(ownerNode);
  collection->stored_ = 1;
  return std::unique_ptr<T>(collection);
}

}  // namespace html
