#include "html/parse/PhaseLists.h"

namespace html::detail {

// --- TTagStack ------------------------------------------------------------------------------

void TTagStack::RemoveFound(THTMLParsedTag* tag) {
  uint32_t& count = links_[tag].*counter_;
  if (count == 1) {
    // The only occurrence; open tags are nearly always taken out near the top.
    for (size_t i = items_.size(); i-- > 0;)
      if (items_[i] == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        break;
      }
  } else {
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
  --(links_[items_.back()].*counter_);
  items_.back() = tag;
  ++(links_[tag].*counter_);
}

void TTagStack::Clear() {
  for (THTMLParsedTag* t : items_) --(links_[t].*counter_);
  items_.clear();
}

// --- TBeginLists ----------------------------------------------------------------------------

void TBeginLists::AddWaiting(THTMLParsedTag* tag, TPhaseLinks& l) {
  l.Waiting = true;
  l.PrevWaiting = waitingLast_;
  l.NextWaiting = nullptr;
  (waitingLast_ ? links_[waitingLast_].NextWaiting : waitingFirst_) = tag;
  waitingLast_ = tag;
}

void TBeginLists::Forget(THTMLParsedTag* tag) {
  if (links_[tag].BeginList != kNoBeginList) Unlink(tag);
}

void TBeginLists::UnlinkWaiting(TPhaseLinks& l) {
  (l.PrevWaiting ? links_[l.PrevWaiting].NextWaiting : waitingFirst_) = l.NextWaiting;
  (l.NextWaiting ? links_[l.NextWaiting].PrevWaiting : waitingLast_) = l.PrevWaiting;
  l.PrevWaiting = l.NextWaiting = nullptr;
  l.Waiting = false;
}

void TBeginLists::Clear() {
  for (TList& list : lists_) {
    for (THTMLParsedTag* t = list.first; t;) {
      TPhaseLinks& l = links_[t];
      THTMLParsedTag* next = l.NextBegin;
      l.PrevBegin = l.NextBegin = l.PrevWaiting = l.NextWaiting = nullptr;
      l.BeginList = kNoBeginList;
      l.Waiting = false;
      t = next;
    }
    list.first = list.last = nullptr;
  }
  waitingFirst_ = waitingLast_ = nullptr;
}

}  // namespace html::detail
