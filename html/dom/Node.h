// THTMLDOMNode: the node core of the document object model, with the one way nodes are made
// and the one way they are destroyed. Main thread only.
//
// Life cycle (every node class follows it):
// - Make a node with Create<T>(ownerDocument, collection). The record comes from the node
//   store of ownerDocument (html/dom/NodeStore.h) when there is one, else from the general
//   heap; making it only initialises members; then the virtual Construct chain runs. Each
//   class's Construct calls its base's Construct first and then does its own construction
//   steps, so every step runs with the object's final class in place. When collection has an owner node the new node becomes that node's last
//   child and is owned by it; otherwise the caller owns it: use CreateRoot, whose holder
//   destroys the node through Destroy.
// - Destroy a node with Destroy(node) (idempotent; a nil node is allowed). It marks the node as
//   going and runs the virtual Teardown chain: each class does its own steps and calls its
//   base's Teardown where the design says "inherited" (last, unless the class's steps follow
//   the inherited destructor). The node's base Teardown detaches it from its parent. Then the
//   children are destroyed, first to last, then TeardownAfterChildren runs (the steps a class
//   takes after the inherited destructor; call the base's version last), the node leaves every
//   collection it still stands in, and it is deleted. The children are destroyed by a loop, not
//   by recursion, so a tree of any depth is freed in bounded stack. A Teardown that destroys
//   other nodes itself (a registry it frees) nests one Destroy call per such step. The record
//   goes back to its store (or the heap); when its document has gone, a record of a class that
//   adds no member and holds nothing else (FreesNothing) is given back without its destructor,
//   and the store's blocks go whole with the last piece in them.
// - A Construct that throws: Destroy runs on the partly made node and the exception passes on.
//   Teardown and TeardownAfterChildren must never throw and must accept partial state (members
//   still at their initial values).
// - A node has one owner: its parent's ChildNodes, or for a root its holder. Every other
//   collection is non-owning (THTMLNodeCollection). NodeRef is a weak reference for holders
//   outside the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "html/dom/NodeCollection.h"
#include "html/dom/NodeStore.h"
#include "html/dom/NodeText.h"
#include "platform/rtl/Object.h"

