/*
 * Keeps the open-tag stacks and the per-type begin lists of the phases after the tokenizer. A
 * stack keeps its tags in a vector and counts its entries for a tag in that tag's PhaseLinks,
 * through counter_, so membership is known without a search. The begin lists, and the waiting list
 * across them, are linked through the tags themselves, so a tag is in at most one begin list, and
 * waits only while it is in one.
 */
#include "html/PhaseLists.h"

namespace html::detail {

// --- TTagStack ------------------------------------------------------------------------------

void TTagStack::Push(THTMLParsedTag* tag) {
  items_.push_back(tag);
  ++(tag->PhaseLinks.*counter_);
}

void TTagStack::Remove(THTMLParsedTag* tag) {
  if (!Holds(tag)) return;
  uint32_t& count = tag->PhaseLinks.*counter_;
  if (count == 1) {
    // The only occurrence; open tags are nearly always taken out near the top.
    for (size_t i = items_.size(); i-- > 0;)
      if (items_[i] == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        break;
      }
  } else {
    // With several occurrences the one nearest the bottom goes: removing A from A B A leaves B A,
    // with A's count going from 2 to 1.
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        break;
      }
  }
  --count;
}

void TTagStack::RemoveAll(THTMLParsedTag* tag) {
  while (Holds(tag)) Remove(tag);
}

void TTagStack::ReplaceTop(THTMLParsedTag* tag) {
  if (items_.empty()) {
    Push(tag);
    return;
  }
  // The old top gives up its count before the slot is overwritten; replacing a tag by itself
  // leaves its count unchanged.
  --(items_.back()->PhaseLinks.*counter_);
  items_.back() = tag;
  ++(tag->PhaseLinks.*counter_);
}

void TTagStack::Clear() {
  for (THTMLParsedTag* t : items_) --(t->PhaseLinks.*counter_);
  items_.clear();
}

// --- TBeginLists ----------------------------------------------------------------------------

void TBeginLists::Add(THTMLTagType type, THTMLParsedTag* tag, bool trackWaiting) {
  if (type >= HTMLTagCount) return;
  TPhaseLinks& l = tag->PhaseLinks;
  // Must come before list.last is read: re-adding the tag that is last would otherwise link it to
  // itself. It also ends any earlier waiting.
  if (l.BeginList != kNoBeginList) Unlink(tag);
  TList& list = lists_[type];
  l.BeginList = type;
  l.PrevBegin = list.last;
  l.NextBegin = nullptr;
  (list.last ? list.last->PhaseLinks.NextBegin : list.first) = tag;
  list.last = tag;
  if (trackWaiting && tag->EndTagRequired) {
    l.Waiting = true;
    l.PrevWaiting = waitingLast_;
    l.NextWaiting = nullptr;
    (waitingLast_ ? waitingLast_->PhaseLinks.NextWaiting : waitingFirst_) = tag;
    waitingLast_ = tag;
  }
}

void TBeginLists::Remove(THTMLTagType type, THTMLParsedTag* tag) {
  if (tag && tag->PhaseLinks.BeginList == type) Unlink(tag);
}

void TBeginLists::Forget(THTMLParsedTag* tag) {
  if (tag->PhaseLinks.BeginList != kNoBeginList) Unlink(tag);
}

void TBeginLists::Unlink(THTMLParsedTag* tag) {
  TPhaseLinks& l = tag->PhaseLinks;
  TList& list = lists_[l.BeginList];
  (l.PrevBegin ? l.PrevBegin->PhaseLinks.NextBegin : list.first) = l.NextBegin;
  (l.NextBegin ? l.NextBegin->PhaseLinks.PrevBegin : list.last) = l.PrevBegin;
  l.PrevBegin = l.NextBegin = nullptr;
  l.BeginList = kNoBeginList;
  if (l.Waiting) {
    (l.PrevWaiting ? l.PrevWaiting->PhaseLinks.NextWaiting : waitingFirst_) = l.NextWaiting;
    (l.NextWaiting ? l.NextWaiting->PhaseLinks.PrevWaiting : waitingLast_) = l.PrevWaiting;
    l.PrevWaiting = l.NextWaiting = nullptr;
    l.Waiting = false;
  }
}

void TBeginLists::Clear() {
  for (TList& list : lists_) {
    for (THTMLParsedTag* t = list.first; t;) {
      TPhaseLinks& l = t->PhaseLinks;
      THTMLParsedTag* next = l.NextBegin;
      // Only list membership is reset; the stack counts must survive because the stacks may still
      // hold the tag.
      l = TPhaseLinks{l.MatchStackCount, l.BuildStackCount, kNoBeginList, nullptr, nullptr,
                      false, nullptr, nullptr, l.Seq, l.Stamp, l.StampAnswer};
      t = next;
    }
    list.first = list.last = nullptr;
  }
  // No waiting tag keeps stale links, since each was in a begin list and was reset above.
  waitingFirst_ = waitingLast_ = nullptr;
}

}  // namespace html::detail
