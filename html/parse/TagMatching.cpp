// The tag property calculation and the tag matching phase of THTMLParser, with the hook
// through which the phases forget destroyed tags.
//
// Every repair that restarts the tree building runs the matching pass again, and most of such
// a run repeats the run before it. A run after a restart therefore keeps checkpoints of its
// state (the open-tag stack and the required tags waiting for their end tag) at tags picked
// by address, and the tags note every change to what the pass reads of them (NoteMatchInput).
// When a later run meets a checkpoint in the recorded state, with no tag from there on
// changed since and nothing there that the run before could have met otherwise (the hazards),
// the rest of the run would go exactly as before but for the begin lists of tags whose end is
// optional, which may hold other tags: it finishes on those tags alone and stops. A state that
// is the recorded one with a block of open tags added or taken out (a parent added early by a
// repair that stays open to the end, or is closed again) differs from the run before only in
// the parents of the tags met while nothing stands above the block: where that can be shown,
// the run gives those tags their parents, brings the later checkpoints to its own state and
// finishes the same way.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {

constexpr std::string_view kNoBeginTag =
    "there is no sutiable begin tag for this type of closing tag ";

// What the main pass of the matching phase asks of a type, one byte per type number.
enum : uint8_t {
  kLineBreak = 1,
  kEndRequired = 2,
  kStructure = 4,
  // A tag of the type may stand inside another one of the same type.
  kNestsInItself = 8,
};
const std::array<uint8_t, 256> kMatchFlags = [] {
  std::array<uint8_t, 256> flags{};
  for (unsigned t = 0; t < 256; ++t) {
    if (LineBreakTags.Contains(t)) flags[t] |= kLineBreak;
    if (EndTagRequiredTags.Contains(t)) flags[t] |= kEndRequired;
    if (StructureTags.Contains(t)) flags[t] |= kStructure;
    if (t < HTMLTagCount && AllowedParents[t].Contains(t)) flags[t] |= kNestsInItself;
  }
  return flags;
}();

// TagType := type, telling the matching phase when that changes the tag.
void SetTypeNoted(THTMLParsedTag* tag, THTMLTagType type) {
  if (tag->TagType == type) return;
  tag->TagType = type;
  NoteMatchInput(tag);
}

static_assert(!EndTagRequiredTags.Contains(ttComment),
              "a comment inside a script is matched on its begin list alone");

// Checkpoints of the matching pass are kept at about one tag in 64, picked by address so that
// a tag keeps its checkpoint when tags are added or moved in front of it.
bool IsCheckpointTag(const THTMLParsedTag* tag) {
  return ((uint64_t(reinterpret_cast<uintptr_t>(tag)) * 0x9E3779B97F4A7C15ull) >> 58) == 0;
}
// A checkpoint whose state is larger than this is not kept: it would cost more to keep and
// compare than the part of a pass it can spare on pages of that shape.
constexpr size_t kMaxCheckpointState = 256;

void CommentOut(THTMLParsedTag* tag, std::string_view before, std::string_view after) {
  std::string text;
  text.reserve(before.size() + tag->GetTagText().size() + after.size());
  text.append(before).append(tag->GetTagText()).append(after);
  tag->SetText(text);
}

}  // namespace

void THTMLParser::CalcTagProperties() {
  if (propertiesCut_) {
    // The tokenizer has filled the begin lists and kept the end tags in document order.
    propertiesCut_ = false;
    for (size_t n = endsCut_.size(); n-- > 0;) EndTags[endsCut_[n].first].Add(endsCut_[n].second);
    std::vector<std::pair<THTMLTagType, THTMLParsedTag*>>().swap(endsCut_);
    return;
  }
  // One pass: the begin tags go to their lists in document order, the end tags are gathered
  // and go to theirs last first (nothing changes a tag in between).
  for (auto& list : BeginTags) list.Clear();
  for (auto& list : EndTags) list.Clear();
  std::vector<THTMLParsedTag*> ends;
  for (int32_t k = 0; k < Tags.Count(); ++k) {
    if (k + detail::kPrefetchAhead < Tags.Count())
      detail::PrefetchTagType(Tags.GetItem(k + detail::kPrefetchAhead));
    THTMLParsedTag* t = Tags.GetItem(k);
    if (t->IsBegin == t->IsEnd || !t->IsTag()) continue;
    if (t->IsBegin)
      BeginTags[t->EffectiveTagType()].Add(t);
    else
      ends.push_back(t);
  }
  for (size_t n = ends.size(); n-- > 0;) EndTags[ends[n]->EffectiveTagType()].Add(ends[n]);
}

// Whether tag lies in the subtree of ancestor. Both were handled in this run, and a tag
// handled in this run hangs under a tag handled before it, so the walk up stops at the first
// tag handled no later than ancestor; answers are remembered along the way for this test.
bool THTMLParser::IsHandledDescendant(THTMLParsedTag* tag, THTMLParsedTag* ancestor) {
  ancestorPath_.clear();
  bool answer = false;
  const uint64_t limit = phaseLinks_[ancestor].Seq;
  for (THTMLParsedTag* a = tag->GetParent(); a; a = a->GetParent()) {
    if (a == ancestor) {
      answer = true;
      break;
    }
    const detail::TPhaseLinks& l = phaseLinks_[a];
    if (l.Seq <= limit) break;
    if (l.Stamp == descendantTest_) {
      answer = l.StampAnswer;
      break;
    }
    ancestorPath_.push_back(a);
  }
  for (THTMLParsedTag* a : ancestorPath_) {
    detail::TPhaseLinks& l = phaseLinks_[a];
    l.Stamp = uint32_t(descendantTest_);
    l.StampAnswer = answer;
  }
  return answer;
}