namespace html {

class THTMLDocument;

// Base class of nodes: a plain object with run-time type information.
class THTMLCustomCollectionItem : public rtl::TPersistent {
public:
  const char* ClassName() const override { return "THTMLCustomCollectionItem"; }
};

// What the core writers and the document's lookups need to know of a node's class; a class
// answers for itself and its subclasses (THTMLPlainText answers nkPlainText, THTMLHeader
// nkHeader, THTMLBody nkBody, THTMLBase nkBase).
enum THTMLNodeKind : uint8_t {
  nkNode = 0,
  nkElement = 1,
  nkPlainText = 2,
  nkHeader = 3,
  nkBody = 4,
  nkBase = 5,
  nkDocument = 6,
};

class THTMLDOMNode;

namespace detail {
// The node store a document makes its nodes in; nil for none.
[[nodiscard]] TNodeStore* NodeStoreOf(THTMLDocument* document);
// The record of a new node of class T, its members initialised: in the node store of
// ownerDocument when there is one, else on the general heap.
template <class T>
T* NewNode(THTMLDocument* ownerDocument);

// The record weak references share with their node: node is nil once the node is going. The
// node holds one of refs; the record goes with the last holder.
struct TNodeLife {
  THTMLDOMNode* node;
  uint32_t refs;
};
// Takes one reference off life (nil allowed) and frees it with the last.
void ReleaseLife(TNodeLife* life) noexcept;
// Descendants of owner that joined after floor, in join order.
void CollectDescendants(THTMLDOMNode* owner, uint64_t floor, std::vector<THTMLDOMNode*>& out);

// An owned member object made on first use, so that an element that never reads it costs no
// allocation. Between Open and reset it answers as a holder of a live object would (true,
// never nil); before Open and after reset it holds nothing. The object is made with the owner
// given at construction when Owner is a class, or with no arguments, through Maker; an object
// made with an owner tells it again through Maker::OwnerOf.
template <class T, class Owner>
struct TMakeNew {
  [[nodiscard]] static std::unique_ptr<T> Make(Owner* owner) { return std::make_unique<T>(owner); }
  [[nodiscard]] static Owner* OwnerOf(const T& object) {
    if constexpr (requires { object.GetOwnerNode(); }) return static_cast<Owner*>(object.GetOwnerNode());
    else return object.GetOwner();
  }
};
template <class T>
struct TMakeNew<T, void> {
  [[nodiscard]] static std::unique_ptr<T> Make() { return std::make_unique<T>(); }
};
// A node's child list: in the store of the node's record when the record has one.
struct TMakeChildList {
  [[nodiscard]] static std::unique_ptr<THTMLElementCollection> Make(THTMLDOMNode* owner);
  [[nodiscard]] static THTMLDOMNode* OwnerOf(const THTMLElementCollection& list) { return list.GetOwnerNode(); }
};

template <class T, class Owner = void, class Maker = TMakeNew<T, Owner>>
class TMadeOnUse {
public:
  TMadeOnUse() = default;
  explicit TMadeOnUse(Owner* owner) : state_(reinterpret_cast<uintptr_t>(owner) | kClosedTag) {}
  TMadeOnUse(const TMadeOnUse&) = delete;
  TMadeOnUse& operator=(const TMadeOnUse&) = delete;
  ~TMadeOnUse() { Free(); }
  void Open() {
    if ((state_ & kTagMask) == kClosedTag) state_ = (state_ & ~kTagMask) | kOpenTag;
  }
  // Lets the object go without destroying it (its memory goes whole with the store it lives
  // in); the holder holds nothing from now on, as after reset.
  void Abandon() noexcept {
    uintptr_t owner = state_ & ~kTagMask;
    if (IsMade()) {
      owner = 0;
      if constexpr (!std::is_void_v<Owner>) owner = reinterpret_cast<uintptr_t>(Maker::OwnerOf(*get()));
    }
    state_ = owner | kClosedTag;
  }
  // Frees the object; the holder holds nothing from now on. While the object is freed the
  // holder answers as an open one that has made nothing yet.
  void reset() {
    Free();
    state_ = (state_ & ~kTagMask) | kClosedTag;
  }
  [[nodiscard]] T* get() const {
    if ((state_ & kTagMask) == kOpenTag) state_ = reinterpret_cast<uintptr_t>(Make().release());
    return IsMade() ? reinterpret_cast<T*>(state_) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return (state_ & kTagMask) != kClosedTag; }
  // Whether the object has been made (reading it through get would make it).
  [[nodiscard]] bool IsMade() const { return (state_ & kTagMask) == 0; }

private:
  // One word holds the state and either the object or, while there is none, the owner: the
  // two low bits of an object's or an owner's address are always 0, so they tell an open or
  // closed holder (and its owner) from a made object.
  static constexpr uintptr_t kTagMask = 3;
  static constexpr uintptr_t kOpenTag = 1;
  static constexpr uintptr_t kClosedTag = 2;
  static_assert(alignof(T) > kTagMask);
  [[nodiscard]] std::unique_ptr<T> Make() const {
    if constexpr (std::is_void_v<Owner>) return Maker::Make();
    else return Maker::Make(reinterpret_cast<Owner*>(state_ & ~kTagMask));
  }
  void Free() {
    // An object made again while the old one is freed is freed too.
    while (IsMade()) {
      T* object = reinterpret_cast<T*>(state_);
      uintptr_t owner = 0;
      if constexpr (!std::is_void_v<Owner>) owner = reinterpret_cast<uintptr_t>(Maker::OwnerOf(*object));
      state_ = owner | kOpenTag;
      delete object;
    }
  }
  mutable uintptr_t state_ = kClosedTag;
};
}  // namespace detail

class THTMLDOMNode : public THTMLCustomCollectionItem {
public:
  THTMLDOMNode() = default;
  const char* ClassName() const override { return "THTMLDOMNode"; }
  [[nodiscard]] virtual THTMLNodeKind GetNodeKind() const { return nkNode; }

  // The virtual constructor: stores the owner document, opens ChildNodes and AllNodes,
  // stores the collection and, when it has an owner node, becomes that node's last child.
  virtual void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection);

