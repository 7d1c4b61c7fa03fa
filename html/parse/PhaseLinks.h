// Per-tag bookkeeping of the parse phases after the tokenizer.
//
// The parser keeps one TPhaseLinks per parsed tag in a table of its own (TPhaseTable in
// PhaseLists.h); the tag's PhaseLinks points at its entry. The matching and tree-building phases keep their
// open-tag stacks and per-type begin lists intrusively through it, so that "does the stack
// hold this tag", "take it out of its begin list" and "was it handled in this run" take
// constant time. Only the phase code in html/ reads or writes it; the tag itself never does,
// and the table is freed when the last phase has ended, before the elements are made.
#pragma once

#include <cstdint>

namespace html {

class THTMLParsedTag;

namespace detail {

inline constexpr uint8_t kNoBeginList = 0xFF;

struct TPhaseLinks {
  // Neighbours in the begin list the tag is in (BeginList below).
  THTMLParsedTag* PrevBegin = nullptr;
  THTMLParsedTag* NextBegin = nullptr;
  // The running number under which the matching pass handled the tag (0: never). The
  // numbers start again from 0 (TPhaseTable::ResetNumbers) before they could pass 2^32.
  uint32_t Seq = 0;
  // Memo of one descendant test: the test's number (its answer is StampAnswer).
  uint32_t Stamp = 0;
  // How often each of the two open-tag stacks holds the tag.
  uint32_t MatchStackCount = 0;
  uint32_t BuildStackCount = 0;
  // Membership of the list of required tags still waiting for their end tag: the slot of the
  // begin lists that holds the tag's neighbours there (0: not in the list). Few tags are in
  // it at a time, so the neighbours are kept apart from the entry.
  uint32_t WaitingSlot = 0;
  // The begin list (by tag number) the tag is in, or kNoBeginList.
  uint8_t BeginList = kNoBeginList;
  bool StampAnswer = false;
};

}  // namespace detail
}  // namespace html