// Every descendant of begin whose end tag is required but missing leaves its begin list, so
// that no later end tag pairs with it. Only tags added to a begin list in this run are in
// one, and every descendant of begin was handled after it; so the tags that can be affected
// are the waiting required tags added after begin, which the waiting list holds in adding
// order. Walking it from its end gives the same lists as walking the subtree.
void THTMLParser::ForgetWaitingAfter(THTMLParsedTag* begin, THTMLParsedTag* d) {
  const uint64_t seq = phaseLinks_[begin].Seq;
  ++descendantTest_;
  while (d && phaseLinks_[d].Seq > seq) {
    THTMLParsedTag* prev = openBegins_.PrevWaiting(d);
    if (d->EndTagRequired && !d->HasEndTag() && IsHandledDescendant(d, begin))
      openBegins_.Remove(d->EffectiveTagType(), d);
    d = prev;
  }
}

// Whether a script tag lies before the first html begin tag or behind the last html end tag.
// Turning such a script into a comment changes the effective type of its children, which the
// one-pass form of the prescans cannot see in advance.
bool THTMLParser::ScriptOutsideBounds(int32_t first, int32_t last) const {
  for (int32_t k = 0; k < first; ++k)
    if (Tags.GetItem(k)->TagType == ttScript) return true;
  if (last >= 0)
    for (int32_t k = last + 1; k < Tags.Count(); ++k)
      if (Tags.GetItem(k)->TagType == ttScript) return true;
  return false;
}

void THTMLParser::ApplyBounds(int32_t first, int32_t& last) {
  if (first == -1 && last == -1) {
    (new THTMLParsedTag(this, "<html>", 0, 0))->MoveTo(0);
    auto* end = new THTMLParsedTag(this, "</html>", 0, 0);
    end->MoveTo(Tags.Count() - 1);
  }
  if (first > 0)
    for (int32_t k = 0; k < first; ++k) {
      THTMLParsedTag* t = Tags.GetItem(k);
      if (t->TagType != ttDocType) SetTypeNoted(t, ttComment);
    }
  if (first == -1 && last > 0) {
    InsertTagText(0, "<html>");
    (new THTMLParsedTag(this, "<html>", 0, 0))->MoveTo(0);
    ++last;
  }
  if (last > 0)
    for (int32_t k = last + 1; k < Tags.Count(); ++k) SetTypeNoted(Tags.GetItem(k), ttComment);
}

// The prescans one after the other: every html end tag but the last becomes a comment, the
// bounds are applied, then the repeated structure begin tags and end tags are turned off.
void THTMLParser::MatchPrescansInOrder(int32_t first, int32_t last) {
  for (int32_t k = 0; k < last; ++k) {
    THTMLParsedTag* t = Tags.GetItem(k);
    if (t->EffectiveTagType() == ttHtml && t->IsEnd) CommentOut(t, "<!-- ", "-->");
  }
  ApplyBounds(first, last);
  for (int32_t k = 0; k < Tags.Count(); ++k) {
    THTMLParsedTag* t = Tags.GetItem(k);
    const THTMLTagType type = t->EffectiveTagType();
    if (!StructureTags.Contains(type) || !t->IsBegin) continue;
    if (!openBegins_.Empty(type))
      SetTypeNoted(t, ttComment);
    else
      openBegins_.Add(type, t, false);
  }
  openBegins_.Clear();
  for (int32_t k = Tags.Count(); k-- > 0;) {
    THTMLParsedTag* t = Tags.GetItem(k);
    const THTMLTagType type = t->EffectiveTagType();
    if (!StructureTags.Contains(type) || !t->IsEnd) continue;
    if (!openBegins_.Empty(type))
      CommentOut(t, "<!--", " -->");
    else
      openBegins_.Add(type, t, false);
  }
  openBegins_.Clear();
}

// The same prescans in one forward pass. With no script outside the bounds, none of their
// changes alters the effective type of another tag (they only turn html, structure and
// out-of-bounds tags that are no scripts into comments), so each tag can be settled when the
// pass reaches it. The pass collects the structure end tags; the last of each type stays.
void THTMLParser::MatchPrescansFused(int32_t first, int32_t last) {
  const int32_t htmlEndsBelow = last;
  if (first == -1) ApplyBounds(first, last);
  else if (last > 0)
    for (int32_t k = last + 1; k < Tags.Count(); ++k) SetTypeNoted(Tags.GetItem(k), ttComment);
  // ApplyBounds shifts the list by one when it inserts the html begin tag.
  const int32_t shift = last - htmlEndsBelow;
  std::array<bool, 256> seen{};
  structureEnds_.clear();
  auto settle = [&](THTMLParsedTag* t, int32_t k) {
    if (k < htmlEndsBelow + shift && t->IsEnd && t->EffectiveTagType() == ttHtml)
      CommentOut(t, "<!-- ", "-->");
    if (k < first && t->TagType != ttDocType) SetTypeNoted(t, ttComment);
    const THTMLTagType type = t->EffectiveTagType();
    if (!StructureTags.Contains(type)) return;
    if (t->IsBegin) {
      if (seen[type])
        SetTypeNoted(t, ttComment);
      else
        seen[type] = true;
    }
    // A begin tag just turned into a comment is no structure end tag any more.
    if (t->IsEnd && StructureTags.Contains(t->EffectiveTagType())) structureEnds_.push_back(t);
  };
  const int32_t count = Tags.Count();
  // Every tag in front of the first html begin tag is settled.
  const int32_t front = first < 0 ? 0 : first < count ? first : count;
  for (int32_t k = 0; k < front; ++k) settle(Tags.GetItem(k), k);
  // Behind it only a tag whose type field is a structure type can be a structure type once
  // effective, and every such tag is listed: those are settled in document order, the rest
  // are left alone, parent unread. A list that holds a good part of the tags is no shortcut.
  structureOrder_.clear();
  bool listed = structureTags_.size() <= size_t(count) / 16 + 16;
  if (listed) {
    size_t kept = 0;
    for (THTMLParsedTag* t : structureTags_) {
      if (!StructureTags.Contains(t->TagType)) {
        // Only a new text makes a tag a structure tag again, and that lists it again.
        t->structureListed_ = false;
        continue;
      }
      structureTags_[kept++] = t;
      const int32_t k = t->GetIndex();
      if (k >= front) structureOrder_.emplace_back(k, t);
    }
    structureTags_.resize(kept);
    std::sort(structureOrder_.begin(), structureOrder_.end());
    for (const auto& [k, t] : structureOrder_) settle(t, k);
  } else {
    for (int32_t k = front; k < count; ++k) {
      if (k + detail::kPrefetchAhead < count)
        detail::PrefetchTagType(Tags.GetItem(k + detail::kPrefetchAhead));
      THTMLParsedTag* t = Tags.GetItem(k);
      if (StructureTags.Contains(t->TagType)) settle(t, k);
    }
  }
  seen.fill(false);
  for (size_t n = structureEnds_.size(); n-- > 0;) {
    THTMLParsedTag* t = structureEnds_[n];
    const THTMLTagType type = t->EffectiveTagType();
    if (seen[type])
      CommentOut(t, "<!--", " -->");
    else
      seen[type] = true;
  }
  structureEnds_.clear();
}

