// Per-tag bookkeeping of the parse phases after the tokenizer.
//
// Every parsed tag carries one TPhaseLinks. The matching and tree-building phases keep their
// open-tag stacks and per-type begin lists intrusively through it, so that "does the stack
// hold this tag", "take it out of its begin list" and "was it handled in this run" take
// constant time. Only the phase code in html/ reads or writes it; the tag itself never does.
#pragma once

#include <cstdint>

namespace html {

class THTMLParsedTag;

namespace detail {

inline constexpr uint8_t kNoBeginList = 0xFF;

struct TPhaseLinks {
  // How often each of the two open-tag stacks holds the tag.
  uint32_t MatchStackCount = 0;
  uint32_t BuildStackCount = 0;
  // The begin list (by tag number) the tag is in, or kNoBeginList, with its neighbours there.
  uint8_t BeginList = kNoBeginList;
  THTMLParsedTag* PrevBegin = nullptr;
  THTMLParsedTag* NextBegin = nullptr;
  // Membership of the list of required tags still waiting for their end tag.
  bool Waiting = false;
  THTMLParsedTag* PrevWaiting = nullptr;
  THTMLParsedTag* NextWaiting = nullptr;
  // The running number under which the matching pass handled the tag (0: never).
  uint64_t Seq = 0;
  // Memo of one descendant test: the test's number and its answer.
  uint64_t Stamp = 0;
  bool StampAnswer = false;
};

}  // namespace detail
}  // namespace html
