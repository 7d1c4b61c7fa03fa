// The tag property calculation and the tag matching phase of THTMLParser, with the hook
// through which the phases forget destroyed tags.
#include <array>
#include <string>
#include <vector>

#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {

constexpr std::string_view kNoBeginTag =
    "there is no sutiable begin tag for this type of closing tag ";

void CommentOut(THTMLParsedTag* tag, std::string_view before, std::string_view after) {
  std::string text;
  text.reserve(before.size() + tag->GetTagText().size() + after.size());
  text.append(before).append(tag->GetTagText()).append(after);
  tag->SetText(text);
}

}  // namespace

void THTMLParser::CalcTagProperties() {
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

void THTMLParser::MatchPush(THTMLParsedTag* tag) {
  const THTMLTagType type = tag->EffectiveTagType();
  // A tag of a type that may not contain its own type closes an open one of that type.
  if (matchParent_ && matchParent_->EffectiveTagType() == type &&
      !AllowedParents[type].Contains(type))
    matchStack_.Remove(matchParent_);
  if (!matchStack_.Holds(tag)) matchStack_.Push(tag);
  matchParent_ = tag;
}

void THTMLParser::MatchPop(THTMLParsedTag* tag) {
  matchStack_.Remove(tag);
  matchParent_ = matchStack_.Top();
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
    l.Stamp = descendantTest_;
    l.StampAnswer = answer;
  }
  return answer;
}