void THTMLParser::MatchPass(bool mayShorten) {
  ++matchRuns_;
  matchTracking_ = true;
  // The property lists are not read after this point; emptying both keeps them from naming
  // tags that a repair destroys later, and their memory goes before the bookkeeping is made.
  for (auto& list : BeginTags) list.Clear();
  for (auto& list : EndTags) list.Clear();
  OpenPhaseLinks();
  matchStack_.Clear();
  matchParent_ = nullptr;
  openBegins_.Clear();
  // A run numbers at most every tag and one row per tag, and makes at most as many descendant
  // tests; the 32-bit numbers of the bookkeeping start again from 0 before they could wrap,
  // which leaves every earlier tag numbered below this run as before.
  const uint64_t runBound = 2 * uint64_t(Tags.Count()) + 2;
  if (matchSeq_ + runBound > UINT32_MAX || descendantTest_ + runBound > UINT32_MAX) {
    phaseLinks_.ResetNumbers();
    matchSeq_ = 0;
    descendantTest_ = 0;
  }
  matchRunStart_ = matchSeq_ + 1;

  // The outer bounds: one html begin tag in front, one html end tag behind.
  int32_t first = -1;
  for (int32_t k = 0; k < Tags.Count(); ++k) {
    const THTMLParsedTag* t = Tags.GetItem(k);
    if (t->EffectiveTagType() == ttHtml && t->IsBegin) {
      first = k;
      break;
    }
  }
  int32_t last = -1;
  for (int32_t k = Tags.Count(); k-- > 0;) {
    const THTMLParsedTag* t = Tags.GetItem(k);
    if (t->EffectiveTagType() == ttHtml && t->IsEnd) {
      last = k;
      break;
    }
  }
  if (ScriptOutsideBounds(first, last))
    MatchPrescansInOrder(first, last);
  else
    MatchPrescansFused(first, last);

  // The main pass: provisional parents and pairs. A tag's effective type is taken once, right
  // after it got its parent, since nothing in its turn changes that parent again. An end tag
  // that closes nothing is dropped where it stands and leaves Tags at the end of the pass, so
  // that n of them cost one sweep of the list rather than n erases.
  matchParent_ = nullptr;
  std::vector<THTMLParsedTag*> strayEnds;
  struct TSweep {
    THTMLParser& parser;
    std::vector<THTMLParsedTag*>& dropped;
    ~TSweep() { THTMLParsedTag::DeleteDropped(parser, dropped); }
  } sweep{*this, strayEnds};
  // The running number is counted in a local and stored back however the pass ends.
  uint64_t seq = matchSeq_;
  struct TStoreBack {
    uint64_t& to;
    const uint64_t& from;
    ~TStoreBack() { to = from; }
  } storeBack{matchSeq_, seq};
  // From the second run on, the pass keeps checkpoints of its state. A run after a restart
  // that reaches a checkpoint in the same state as the last run that passed it, with no tag
  // behind it changed since, would go on exactly as that run did, except where an end tag of
  // a kind that waits in no open-tag stack meets another begin tag than before: it finishes
  // on those tags alone.
  const bool keepsCheckpoints = matchRuns_ >= 2;
  bool shortened = false;
  bool delta = false;
  int32_t hazardAt = -1;
  deltaBlockedTo_ = -1;
  matchPassRunning_ = true;
  struct TPassEnd {
    bool& running;
    ~TPassEnd() { running = false; }
  } passEnd{matchPassRunning_};
  int32_t k = 0;
  while (k < Tags.Count()) {
    if (k + detail::kPrefetchAhead < Tags.Count())
      detail::PrefetchTagMatch(Tags.GetItem(k + detail::kPrefetchAhead));
    THTMLParsedTag* tag = Tags.GetItem(k);
    if (keepsCheckpoints && IsCheckpointTag(tag)) {
      if (mayShorten && unvisitedChanges_ == 0 && !listChangedAhead_ && k > hazardAt) {
        const auto found = matchCheckpoints_.find(tag);
        const bool equal = found != matchCheckpoints_.end() && MatchStateEquals(found->second);
        if (equal || (found != matchCheckpoints_.end() && k > deltaBlockedTo_ &&
                      FindMatchDelta(found->second))) {
          // Nothing from the checkpoint on has changed since a search that found no hazard
          // there; the search starts again behind any tag handled in full since.
          bool clear = hazardFreeFrom_ && (hazardFreeFrom_ == tag || VisitedInThisPass(hazardFreeFrom_));
          if (!clear) {
            hazardAt = FindShortcutHazard(k);
            clear = hazardAt < 0;
            // Later checkpoints of this pass lie behind it, the tags there unchanged.
            if (clear) hazardFreeFrom_ = tag;
          }
          if (clear && (equal || PlanMatchDelta(k))) {
            hazardFreeFrom_ = tag;
            if (!equal) ApplyMatchDelta(tag);
            FinishPassOnOpenLists(k, strayEnds);
            shortened = true;
            delta = !equal;
            break;
          }
        }
      }
      RecordMatchCheckpoint(tag);
    }
    phaseLinks_[tag].Seq = uint32_t(++seq);
    if (tag->matchChanged_) {
      tag->matchChanged_ = false;
      --unvisitedChanges_;
    }
    tag->SetParent(matchParent_);
    const bool underScript = matchParent_ && matchParent_->TagType == ttScript;
    THTMLTagType type = underScript && tag->TagType != ttScript ? THTMLTagType(ttComment)
                                                                : tag->TagType;
    int32_t next = k + 1;
    // Not a tag, or a line break: nothing to match.
    uint8_t flags = kMatchFlags[type];
    if ((flags & kLineBreak) || !(tag->startsWithLT_ || type == ttText)) {
      k = next;
      continue;
    }
    if ((type == ttTd || type == ttTh) && tag->IsBegin && !tag->IsValidPosition() &&
        matchParent_ && matchParent_->EffectiveTagType() == ttTable) {
      // A cell directly in a table gets a row in front of it; the cell comes next turn.
      auto* row = new THTMLParsedTag(this, "<tr title=\"created by parser\">", tag->Line,
                                     tag->Column);
      row->MoveTo(k);
      phaseLinks_[row].Seq = uint32_t(++seq);
      if (row->matchChanged_) {
        row->matchChanged_ = false;
        --unvisitedChanges_;
      }
      row->SetParent(matchParent_);
      MatchPush(row);
      tag = row;
      type = tag->EffectiveTagType();
      flags = kMatchFlags[type];
    }
    if (!(tag->IsBegin && tag->IsEnd)) {
      if (tag->IsBegin) {
        if ((flags & kEndRequired) && next < Tags.Count()) {
          const THTMLParsedTag* after = Tags.GetItem(next);
          if (after->EffectiveTagType() == type && after->IsBegin && !(flags & kNestsInItself)) {
            CommentOut(tag, "<!-- ", " -->");
            tag->TagType = ttComment;
            k = next;
            continue;
          }
        }
        openBegins_.Add(type, tag, true);
      } else if (tag->IsEnd) {
        endTypes_[type] = true;
        if (!PairWithOpenBegin(tag, type) && !(flags & kStructure)) {
          // Dropped now, taken out of Tags with the pass's other stray end tags in one sweep.
          DropStrayEndTag(tag, strayEnds);
          k = next;
          continue;
        }
      }
    }
    if (tag->EndTagRequired) {
      if (tag->IsBegin) {
        // MatchPush with the flags of the type at hand.
        if (!(flags & kNestsInItself) && matchParent_ &&
            matchParent_->EffectiveTagType() == type)
          matchStack_.Remove(matchParent_);
        if (!matchStack_.Holds(tag)) matchStack_.Push(tag);
        matchParent_ = tag;
      }
      if (tag->IsEnd && tag->GetBeginTag()) {
        THTMLParsedTag* begin = tag->GetBeginTag();
        MatchPop(begin);
        ForgetWaitingDescendants(begin);
      }
    }
    k = next;
  }
  matchPassRunning_ = false;
  if (shortened) {
    if (checks_) {
      ++checks_->ShortenedMatchRuns;
      if (delta) ++checks_->DeltaMatchRuns;
    }
  } else {
    // Every tag left has been handled in full and every checkpoint passed is this run's.
    listChangedAhead_ = false;
    hazardFreeFrom_ = nullptr;
    DropOpenListTags();
  }
  // Dropped tags change which tag follows which.
  if (!strayEnds.empty()) {
    hazardFreeFrom_ = nullptr;
    DropOpenListTags();
  }
  THTMLParsedTag::DeleteDropped(*this, strayEnds);
  matchStack_.Clear();
  matchParent_ = nullptr;
}