  [[nodiscard]] const THTMLNodeText& GetTagStr() const { return tagStr_; }
  virtual void SetTagStr(std::string value);
  // "Node_" and the index in decimal (-1 outside any collection).
  [[nodiscard]] virtual std::string GetDisplayName();
  // Raises Exception "setDisplayName not yet implemented in THTMLDomNode class".
  virtual void SetDisplayName(const std::string& value);
  // Stores the collection and adds the node to it; the node's parent and ancestors are not
  // told. The collection does not own the node through this call.
  virtual void SetCollection(THTMLNodeCollection* collection);
  // Raises Exception "setIndex not yet implemented in THTMLDomNode class".
  virtual void SetIndex(int32_t value);
  // The node itself for a document, else the owner document given to Construct.
  [[nodiscard]] virtual THTMLDocument* GetOwnerDocument();
  virtual void SetOwnerDocument(THTMLDocument* document);
  // AllNodes is a view of the tree: these tell the views of the node and its ancestors that
  // node joined or left.
  virtual void AddToAllNodes(THTMLDOMNode* node);
  virtual void RemoveFromAllNodes(THTMLDOMNode* node);
  // Adds node to ChildNodes (it joins the tree under this node).
  virtual void AppendChild(THTMLDOMNode* node);
  // Takes node out of ChildNodes. A node taken out by hand is the caller's to destroy.
  virtual void RemoveChild(THTMLDOMNode* node);

  // Index in the collection; -1 without one or when the collection does not hold the node.
  [[nodiscard]] int32_t GetIndex() const;
  [[nodiscard]] THTMLNodeCollection* GetCollection() const { return collection_; }
  // The owner node of the collection; nil for a root.
  [[nodiscard]] THTMLDOMNode* GetParentNode() const { return collection_ ? collection_->GetOwnerNode() : nullptr; }
  [[nodiscard]] int32_t GetChildCount() const;
  // Number of ancestors (0 for a root).
  [[nodiscard]] int32_t GetDepth() const;
  // The node's texts may view source (see html/dom/NodeText.h): the node holds it from now on;
  // false for nil or when the node holds another source already (one source per node).
  [[nodiscard]] bool HoldTextSource(detail::TTextSource* source) noexcept {
    if (!source || textSource_ == source) return source != nullptr;
    return HoldFirstTextSource(source);
  }
  // The tag text as a view of the source the node holds (the element factory's way).
  void ViewTagStr(std::string_view text) noexcept { tagStr_.SetView(text); }
  // Whether the node stands once in list (a node's ChildNodes) and in no other node's
  // ChildNodes: a walk of the tree then meets it once.
  [[nodiscard]] bool IsOnlyChildIn(const THTMLNodeCollection* list) const;
  // True while Destroy runs on the node.
  [[nodiscard]] bool IsGoing() const { return going_; }
  // Whether destroying the node, once its teardown steps have run, would free nothing but its
  // record and its hold on its text source: no text of its own, no rarely used part, nothing
  // made on use still made.
  [[nodiscard]] virtual bool FreesNothing() const noexcept {
    return !rare_ && !tagStr_.IsCopy() && !LeadingText.IsCopy() && !CloseLeadingText.IsCopy() && !AllNodes.IsMade() &&
           !ChildNodes.IsMade();
  }
  // The node store the node's record lives in; nil for a record of the general heap.
  [[nodiscard]] detail::TNodeStore* RecordStore() const noexcept {
    return inStore_ ? detail::TNodeStore::Of(this) : nullptr;
  }

  // A node's record goes back to where it came from: its node store or the general heap.
  static void operator delete(THTMLDOMNode* node, std::destroying_delete_t, size_t size) noexcept;
  // For a construction of members that fails.
  static void operator delete(void* record) noexcept { ::operator delete(record); }
  // When the node joined the tree: every node made later has a larger serial.
  [[nodiscard]] uint64_t JoinSerial() const { return joinSerial_; }