// Every descendant of begin whose end tag is required but missing leaves its begin list, so
// that no later end tag pairs with it. Only tags added to a begin list in this run are in
// one, and every descendant of begin was handled after it; so the tags that can be affected
// are the waiting required tags added after begin, which the waiting list holds in adding
// order. Walking it from its end gives the same lists as walking the subtree.
void THTMLParser::ForgetWaitingDescendants(THTMLParsedTag* begin) {
  const uint64_t seq = phaseLinks_[begin].Seq;
  if (seq < matchRunStart_) return;
  THTMLParsedTag* d = openBegins_.LastWaiting();
  if (!d || phaseLinks_[d].Seq <= seq) return;
  ++descendantTest_;
  while (d && phaseLinks_[d].Seq > seq) {
    THTMLParsedTag* prev = phaseLinks_[d].PrevWaiting;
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
      if (t->TagType != ttDocType) t->TagType = ttComment;
    }
  if (first == -1 && last > 0) {
    InsertTagText(0, "<html>");
    (new THTMLParsedTag(this, "<html>", 0, 0))->MoveTo(0);
    ++last;
  }
  if (last > 0)
    for (int32_t k = last + 1; k < Tags.Count(); ++k) Tags.GetItem(k)->TagType = ttComment;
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
      t->TagType = ttComment;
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
    for (int32_t k = last + 1; k < Tags.Count(); ++k) Tags.GetItem(k)->TagType = ttComment;
  // ApplyBounds shifts the list by one when it inserts the html begin tag.
  const int32_t shift = last - htmlEndsBelow;
  std::array<bool, 256> seen{};
  structureEnds_.clear();
  const int32_t count = Tags.Count();
  for (int32_t k = 0; k < count; ++k) {
    if (k + detail::kPrefetchAhead < count)
      detail::PrefetchTagType(Tags.GetItem(k + detail::kPrefetchAhead));
    THTMLParsedTag* t = Tags.GetItem(k);
    // Only a structure type (html among them) can be a structure type once effective, so
    // behind the first html begin tag every other tag is left alone, parent unread.
    if (k >= first && !StructureTags.Contains(t->TagType)) continue;
    if (k < htmlEndsBelow + shift && t->IsEnd && t->EffectiveTagType() == ttHtml)
      CommentOut(t, "<!-- ", "-->");
    if (k < first && t->TagType != ttDocType) t->TagType = ttComment;
    const THTMLTagType type = t->EffectiveTagType();
    if (!StructureTags.Contains(type)) continue;
    if (t->IsBegin) {
      if (seen[type])
        t->TagType = ttComment;
      else
        seen[type] = true;
    }
    // A begin tag just turned into a comment is no structure end tag any more.
    if (t->IsEnd && StructureTags.Contains(t->EffectiveTagType())) structureEnds_.push_back(t);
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

void THTMLParser::MatchTags() {
  OpenPhaseLinks();
  matchStack_.Clear();
  matchParent_ = nullptr;
  // The property lists are not read after this point; emptying both keeps them from naming
  // tags that a repair destroys later.
  for (auto& list : BeginTags) list.Clear();
  for (auto& list : EndTags) list.Clear();
  openBegins_.Clear();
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

  // The main pass: provisional parents and pairs. An end tag that closes nothing is dropped
  // where it stands and leaves Tags at the end of the pass, so that n of them cost one sweep
  // of the list rather than n erases.
  matchParent_ = nullptr;
  std::vector<THTMLParsedTag*> strayEnds;
  struct TSweep {
    THTMLParser& parser;
    std::vector<THTMLParsedTag*>& dropped;
    ~TSweep() { THTMLParsedTag::DeleteDropped(parser, dropped); }
  } sweep{*this, strayEnds};
  int32_t k = 0;
  while (k < Tags.Count()) {
    if (k + detail::kPrefetchAhead < Tags.Count())
      detail::PrefetchTagHead(Tags.GetItem(k + detail::kPrefetchAhead));
    THTMLParsedTag* tag = Tags.GetItem(k);
    phaseLinks_[tag].Seq = ++matchSeq_;
    tag->SetParent(matchParent_);
    int32_t next = k + 1;
    if (tag->IsLineBreakTag() || !tag->IsTag()) {
      k = next;
      continue;
    }
    const THTMLTagType cellType = tag->EffectiveTagType();
    if ((cellType == ttTd || cellType == ttTh) && tag->IsBegin && !tag->IsValidPosition() &&
        matchParent_ && matchParent_->EffectiveTagType() == ttTable) {
      // A cell directly in a table gets a row in front of it; the cell comes next turn.
      auto* row = new THTMLParsedTag(this, "<tr title=\"created by parser\">", tag->Line,
                                     tag->Column);
      row->MoveTo(k);
      phaseLinks_[row].Seq = ++matchSeq_;
      row->SetParent(matchParent_);
      MatchPush(row);
      tag = row;
    }
    if (!(tag->IsBegin && tag->IsEnd)) {
      const THTMLTagType type = tag->EffectiveTagType();
      if (tag->IsBegin) {
        if (EndTagRequiredTags.Contains(type) && next < Tags.Count()) {
          const THTMLParsedTag* after = Tags.GetItem(next);
          if (after->EffectiveTagType() == type && after->IsBegin &&
              !AllowedParents[type].Contains(type)) {
            CommentOut(tag, "<!-- ", " -->");
            tag->TagType = ttComment;
            k = next;
            continue;
          }
        }
        openBegins_.Add(type, tag, true);
      } else if (tag->IsEnd) {
        THTMLParsedTag* begin = openBegins_.Last(type);
        if (begin) {
          begin->SetEndTag(tag);
          openBegins_.Remove(type, begin);
        } else if (!StructureTags.Contains(type)) {
          bool cancel = false;
          if (Host)
            Host->ReportParseProblem(tag, std::string(kNoBeginTag).append(tag->GetTagName()), 0,
                                     tag->Line, tag->Column, cancel);
          MatchPop(tag);
          // Dropped now, taken out of Tags with the pass's other stray end tags in one sweep.
          tag->Drop(strayEnds);
          if (cancel) rtl::Abort();
          k = next;
          continue;
        }
      }
    }
    if (tag->EndTagRequired) {
      if (tag->IsBegin) MatchPush(tag);
      if (tag->IsEnd && tag->GetBeginTag()) {
        THTMLParsedTag* begin = tag->GetBeginTag();
        MatchPop(begin);
        ForgetWaitingDescendants(begin);
      }
    }
    k = next;
  }
  THTMLParsedTag::DeleteDropped(*this, strayEnds);
  matchStack_.Clear();
  matchParent_ = nullptr;
}

void THTMLParser::TagDestroyed(THTMLParsedTag* tag) noexcept {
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