void NoteMatchInput(THTMLParsedTag* tag) noexcept {
  if (tag && tag->parser_ && tag->parser_->matchTracking_) tag->parser_->NoteMatchInput(tag);
}

void THTMLParser::NoteMatchInput(THTMLParsedTag* tag) noexcept {
  // What the pass changes while it finishes on the open lists, or of a tag it has handled,
  // is its own doing.
  if (tag->matchChanged_ || matchOnOpenLists_ || VisitedInThisPass(tag)) return;
  tag->matchChanged_ = true;
  ++unvisitedChanges_;
}

void THTMLParser::RecordMatchCheckpoint(THTMLParsedTag* at) {
  const size_t size = size_t(matchStack_.Count()) + openBegins_.WaitingCount();
  if (size > kMaxCheckpointState) {
    matchCheckpoints_.erase(at);
    return;
  }
  TMatchCheckpoint& checkpoint = matchCheckpoints_[at];
  at->inMatchCheckpoint_ = true;
  checkpoint.Parent = matchParent_;
  if (matchParent_) matchParent_->inMatchCheckpoint_ = true;
  checkpoint.Stack.clear();
  for (THTMLParsedTag* t : matchStack_.Items()) {
    t->inMatchCheckpoint_ = true;
    checkpoint.Stack.push_back({t, t->TagType, 0});
  }
  checkpoint.Waiting.clear();
  openBegins_.ForEachWaiting([&](THTMLParsedTag* t, uint8_t list) {
    t->inMatchCheckpoint_ = true;
    checkpoint.Waiting.push_back({t, t->TagType, list});
  });
}

