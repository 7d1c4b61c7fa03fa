// The open-tag stacks and the per-type begin lists of the matching and tree-building phases,
// and the table of per-tag bookkeeping they keep their membership in.
//
// TPhaseTable holds one TPhaseLinks per tag of a parser, pointed at by the tag's PhaseLinks.
// It is made when a phase first needs it, with the entries in the order of Tags so that the
// walks over Tags read it in order, and freed when the phases are over; a tag made while it
// is in use gets a zeroed entry of its own. The stacks and lists are non-owning and keep their membership in it. TTagStack is the
// class library's list used as a stack: Remove takes out the first occurrence, as the list's
// own Remove does, and a tag may stand in it more than once (an entry can be overwritten).
// TBeginLists holds, per tag number, the begin tags that still wait for their end tag, in the
// order they were added, plus one list across all types of the required tags among them.
// Used by one parser on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "html/parse/ParsedTag.h"
#include "html/parse/PhaseLinks.h"
#include "html/parse/Tags.h"

namespace html::detail {

// How many tags ahead the walks over Tags fetch a tag into the cache.
inline constexpr int32_t kPrefetchAhead = 16;

// Fetches the first 128 bytes of a tag (type, flags, links, position and children), which
// the matching and tree-building walks read and write; a pooled tag need not start on a
// cache line.
inline void PrefetchTagHead(const THTMLParsedTag* tag) {
  const char* at = reinterpret_cast<const char*>(tag);
  __builtin_prefetch(at, 1);
  __builtin_prefetch(at + 64, 1);
  __builtin_prefetch(at + 127, 1);
}

// Fetches what the matching pass reads of a tag, bytes 8 to 63: its type, flags, links,
// phase entry, marks and position in Tags.
inline void PrefetchTagMatch(const THTMLParsedTag* tag) {
  const char* at = reinterpret_cast<const char*>(tag);
  __builtin_prefetch(at + 8, 1);
  __builtin_prefetch(at + 63, 1);
}

// Fetches the first 24 bytes of a tag: its type, flags and parent, all that the scans for
// types read.
inline void PrefetchTagType(const THTMLParsedTag* tag) {
  const char* at = reinterpret_cast<const char*>(tag);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 23);
}

class TPhaseTable {
public:
  TPhaseTable() = default;
  TPhaseTable(const TPhaseTable&) = delete;
  TPhaseTable& operator=(const TPhaseTable&) = delete;

  [[nodiscard]] TPhaseLinks& operator[](const THTMLParsedTag* tag) { return *tag->PhaseLinks; }
  [[nodiscard]] bool InUse() const { return inUse_; }
  // Starts the table with room for `count` entries in one block.
  void Open(size_t count) {
    Grow(count);
    inUse_ = true;
  }
  // A zeroed entry, which stays where it is until the table is closed.
  [[nodiscard]] TPhaseLinks* New() {
    if (next_ == end_) Grow(kBlock);
    return next_++;
  }
  // Sets Seq and Stamp of every entry to 0.
  void ResetNumbers() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      TPhaseLinks* at = blocks_[b].get();
      TPhaseLinks* end = b + 1 == blocks_.size() ? next_ : at + blockSizes_[b];
      for (; at != end; ++at) at->Seq = at->Stamp = 0;
    }
  }
  // Frees every entry; the tags' pointers are not read again until the next Open.
  void Close() {
    blocks_.clear();
    blockSizes_.clear();
    next_ = end_ = nullptr;
    inUse_ = false;
  }

private:
  // Tags made while the table is in use are few; their entries come in small blocks.
  static constexpr size_t kBlock = 64;
  void Grow(size_t count) {
    blocks_.push_back(std::make_unique<TPhaseLinks[]>(count));
    blockSizes_.push_back(count);
    next_ = blocks_.back().get();
    end_ = next_ + count;
  }

  std::vector<std::unique_ptr<TPhaseLinks[]>> blocks_;
  std::vector<size_t> blockSizes_;
  TPhaseLinks* next_ = nullptr;
  TPhaseLinks* end_ = nullptr;
  bool inUse_ = false;
};

// Counter names the entry field that counts how often this stack holds the tag; as a template
// argument it costs no load per access.
template <uint32_t TPhaseLinks::*Counter>
class TTagStack {
public:
  explicit TTagStack(TPhaseTable& links) : links_(links) {}
  TTagStack(const TTagStack&) = delete;
  TTagStack& operator=(const TTagStack&) = delete;

  [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
  [[nodiscard]] bool Holds(const THTMLParsedTag* tag) const {
    return tag && links_[tag].*Counter > 0;
  }
  [[nodiscard]] THTMLParsedTag* Top() const { return items_.empty() ? nullptr : items_.back(); }
  [[nodiscard]] const std::vector<THTMLParsedTag*>& Items() const { return items_; }
  // The entry `depth` places below the top (0 is the top).
  [[nodiscard]] THTMLParsedTag* Below(int32_t depth) const {
    return depth < Count() ? items_[items_.size() - 1 - size_t(depth)] : nullptr;
  }
  void Push(THTMLParsedTag* tag) {
    items_.push_back(tag);
    ++(links_[tag].*Counter);
  }
  // Takes out the first occurrence of tag; nothing when the stack does not hold it.
  void Remove(THTMLParsedTag* tag) {
    if (!Holds(tag)) return;
    uint32_t& count = links_[tag].*Counter;
    // Open tags are nearly always taken out at the top.
    if (count == 1 && items_.back() == tag) {
      items_.pop_back();
      --count;
      return;
    }
    RemoveFound(tag);
  }
  // Takes out every occurrence of tag.
  void RemoveAll(THTMLParsedTag* tag);
  // Overwrites the top entry (pushes when the stack is empty).
  void ReplaceTop(THTMLParsedTag* tag);
  void Clear();

private:
  // Remove for a tag that the stack holds.
  void RemoveFound(THTMLParsedTag* tag);

  std::vector<THTMLParsedTag*> items_;
  TPhaseTable& links_;
};

using TMatchStack = TTagStack<&TPhaseLinks::MatchStackCount>;
using TBuildStack = TTagStack<&TPhaseLinks::BuildStackCount>;

class TBeginLists {
public:
  explicit TBeginLists(TPhaseTable& links) : links_(links) {}
  TBeginLists(const TBeginLists&) = delete;
  TBeginLists& operator=(const TBeginLists&) = delete;