  // Made when first read: a view costs nothing until someone looks at it.
  detail::TMadeOnUse<THTMLDescendantView, THTMLDOMNode> AllNodes{this};
  // Made when first read: a node that never has a child (a text run, mostly) keeps no list.
  detail::TMadeOnUse<THTMLElementCollection, THTMLDOMNode, detail::TMakeChildList> ChildNodes{this};

private:
  // What a walk over the tree reads of every node (the child list above, the memberships, the
  // rare parts and the join serial) lies together in the record's first 64 bytes.
  // The collections the node stands in: nearly every node stands in one or two (its parent's
  // ChildNodes, and a registry such as the document's anchors or a row's cells), which are
  // kept in place (a collection and its count at the same index); any further ones are kept in
  // the rare parts' MoreMemberships, one block whose entry 0 holds the number of entries after
  // it in its count.
  THTMLNodeCollection* inCollections_[2] = {nullptr, nullptr};
  int32_t inCounts_[2] = {0, 0};
  // What few nodes ever need, in one record made for the first of them: the further
  // memberships, the weak-reference record (made for the first weak reference) and the
  // element's lent line facts.
  struct TRareParts;
  std::unique_ptr<TRareParts> rare_;
  uint64_t joinSerial_ = 0;

public:
  THTMLNodeText LeadingText;
  THTMLNodeText CloseLeadingText;
  int32_t Line = 0;
  int32_t Column = 0;

protected:
  // See the life cycle above. The node's own Teardown detaches it from its parent; its
  // TeardownAfterChildren frees ChildNodes and AllNodes.
  virtual void Teardown() noexcept;
  virtual void TeardownAfterChildren() noexcept;
  ~THTMLDOMNode() override;
  // Called by the document's construction, first.
  void MarkAsDocument() noexcept { isDocument_ = true; }
  // The line facts an element's inner-HTML build lends it (kept here with the node's other
  // rarely used parts); nil when none.
  [[nodiscard]] void* LentLineFacts() const { return rare_ ? rare_->LineFacts : nullptr; }
  void SetLentLineFacts(void* facts) {
    if (facts || rare_) Rare().LineFacts = facts;
  }

private:
  friend class THTMLNodeCollection;
  friend class NodeRef;
  friend void Destroy(THTMLDOMNode* node) noexcept;
  friend void detail::CollectDescendants(THTMLDOMNode* owner, uint64_t floor, std::vector<THTMLDOMNode*>& out);
  template <class T>
  friend T* detail::NewNode(THTMLDocument* ownerDocument);

  struct TMembership {
    THTMLNodeCollection* collection;
    int32_t count;
  };
  [[nodiscard]] bool HoldFirstTextSource(detail::TTextSource* source) noexcept;
  [[nodiscard]] bool StandsIn(const THTMLNodeCollection* collection) const {
    if (!collection) return false;
    if (inCollections_[0] == collection || inCollections_[1] == collection) return true;
    return MoreMemberships() && StandsInMore(collection);
  }
  [[nodiscard]] bool StandsInMore(const THTMLNodeCollection* collection) const;
  [[nodiscard]] bool StandsNowhere() const { return !inCollections_[0] && !inCollections_[1] && !MoreMemberships(); }
  // How many times the node stands in collection.
  [[nodiscard]] int32_t CountIn(const THTMLNodeCollection* collection) const;
  void NoteAdded(THTMLNodeCollection* collection) {
    if (inCollections_[0] == collection) ++inCounts_[0];
    else if (!inCollections_[0] && !inCollections_[1] && !MoreMemberships()) {
      inCollections_[0] = collection;
      inCounts_[0] = 1;
    } else {
      NoteAddedElsewhere(collection);
    }
  }
  void NoteRemoved(THTMLNodeCollection* collection) {
    if (inCollections_[0] == collection) {
      if (--inCounts_[0] == 0) inCollections_[0] = nullptr;
    } else {
      NoteRemovedElsewhere(collection);
    }
  }
  void NoteAddedElsewhere(THTMLNodeCollection* collection);
  void NoteRemovedElsewhere(THTMLNodeCollection* collection);
  void LeaveAllCollections() noexcept;
  [[nodiscard]] detail::TNodeLife* Life();

  struct TRareParts {
    std::unique_ptr<TMembership[]> MoreMemberships;
    detail::TNodeLife* Life = nullptr;
    void* LineFacts = nullptr;
  };
  [[nodiscard]] TRareParts& Rare() {
    if (!rare_) rare_ = std::make_unique<TRareParts>();
    return *rare_;
  }
  [[nodiscard]] TMembership* MoreMemberships() const { return rare_ ? rare_->MoreMemberships.get() : nullptr; }
  [[nodiscard]] detail::TNodeLife* LifeRecord() const { return rare_ ? rare_->Life : nullptr; }

  THTMLNodeCollection* collection_ = nullptr;
  detail::TTextSource* textSource_ = nullptr;
  THTMLDocument* ownerDocument_ = nullptr;
  // The 4-byte members last, so that they pack with the texts and a subclass's small members.
  THTMLNodeText tagStr_;
  bool going_ : 1 = false;
  bool inStore_ : 1 = false;
  // GetNodeKind() == nkDocument, kept where GetOwnerDocument reads it without a call.
  bool isDocument_ : 1 = false;
  // The record's class adds no member to THTMLElement (or is THTMLDOMNode itself): every member
  // that frees something on destruction is pointer-sized or larger, so such a class adds none,
  // and FreesNothing answers for the whole record. Such a record in a store that goes whole is
  // given back without its destructor.
  bool plainRecord_ : 1 = false;
};

