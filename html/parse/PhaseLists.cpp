/*
 * Holds the less frequent paths of the open-tag stacks and begin lists, whose common cases are
 * inline in the header. Membership lives in the tags' table entries, so each change updates
 * container and entries together, and a filled container must be emptied before the table closes.
 */
#include "html/parse/PhaseLists.h"

namespace html::detail {

// --- TTagStack ------------------------------------------------------------------------------

template <uint32_t TPhaseLinks::*Counter>
void TTagStack<Counter>::RemoveFound(THTMLParsedTag* tag) {
  uint32_t& count = links_[tag].*Counter;
  if (count == 1) {
    // The only occurrence; open tags are nearly always taken out near the top.
    for (size_t i = items_.size(); i-- > 0;)
      if (items_[i] == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        break;
      }
  } else {
    // With A, B, A the front A goes, leaving B, A and a count of 1.
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        break;
      }
  }
  --count;
}

template <uint32_t TPhaseLinks::*Counter>
void TTagStack<Counter>::RemoveAll(THTMLParsedTag* tag) {
  while (Holds(tag)) Remove(tag);
}

template <uint32_t TPhaseLinks::*Counter>
void TTagStack<Counter>::ReplaceTop(THTMLParsedTag* tag) {
  if (items_.empty()) {
    Push(tag);
    return;
  }
  --(links_[items_.back()].*Counter);
  items_.back() = tag;
  ++(links_[tag].*Counter);
}

template <uint32_t TPhaseLinks::*Counter>
void TTagStack<Counter>::Clear() {
  // Otherwise Holds would still answer true for these tags.
  for (THTMLParsedTag* t : items_) --(links_[t].*Counter);
  items_.clear();
}

// The member bodies are visible only here, so a stack on another counter needs its own
// instantiation.
template class TTagStack<&TPhaseLinks::MatchStackCount>;
template class TTagStack<&TPhaseLinks::BuildStackCount>;

// --- TBeginLists ----------------------------------------------------------------------------

void TBeginLists::Forget(THTMLParsedTag* tag) {
  if (links_[tag].BeginList != kNoBeginList) Unlink(tag);
}

void TBeginLists::Clear() {
  for (TList& list : lists_) {
    for (THTMLParsedTag* t = list.first; t;) {
      TPhaseLinks& l = links_[t];
      THTMLParsedTag* next = l.NextBegin;
      l.PrevBegin = l.NextBegin = nullptr;
      l.BeginList = kNoBeginList;
      // Waiting tags are also in a begin list, so this walk reaches them all; UnlinkWaiting is not
      // needed, as the slots are freed below.
      l.WaitingSlot = 0;
      t = next;
    }
    list.first = list.last = nullptr;
  }
  waitingFirst_ = waitingLast_ = nullptr;
  waitingCount_ = 0;
  std::vector<TWaitingLinks>().swap(waiting_);
  std::vector<uint32_t>().swap(freeWaiting_);
}

}  // namespace html::detail