  [[nodiscard]] bool Empty(THTMLTagType type) const { return lists_[type].first == nullptr; }
  [[nodiscard]] THTMLParsedTag* Last(THTMLTagType type) const { return lists_[type].last; }
  // Appends tag to the list of type; a tag whose EndTagRequired is set also joins the waiting
  // list when `trackWaiting` is given.
  void Add(THTMLTagType type, THTMLParsedTag* tag, bool trackWaiting) {
    if (type >= HTMLTagCount) return;
    TPhaseLinks& l = links_[tag];
    if (l.BeginList != kNoBeginList) Unlink(tag);
    TList& list = lists_[type];
    l.BeginList = type;
    l.PrevBegin = list.last;
    l.NextBegin = nullptr;
    (list.last ? links_[list.last].NextBegin : list.first) = tag;
    list.last = tag;
    if (trackWaiting && tag->EndTagRequired) AddWaiting(tag, l);
  }
  // Takes tag out of the list of type; nothing when it is not in that list.
  void Remove(THTMLTagType type, THTMLParsedTag* tag) {
    if (tag && links_[tag].BeginList == type) Unlink(tag);
  }
  // Takes tag out of whatever list it is in.
  void Forget(THTMLParsedTag* tag);
  [[nodiscard]] THTMLParsedTag* LastWaiting() const { return waitingLast_; }
  [[nodiscard]] size_t WaitingCount() const { return waitingCount_; }
  // Calls f(tag) for each tag of the begin list of type, first added first.
  template <class F>
  void ForEachInList(THTMLTagType type, F&& f) const {
    if (type >= HTMLTagCount) return;
    for (THTMLParsedTag* t = lists_[type].first; t; t = links_[t].NextBegin) f(t);
  }
  // Calls f(tag, list) for each tag of the waiting list in adding order, with the begin list
  // it is in.
  template <class F>
  void ForEachWaiting(F&& f) const {
    for (THTMLParsedTag* t = waitingFirst_; t; t = waiting_[links_[t].WaitingSlot].next)
      f(t, links_[t].BeginList);
  }
  // The tag added to the waiting list before tag; nil for the first or a tag not in it.
  [[nodiscard]] THTMLParsedTag* PrevWaiting(const THTMLParsedTag* tag) const {
    const uint32_t slot = links_[tag].WaitingSlot;
    return slot ? waiting_[slot].prev : nullptr;
  }
  // Empties every list and frees the waiting list's slots.
  void Clear();

private:
  struct TList {
    THTMLParsedTag* first = nullptr;
    THTMLParsedTag* last = nullptr;
  };
  struct TWaitingLinks {
    THTMLParsedTag* prev = nullptr;
    THTMLParsedTag* next = nullptr;
  };
  void Unlink(THTMLParsedTag* tag) {
    TPhaseLinks& l = links_[tag];
    TList& list = lists_[l.BeginList];
    (l.PrevBegin ? links_[l.PrevBegin].NextBegin : list.first) = l.NextBegin;
    (l.NextBegin ? links_[l.NextBegin].PrevBegin : list.last) = l.PrevBegin;
    l.PrevBegin = l.NextBegin = nullptr;
    l.BeginList = kNoBeginList;
    if (l.WaitingSlot) UnlinkWaiting(l);
  }
  void AddWaiting(THTMLParsedTag* tag, TPhaseLinks& l) {
    uint32_t slot;
    if (!freeWaiting_.empty()) {
      slot = freeWaiting_.back();
      freeWaiting_.pop_back();
    } else {
      // Slot 0 stands for "not in the list". Every slot can be freed without an allocation.
      if (waiting_.empty()) waiting_.emplace_back();
      slot = uint32_t(waiting_.size());
      waiting_.emplace_back();
      freeWaiting_.reserve(waiting_.size());
    }
    l.WaitingSlot = slot;
    waiting_[slot] = {waitingLast_, nullptr};
    ++waitingCount_;
    (waitingLast_ ? waiting_[links_[waitingLast_].WaitingSlot].next : waitingFirst_) = tag;
    waitingLast_ = tag;
  }
  void UnlinkWaiting(TPhaseLinks& l) {
    const TWaitingLinks w = waiting_[l.WaitingSlot];
    (w.prev ? waiting_[links_[w.prev].WaitingSlot].next : waitingFirst_) = w.next;
    (w.next ? waiting_[links_[w.next].WaitingSlot].prev : waitingLast_) = w.prev;
    freeWaiting_.push_back(l.WaitingSlot);
    l.WaitingSlot = 0;
    --waitingCount_;
  }

  TPhaseTable& links_;
  TList lists_[HTMLTagCount];
  THTMLParsedTag* waitingFirst_ = nullptr;
  THTMLParsedTag* waitingLast_ = nullptr;
  size_t waitingCount_ = 0;
  // The waiting list's neighbours by slot, and the slots free for reuse (room reserved for all).
  std::vector<TWaitingLinks> waiting_;
  std::vector<uint32_t> freeWaiting_;
};

}  // namespace html::detail