void THTMLNodeCollection::NoteAddedTo(THTMLDOMNode* node) { node->NoteAdded(this); }
void THTMLNodeCollection::NoteRemovedFrom(THTMLDOMNode* node) { node->NoteRemoved(this); }

// Destroys a node and its subtree (see the life cycle above). Never throws.
void Destroy(THTMLDOMNode* node) noexcept;

struct TNodeDeleter {
  void operator()(THTMLDOMNode* node) const noexcept { Destroy(node); }
};
template <class T>
using TNodePtr = std::unique_ptr<T, TNodeDeleter>;

namespace detail {
// A collection of class T that owner owns: in the node store of owner's record when it has
// one, so that it goes with the store's blocks.
template <class T>
[[nodiscard]] std::unique_ptr<T> MakeOwnedCollection(THTMLDOMNode* owner) {
  if (TNodeStore* store = owner->RecordStore()) return THTMLNodeCollection::MakeInStore<T>(*store, owner);
  return std::make_unique<T>(owner);
}
// Runs the Construct chain; on an exception destroys the partial node and rethrows.
void ConstructNode(THTMLDOMNode* node, THTMLDocument* ownerDocument, THTMLNodeCollection* collection);
// The serial the next node to join the tree will get (every earlier one is smaller).
[[nodiscard]] uint64_t CurrentJoinSerial() noexcept;
}  // namespace detail

namespace detail {
// See THTMLDOMNode::plainRecord_.
template <class T>
[[nodiscard]] constexpr bool IsPlainRecord() {
  if constexpr (std::is_same_v<T, THTMLDOMNode>) return true;
  else if constexpr (requires { typename T::TElementCore; }) return sizeof(T) == sizeof(typename T::TElementCore);
  else return false;
}
}  // namespace detail

template <class T>
T* detail::NewNode(THTMLDocument* ownerDocument) {
  static_assert(std::is_base_of_v<THTMLDOMNode, T>, "nodes only");
  if constexpr (TNodeStore::Fits(sizeof(T))) {
    if (TNodeStore* store = ownerDocument ? NodeStoreOf(ownerDocument) : nullptr) {
      void* record = store->Allocate(sizeof(T));
      T* node;
      try {
        node = ::new (record) T();
      } catch (...) {
        store->Free(record, sizeof(T));
        throw;
      }
      static_cast<THTMLDOMNode*>(node)->inStore_ = true;
      static_cast<THTMLDOMNode*>(node)->plainRecord_ = IsPlainRecord<T>();
      return node;
    }
  }
  return new T();
}

// Makes a node of class T (see the life cycle above). The result belongs to the owner node of
// collection; when collection is nil or has no owner node, it belongs to the caller.
template <class T>
T* Create(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  T* node = detail::NewNode<T>(ownerDocument);
  detail::ConstructNode(node, ownerDocument, collection);
  return node;
}

// Makes a root node owned by the returned holder.
template <class T>
[[nodiscard]] TNodePtr<T> CreateRoot(THTMLDocument* ownerDocument = nullptr) {
  return TNodePtr<T>(Create<T>(ownerDocument, nullptr));
}

// A weak reference to a node: Get() gives nil once the node is destroyed.
class NodeRef {
public:
  NodeRef() = default;
  explicit NodeRef(THTMLDOMNode* node);
  NodeRef(const NodeRef& other) noexcept : life_(other.life_) {
    if (life_) ++life_->refs;
  }
  NodeRef(NodeRef&& other) noexcept : life_(other.life_) { other.life_ = nullptr; }
  NodeRef& operator=(const NodeRef& other) noexcept {
    if (other.life_) ++other.life_->refs;
    detail::ReleaseLife(life_);
    life_ = other.life_;
    return *this;
  }
  NodeRef& operator=(NodeRef&& other) noexcept {
    if (this != &other) {
      detail::ReleaseLife(life_);
      life_ = other.life_;
      other.life_ = nullptr;
    }
    return *this;
  }
  ~NodeRef() { detail::ReleaseLife(life_); }
  [[nodiscard]] THTMLDOMNode* Get() const { return life_ ? life_->node : nullptr; }
  [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }

private:
  detail::TNodeLife* life_ = nullptr;
};

}  // namespace html