bool THTMLParser::MatchStateEquals(const TMatchCheckpoint& checkpoint) const {
  const std::vector<THTMLParsedTag*>& stack = matchStack_.Items();
  if (checkpoint.Parent != matchParent_ || checkpoint.Stack.size() != stack.size()) return false;
  for (size_t n = 0; n < stack.size(); ++n) {
    const THTMLParsedTag* t = stack[n];
    if (checkpoint.Stack[n] != TMatchCheckpoint::TEntry{stack[n], t->TagType, 0}) return false;
    // An open tag met as another type (inside a script) would give the tags under it other
    // types than their parent chains were found for.
    if (t->EffectiveTagType() != t->TagType) return false;
  }
  return WaitingEquals(checkpoint);
}

bool THTMLParser::WaitingEquals(const TMatchCheckpoint& checkpoint) const {
  if (checkpoint.Waiting.size() != openBegins_.WaitingCount()) return false;
  size_t n = 0;
  bool same = true;
  openBegins_.ForEachWaiting([&](THTMLParsedTag* t, uint8_t list) {
    if (same && checkpoint.Waiting[n] != TMatchCheckpoint::TEntry{t, t->TagType, list}) same = false;
    ++n;
  });
  return same;
}

bool THTMLParser::PairWithOpenBegin(THTMLParsedTag* end, THTMLTagType type) {
  THTMLParsedTag* begin = openBegins_.Last(type);
  if (!begin) return false;
  begin->SetEndTag(end);
  openBegins_.Remove(type, begin);
  return true;
}

// The state differs from the record by one block of open tags at one depth of the stack: the
// tags below the block and above it are the recorded ones, the current parent and the waiting
// tags are the same. The block waits in no begin list and no end tag still to come names a
// tag of it, so no end tag can close it; its tags hang each under the one before, the first
// through tags that stay closed from here on under the top tag below the block, and the tag
// above the block hangs under the block's top (taken out: under the top tag below), so that
// a walk up the parents from above the block reaches the tags below it with or without the
// block. The block and the tags around it are no scripts, under which tags would be met as
// other types.
bool THTMLParser::FindMatchDelta(const TMatchCheckpoint& checkpoint) {
  const std::vector<THTMLParsedTag*>& stack = matchStack_.Items();
  const size_t now = stack.size();
  const size_t then = checkpoint.Stack.size();
  if (now == then || checkpoint.Parent != matchParent_ || stack.empty() || stack.back() != matchParent_ ||
      !WaitingEquals(checkpoint))
    return false;
  deltaAdded_ = now > then;
  const size_t size = deltaAdded_ ? now - then : then - now;
  auto common = [&](size_t at, size_t recorded) {
    const THTMLParsedTag* t = stack[at];
    return checkpoint.Stack[recorded] == TMatchCheckpoint::TEntry{stack[at], t->TagType, 0} &&
           t->EffectiveTagType() == t->TagType && t->TagType != ttScript;
  };
  const size_t shorter = deltaAdded_ ? then : now;
  size_t at = 0;
  while (at < shorter && common(at, at)) ++at;
  for (size_t m = at; m < shorter; ++m)
    if (!(deltaAdded_ ? common(m + size, m) : common(m, m + size))) return false;
  deltaLower_.assign(stack.begin(), stack.begin() + std::ptrdiff_t(at));
  deltaBlock_.clear();
  for (size_t m = at; m < at + size; ++m) {
    THTMLParsedTag* t = deltaAdded_ ? stack[m] : checkpoint.Stack[m].Tag;
    if (t->TagType != (deltaAdded_ ? t->TagType : checkpoint.Stack[m].Type) ||
        t->EffectiveTagType() != t->TagType || t->TagType == ttScript || !t->EndTagRequired ||
        phaseLinks_[t].BeginList != detail::kNoBeginList ||
        (t->GetEndTag() && t->GetEndTag() != t && !VisitedInThisPass(t->GetEndTag())))
      return false;
    deltaBlock_.push_back(t);
  }
  // The parents around the block: through it, from it down to the top lower tag, above it.
  THTMLParsedTag* below = deltaLower_.empty() ? nullptr : deltaLower_.back();
  for (size_t m = 1; m < deltaBlock_.size(); ++m)
    if (deltaBlock_[m]->GetParent() != deltaBlock_[m - 1]) return false;
  // The tags between the block and the top lower tag were met after that tag in this pass,
  // and none of them is closed from here on, so a walk up the parents goes through them to
  // that tag as it would go from above the block straight to it.
  const uint64_t belowSeq = below ? phaseLinks_[below].Seq : 0;
  THTMLParsedTag* a = deltaBlock_.front()->GetParent();
  for (int steps = 0; a != below; a = a->GetParent(), ++steps) {
    if (!a || steps == 64 || !VisitedInThisPass(a) || phaseLinks_[a].Seq <= belowSeq ||
        (a->GetEndTag() && a->GetEndTag() != a && !VisitedInThisPass(a->GetEndTag())))
      return false;
  }
  // The tag above the block in the stack with the block, and above the tags below without.
  const size_t above = at + (deltaAdded_ ? size : 0);
  if (above < now && stack[above]->GetParent() != (deltaAdded_ ? deltaBlock_.back() : below)) return false;
  return true;
}

// The run before met the tags from `from` on with the block (taken out: without it), and the
// stack of this run is that run's with the block added (taken out) above the tags below it
// that are still open. The two runs part only while nothing stands above the block, where
// the current parent is the top of the block rather than the top open tag below it: the tags
// met there get the other parent. Those are the children from `from` on of the tags below
// the block (of the block's top, when it was taken out), since every tag got the current
// parent of its turn and no tag from there on has changed since. A lower open tag leaves the
// stack at its end tag in both runs alike. Where such a tag would be opened (and so become
// a parent itself, or close the tag under it) or would get a row in front of it, the runs
// may part further, and the pass goes on in full.
bool THTMLParser::PlanMatchDelta(int32_t from) {
  deltaSteps_.clear();
  auto fail = [&](int32_t at) {
    deltaBlockedTo_ = at;
    deltaSteps_.clear();
    return false;
  };
  // An open tag met there hangs under the other parent in this run, and a walk up from it
  // goes through the block (or past it) to the same lower tag only when the lower tags hang
  // each under the one below it.
  bool opens = false;
  auto collect = [&](THTMLParsedTag* parent) {
    for (THTMLParsedTag* c = parent->Children().First(); c; c = c->GetNextSibling())
      if (!VisitedInThisPass(c)) {
        const int32_t index = c->GetIndex();
        if (index < from) return false;
        if (c->TagType == ttTd || c->TagType == ttTh) {
          deltaBlockedTo_ = index;
          return false;
        }
        if (c->EndTagRequired && c->IsBegin) {
          if (!opens)
            for (size_t m = 1; m < deltaLower_.size(); ++m)
              if (deltaLower_[m]->GetParent() != deltaLower_[m - 1]) {
                deltaBlockedTo_ = index;
                return false;
              }
          opens = true;
        }
        deltaSteps_.push_back({index, c, nullptr, false});
      }
    return true;
  };
  // An open tag met under a parent of its own type closes that parent unless the type nests.
  auto closesParent = [](const TDeltaStep& step, const THTMLParsedTag* other) {
    const THTMLParsedTag* t = step.Tag;
    const THTMLTagType type = t->TagType;
    if (!(t->EndTagRequired && t->IsBegin) || (kMatchFlags[type] & kNestsInItself)) return false;
    return (t->GetParent() && t->GetParent()->TagType == type) || (other && other->TagType == type);
  };
  if (deltaAdded_) {
    for (THTMLParsedTag* t : deltaLower_)
      if (!collect(t)) return fail(std::max(deltaBlockedTo_, from));
    for (TDeltaStep& step : deltaSteps_) {
      step.Other = deltaBlock_.back();
      if (closesParent(step, step.Other)) return fail(step.Index);
    }
    // The run before met no tag from `from` on under a tag of the block, which it had not open.
    for (THTMLParsedTag* t : deltaBlock_)
      for (THTMLParsedTag* c = t->Children().First(); c; c = c->GetNextSibling())
        if (!VisitedInThisPass(c)) return fail(from);
    std::sort(deltaSteps_.begin(), deltaSteps_.end());
    return true;
  }
  // The run before had the block open above the lower tags to the end and met every tag
  // from `from` on above the block's top.
  for (THTMLParsedTag* t : deltaLower_)
    for (THTMLParsedTag* c = t->Children().First(); c; c = c->GetNextSibling())
      if (!VisitedInThisPass(c)) return fail(from);
  for (THTMLParsedTag* t : deltaBlock_)
    if (t != deltaBlock_.back())
      for (THTMLParsedTag* c = t->Children().First(); c; c = c->GetNextSibling())
        if (!VisitedInThisPass(c)) return fail(from);
  if (!collect(deltaBlock_.back())) return fail(std::max(deltaBlockedTo_, from));
  // The end tags that close the tags below the block, where the parent there changes.
  for (THTMLParsedTag* t : deltaLower_) {
    THTMLParsedTag* end = t->GetEndTag();
    if (!end || end == t || VisitedInThisPass(end)) continue;
    if (end->GetBeginTag() != t || !end->IsEnd || !end->EndTagRequired) return fail(from);
    const int32_t index = end->GetIndex();
    if (index < from) return fail(from);
    deltaSteps_.push_back({index, end, t, true});
  }
  std::sort(deltaSteps_.begin(), deltaSteps_.end());
  std::vector<THTMLParsedTag*> open = deltaLower_;
  for (TDeltaStep& step : deltaSteps_) {
    if (step.Pop) {
      open.erase(std::find(open.begin(), open.end(), step.Other));
      continue;
    }
    step.Other = open.empty() ? nullptr : open.back();
    if (closesParent(step, step.Other)) return fail(step.Index);
  }
  std::erase_if(deltaSteps_, [](const TDeltaStep& step) { return step.Pop; });
  return true;
}

void THTMLParser::ApplyMatchDelta(THTMLParsedTag* at) {
  {
    // The parents are this pass's doing, as if it had met the tags.
    matchOnOpenLists_ = true;
    struct TReset {
      bool& flag;
      ~TReset() { flag = false; }
    } reset{matchOnOpenLists_};
    for (const TDeltaStep& step : deltaSteps_) step.Tag->SetParent(step.Other);
  }
  deltaSteps_.clear();
  RecordMatchCheckpoint(at);
  // Every later checkpoint holds the state of the run before there; this run's is that with
  // the block added (taken out) right above the lower tags still open, whose parent is the
  // block's top (the top lower tag) when nothing stands above them.
  auto lowerPrefix = [&](const TMatchCheckpoint& checkpoint) {
    size_t p = 0;
    size_t m = 0;
    while (p < checkpoint.Stack.size()) {
      while (m < deltaLower_.size() && deltaLower_[m] != checkpoint.Stack[p].Tag) ++m;
      if (m == deltaLower_.size()) break;
      ++p;
      ++m;
    }
    return p;
  };
  for (auto it = matchCheckpoints_.begin(); it != matchCheckpoints_.end();) {
    const THTMLParsedTag* tag = it->first;
    if (tag == at || VisitedInThisPass(tag)) {
      ++it;
      continue;
    }
    TMatchCheckpoint& checkpoint = it->second;
    std::vector<TMatchCheckpoint::TEntry>& stack = checkpoint.Stack;
    const size_t p = lowerPrefix(checkpoint);
    const bool onTop = p == stack.size();
    bool keep = !onTop || checkpoint.Parent == (stack.empty() ? nullptr : stack.back().Tag);
    if (keep && deltaAdded_) {
      if (stack.size() + deltaBlock_.size() + checkpoint.Waiting.size() > kMaxCheckpointState) {
        keep = false;
      } else {
        std::vector<TMatchCheckpoint::TEntry> block;
        for (THTMLParsedTag* t : deltaBlock_) block.push_back({t, t->TagType, 0});
        stack.insert(stack.begin() + std::ptrdiff_t(p), block.begin(), block.end());
        if (onTop) checkpoint.Parent = deltaBlock_.back();
      }
    } else if (keep) {
      keep = stack.size() >= p + deltaBlock_.size();
      for (size_t m = 0; keep && m < deltaBlock_.size(); ++m) keep = stack[p + m].Tag == deltaBlock_[m];
      const bool blockOnTop = keep && p + deltaBlock_.size() == stack.size();
      if (blockOnTop && checkpoint.Parent != deltaBlock_.back()) keep = false;
      if (keep) {
        stack.erase(stack.begin() + std::ptrdiff_t(p), stack.begin() + std::ptrdiff_t(p + deltaBlock_.size()));
        if (blockOnTop) checkpoint.Parent = p ? stack[p - 1].Tag : nullptr;
      }
    }
    it = keep ? std::next(it) : matchCheckpoints_.erase(it);
  }
}

int32_t THTMLParser::FindShortcutHazard(int32_t from) const {
  const int32_t count = Tags.Count();
  for (int32_t n = from; n < count; ++n) {
    if (n + detail::kPrefetchAhead < count) detail::PrefetchTagType(Tags.GetItem(n + detail::kPrefetchAhead));
    const THTMLParsedTag* tag = Tags.GetItem(n);
    // A tag whose end is not required is matched on its begin list alone, and no list of a
    // type whose end is required holds it (its type, or a comment inside a script).
    if (!tag->EndTagRequired) continue;
    const THTMLTagType type = tag->EffectiveTagType();
    // A tag whose end is required, met as another type (inside a script).
    if (type != tag->TagType) return n;
    if (!tag->IsBegin || tag->IsEnd || !tag->startsWithLT_) continue;
    // Where the pass would comment a begin tag out or put a row in front of a cell now, the
    // run before did not: the rest would not go as it went.
    if (n + 1 < count) {
      const THTMLParsedTag* after = Tags.GetItem(n + 1);
      if (after->TagType == type && after->EffectiveTagType() == type && after->IsBegin &&
          !(kMatchFlags[type] & kNestsInItself))
        return n;
    }
    if ((type == ttTd || type == ttTh) && !tag->IsValidPosition() && tag->GetParent() &&
        tag->GetParent()->EffectiveTagType() == ttTable)
      return n;
  }
  return -1;
}

void THTMLParser::FinishPassOnOpenLists(int32_t from, std::vector<THTMLParsedTag*>& strayEnds) {
  matchOnOpenLists_ = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{matchOnOpenLists_};
  // Every tag keeps the parent it has, which is the parent the pass would give it, under a
  // parent of the same type as when its parent chain was found: the chain stays as it is.
  // Tags whose end is required go as before; text runs and comments match nothing.
  THTMLParsedTag* at = Tags.GetItem(from);
  if (openListFrom_ && (openListFrom_ == at || VisitedInThisPass(openListFrom_))) {
    // Nothing from here on has changed since the list was made: the tags that the pass has
    // handled in full lie in front.
    // The list is taken while the pass works on it: a tag the pass drops forgets every list
    // that names it, and dropped tags stay alive until the pass ends.
    std::vector<TOpenListTag> tags = std::move(openListTags_);
    openListTags_.clear();
    MatchKeptOpenListTags(tags, strayEnds);
    openListTags_ = std::move(tags);
  } else {
    DropOpenListTags();
    for (int32_t n = from; n < Tags.Count(); ++n) {
      if (n + detail::kPrefetchAhead < Tags.Count())
        detail::PrefetchTagType(Tags.GetItem(n + detail::kPrefetchAhead));
      THTMLParsedTag* tag = Tags.GetItem(n);
      if (tag->EndTagRequired || tag->IsBegin == tag->IsEnd) continue;
      const THTMLTagType type = tag->EffectiveTagType();
      if (MatchOnOpenList(tag, type, strayEnds)) {
        tag->inMatchCheckpoint_ = true;
        openListTags_.push_back({tag, tag->IsBegin ? nullptr : tag->GetBeginTag(), type, tag->IsBegin});
      }
    }
  }
  openListFrom_ = at;
}

bool THTMLParser::MatchOnOpenList(THTMLParsedTag* tag, THTMLTagType type,
                                  std::vector<THTMLParsedTag*>& strayEnds) {
  const uint8_t flags = kMatchFlags[type];
  if ((flags & kLineBreak) || !(tag->startsWithLT_ || type == ttText)) return false;
  if (tag->IsBegin) {
    // No end tag behind it asks for the begin list of a type that no pass has met an end
    // tag of (a tag changed since was handled in full, and the lists go with the pass).
    if (!endTypes_[type]) return false;
    openBegins_.Add(type, tag, true);
    return true;
  }
  if (!PairWithOpenBegin(tag, type) && !(flags & kStructure)) DropStrayEndTag(tag, strayEnds);
  return true;
}

void THTMLParser::DropStrayEndTag(THTMLParsedTag* tag, std::vector<THTMLParsedTag*>& strayEnds) {
  bool cancel = false;
  if (Host)
    Host->ReportParseProblem(tag, std::string(kNoBeginTag).append(tag->GetTagName()), 0,
                             tag->Line, tag->Column, cancel);
  MatchPop(tag);
  tag->Drop(strayEnds);
  if (cancel) rtl::Abort();
}

// The same steps as MatchOnOpenList on each kept tag, with the begin lists followed in stacks
// of the pass's own that start from the lists at the checkpoint: an end tag that meets the
// begin tag it was matched with before, with neither of them changed since, is left as it is
// (matching them again would change nothing), so that the pass reads the tags themselves only
// where a match changes.
void THTMLParser::MatchKeptOpenListTags(std::vector<TOpenListTag>& tags,
                                        std::vector<THTMLParsedTag*>& strayEnds) {
  size_t n = 0;
  while (n < tags.size() && VisitedInThisPass(tags[n].Tag)) ++n;
  tags.erase(tags.begin(), tags.begin() + std::ptrdiff_t(n));
  // Per type: the open begin tags, each with whether it stood in the list at the checkpoint.
  std::array<int16_t, 256> stackOf;
  stackOf.fill(-1);
  std::vector<std::vector<std::pair<THTMLParsedTag*, bool>>> stacks;
  // Tags whose partners this pass has changed: what was kept of them no longer holds.
  std::unordered_set<const THTMLParsedTag*> changed;
  for (TOpenListTag& entry : tags) {
    if (entry.Type >= HTMLTagCount) {
      MatchOnOpenList(entry.Tag, entry.Type, strayEnds);
      continue;
    }
    int16_t& index = stackOf[entry.Type];
    if (index < 0) {
      index = int16_t(stacks.size());
      stacks.emplace_back();
      openBegins_.ForEachInList(entry.Type, [&](THTMLParsedTag* t) { stacks.back().emplace_back(t, true); });
    }
    auto& stack = stacks[size_t(index)];
    if (entry.Begin) {
      stack.emplace_back(entry.Tag, false);
      continue;
    }
    if (stack.empty()) {
      // No begin tag: a report and the tag dropped, unless it is a structure tag.
      if (!(kMatchFlags[entry.Type] & kStructure)) DropStrayEndTag(entry.Tag, strayEnds);
      entry.Partner = nullptr;
      continue;
    }
    const auto [begin, atCheckpoint] = stack.back();
    stack.pop_back();
    const bool same = begin == entry.Partner &&
                      (changed.empty() || (!changed.count(begin) && !changed.count(entry.Tag))) &&
                      (!atCheckpoint || begin->GetEndTag() == entry.Tag);
    if (same) continue;
    changed.insert(begin);
    changed.insert(entry.Tag);
    if (THTMLParsedTag* old = begin->GetEndTag()) changed.insert(old);
    if (THTMLParsedTag* old = entry.Tag->GetBeginTag()) changed.insert(old);
    begin->SetEndTag(entry.Tag);
    entry.Partner = begin;
  }
}

void THTMLParser::DropOpenListTags() noexcept {
  openListFrom_ = nullptr;
  std::vector<TOpenListTag>().swap(openListTags_);
}

void THTMLParser::DropMatchCheckpoints() noexcept {
  hazardFreeFrom_ = nullptr;
  DropOpenListTags();
  std::unordered_map<const THTMLParsedTag*, TMatchCheckpoint>().swap(matchCheckpoints_);
}

void THTMLParser::TagDestroyed(THTMLParsedTag* tag) noexcept {
  if (matchTracking_) {
    if (tag->matchChanged_) {
      tag->matchChanged_ = false;
      --unvisitedChanges_;
    }
    if (tag->inMatchCheckpoint_) DropMatchCheckpoints();
    // A tag that leaves the list where the running pass has not been yet (or between passes)
    // changes what a pass meets there.
    if (!matchOnOpenLists_ && !VisitedInThisPass(tag)) listChangedAhead_ = true;
  }
  if (tag->structureListed_) {
    tag->structureListed_ = false;
    std::erase(structureTags_, tag);
  }
  if (Root == tag) Root = nullptr;
  if (matchParent_ == tag) matchParent_ = nullptr;
  if (buildParent_ == tag) buildParent_ = nullptr;
  if (buildTag_ == tag) buildTag_ = nullptr;
  // Once the bookkeeping is freed, the stacks and lists are empty.
  if (!phaseLinks_.InUse()) return;
  matchStack_.RemoveAll(tag);
  buildStack_.RemoveAll(tag);
  openBegins_.Forget(tag);
}

void THTMLParser::InsertTagText(int32_t index, std::string text) {
  if (index < 0) index = 0;
  if (index > TagTexts.Count()) index = TagTexts.Count();
  TagTexts.Insert(index, std::move(text));
}

}  // namespace html
