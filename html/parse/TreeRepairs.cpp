// The repairs of missing end tags and missing begin tags of the tree-building phase, with
// the problem reports and the search for the place of a missing end tag.
#include <string>

#include "html/parse/Parser.h"
#include "html/parse/RepairText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace html {

namespace detail {

namespace {
// The messages built from this text end up inside "<!-- %s -->" tags in ReportParseProblem, so a
// quoted tag must not bring its own angle brackets: "<td>" becomes "{td}", and a "-->" in it can
// no longer end the comment.
std::string BracesFor(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '<')
      c = '{';
    else if (c == '>')
      c = '}';
  }
  return s;
}
}  // namespace

std::string TagTextForMessage(const THTMLParsedTag* tag) { return BracesFor(tag->GetTagText()); }

std::string ParentTextForMessage(const THTMLParsedTag* tag) {
  return tag->GetParent() ? BracesFor(tag->GetParent()->GetTagText()) : BracesFor("<null parent>");
}

// A type outside HTMLTagNames gives an empty name, so the result is then "<>" or "</>".
std::string TagTextOfType(THTMLTagType type, bool end) {
  std::string s(end ? "</" : "<");
  s.append(type < HTMLTagCount ? HTMLTagNames[type] : std::string_view()).append(">");
  return s;
}

}  // namespace detail

namespace {

// The block types that a tag of type t closes where it stands.
THTMLTagSet ClosingTagSet(THTMLTagType t) {
  // The set starts with t itself, so a tag also closes an open block of its own type. For ttTh it
  // ends up as {ttTh, ttTd}, for ttHead as {ttHead, ttBody, ttFrameset}.
  THTMLTagSet s{t};
  switch (t) {
    case ttTd:
    case ttTh:
      s.Include(ttTd);
      s.Include(ttTh);
      break;
    case ttHead:
      s.Include(ttBody);
      s.Include(ttFrameset);
      break;
    case ttBody:
    case ttFrameset:
      s.Include(ttHead);
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

// Without Host the comment tag is added in any case, with Host only if it asks for such comments.
// A comment put at index shifts the tags from there on by one, so callers must read tag positions
// anew after a report.
void THTMLParser::ReportParseProblem(int32_t index, const std::string& message,
                                     THTMLParsedTag* parent, int32_t errCode) {
  if (Host) {
    THTMLParsedTag* sender = buildTag_;
    bool cancel = false;
    Host->ReportParseProblem(sender, message, errCode, sender ? sender->Line : 0,
                             sender ? sender->Column : 0, cancel);
    if (!Host->GetAddParsingErrorComments()) return;
  }
  auto* comment =
      new THTMLParsedTag(this, rtl::Format("<!-- %s -->", message), Tags.Count() - 1, 0);
  comment->SetParent(parent);
  comment->MoveTo(index);
}

// The chain itself stays in chainBuffer_ and its length in chainLength_. The next call overwrites
// both, so a caller reads them straight after its own test.
int THTMLParser::ChainTest(THTMLTagType parentType, THTMLTagType childType) {
  int16_t bestDepth = 32;
  chainLength_ = FindParentChain(bestDepth, parentType, chainBuffer_, 0, childType);
  return chainLength_;
}

// More than a search: every end tag of the type except the last is turned into comment text on the
// way. With end tags at 5, 9 and 12, the one at 5 is wrapped on reaching 9, the one at 9 on
// reaching 12, and 12 is returned. With none the result is -1 and nothing changes.
int32_t THTMLParser::LastEndTagOfType(THTMLTagType type) {
  int32_t last = -1;
  for (int32_t k = 0; k < Tags.Count(); ++k) {
    THTMLParsedTag* t = Tags.GetItem(k);
    if (t->EffectiveTagType() != type || !t->IsEnd) continue;
    if (last >= 0) {
      THTMLParsedTag* earlier = Tags.GetItem(last);
      earlier->SetText(std::string("<!-- ").append(earlier->GetTagText()).append("-->"));
    }
    last = k;
  }
  return last;
}

int32_t THTMLParser::FirstBeginTagOfType(THTMLTagType type) const {
  for (int32_t k = 0; k < Tags.Count(); ++k) {
    const THTMLParsedTag* t = Tags.GetItem(k);
    if (t->EffectiveTagType() == type && t->IsBegin) return k;
  }
  return -1;
}

// Returns the index at which the end tag of block is to be inserted. The end tag of the parent, or
// else of the grandparent, bounds the search; with neither, it may run to the end of Tags.
int32_t THTMLParser::FindClosePosition(THTMLParsedTag* parent, THTMLParsedTag* block) {
  const THTMLTagType blockType = block->EffectiveTagType();
  const int32_t start = block->GetIndex() + 1;
  // A skip over a block goes to the block's end tag, and only forwards, so the search always
  // ends.
  auto skipTo = [](const THTMLParsedTag* x, int32_t k) {
    if (!x->HasEndTag()) return k;
    const int32_t end = x->GetEndTag()->GetIndex();
    return end > k ? end : k;
  };
  int32_t limit = -1;
  if (parent && parent->HasEndTag())
    limit = parent->GetEndTag()->GetIndex();
  else if (parent && parent->GetParent() && parent->GetParent()->HasEndTag())
    limit = parent->GetParent()->GetEndTag()->GetIndex();

  if (limit >= 0) {
    const THTMLTagType parentType = parent->EffectiveTagType();
    // Tracks the tag opened last on the way, against which the following tags are tested.
    THTMLParsedTag* open = block->EndTagRequired ? block : parent;
    for (int32_t k = start; k < limit && k < Tags.Count(); ++k) {
      THTMLParsedTag* x = Tags.GetItem(k);
      const THTMLTagType xType = x->EffectiveTagType();
      if (ChainTest(blockType, xType) == 1) {
        // A chain of length 1 has its type in chainBuffer_[0]. If the tag opened last is of that
        // type, x belongs there and its whole block is passed over.
        if (open->EffectiveTagType() == chainBuffer_[0]) k = skipTo(x, k);
      } else if (!AllowedChildren[parentType].Contains(xType) && x->HasEndTag()) {
        if (AllowedChildren[blockType].Contains(xType))
          k = skipTo(x, k);
        else if (AllowedParents[xType].Contains(open->EffectiveTagType()))
          return x->GetBeginTag() ? x->GetBeginTag()->GetIndex() : k;
      } else if (ClosingTagSet(xType).Contains(blockType)) {
        // The tag found here closes the block by standing here, as a ttTh does to an open ttTd, so
        // the end tag goes directly in front of it.
        return k;
      }
      // Tags is read again because a skip may have moved k to an end tag, which must not become
      // the open tag.
      THTMLParsedTag* now = Tags.GetItem(k);
      if (!now->IsEnd && (now->EndTagRequired || now->EndTagOptional || now->HasEndTag()))
        open = now;
    }
    // Nothing closed the block earlier, so it ends just inside the block that encloses it.
    return limit;
  }

  for (int32_t k = start; k < Tags.Count(); ++k) {
    THTMLParsedTag* x = Tags.GetItem(k);
    const THTMLTagType xType = x->EffectiveTagType();
    if (xType != ttText && xType != ttComment && !AllowedChildren[blockType].Contains(xType) &&
        !x->IsLineBreakTag()) {
      // Without a limit, only a tag that no chain can connect to the block ends it; one that fits
      // through other tags is skipped with its contents.
      if (ChainTest(blockType, xType) == -1) return k;
      k = skipTo(x, k);
    } else if (x->IsBegin) {
      k = skipTo(x, k);
    }
  }
  return Tags.Count();
}

// Returns true whether or not a repair was made, since the walk can simply go on. The problem
// number ties the two reports of one repair together.
bool THTMLParser::PlaceMissingEndTag() {
  THTMLParsedTag* tag = buildTag_;
  if (!tag || RepairLimitReached() || tag->HasEndTag()) return true;
  const int32_t problem = ++problemCount_;
  const std::string message = rtl::Format("there is no end tag for the start tag %s {#%d}",
                                          detail::TagTextForMessage(tag), problem);
  ReportParseProblem(buildIndex_, message, buildParent_, 4097);
  const THTMLTagType type = tag->EffectiveTagType();
  const std::string endText = detail::TagTextOfType(type, true);

  if (THTMLParsedTag* current = buildParent_) {
    int32_t at = -1;
    // For structure tags the last existing end tag of the type sets the position; the search is
    // used only if there is none.
    if (StructureTags.Contains(type)) at = LastEndTagOfType(type);
    if (at == -1) at = FindClosePosition(current, tag);
    // An end tag has to land behind its begin tag. BuildTree catches an rtl::Exception raised in a
    // turn, reports it to Host and goes on with the next tag unless cancelled.
    if (at == -1 || tag->GetIndex() >= at)
      throw rtl::Exception("Unable to calculate a position to close current block tag " +
                           std::string(tag->GetTagText()));
    const THTMLParsedTag* lineOf = current->HasEndTag() ? current->GetEndTag() : current;
    auto* end = new THTMLParsedTag(this, endText, lineOf->Line, 0);
    end->SetBeginTag(tag);
    end->MoveTo(at);
    end->SetLeadingText("<!-- " + message + " -->");
    // The new end tag stands at this position, so the comment goes behind it; the branch without a
    // parent puts its comment in front.
    ReportParseProblem(at + 1,
                       rtl::Format("required end tag %s has been placed to solve problem #%d ",
                                   detail::TagTextForMessage(end), problem),
                       tag, 4097);
    // BuildTurn passed over this step while the tag had no end tag. Now that it has one, buildTag_
    // is given its parent and pushed on the stack.
    PlaceRequiredTag();
    return true;
  }

  const int32_t at = FindClosePosition(nullptr, tag);
  // The text is entered before the new tag is created, while Tags.Count() is still the count that
  // the position was measured against.
  if (at < Tags.Count())
    InsertTagText(at, endText);
  else
    TagTexts.Add(endText);
  auto* end = new THTMLParsedTag(this, endText, Tags.Count() - 1, 0);
  end->MoveTo(at);
  end->SetBeginTag(tag);
  end->SetLeadingText("\r\n\r\n\r\n");
  ReportParseProblem(at,
                     rtl::Format(" required end tag %s has been placed to solve problem #%d",
                                 detail::TagTextForMessage(end), problem),
                     tag, 4097);
  PlaceRequiredTag();
  return true;
}

// A false result means that the restart has set buildIndex_ itself, so BuildTree must not advance
// it.
bool THTMLParser::PlaceMissingBeginTag() {
  THTMLParsedTag* tag = buildTag_;
  if (!tag || RepairLimitReached() || tag->HasBeginTag()) return true;
  const int32_t problem = ++problemCount_;
  ReportParseProblem(buildIndex_,
                     rtl::Format("there is no begin tag for the closing tag %s {#%d}",
                                 detail::TagTextForMessage(tag), problem),
                     buildParent_, 4098);
  if (!buildTag_) return true;
  THTMLParsedTag* current = buildParent_;
  if (tag->GetParent() && current) {
    // The begin tag goes directly behind the current parent's begin tag, so that it encloses
    // everything from there to the end tag; the walk resumes there with the stack unchanged.
    const std::string beginText = detail::TagTextOfType(tag->EffectiveTagType(), false);
    const int32_t at = current->GetIndex() + 1;
    InsertTagText(at, beginText);
    // The position given is where the parent's own text ends: a "<div>" at column 3 gives column
    // 8.
    auto* begin = new THTMLParsedTag(
        this, beginText, current->Line,
        current->Column + int32_t(current->GetTagText().size()));
    begin->MoveTo(at);
    begin->SetParent(current);
    begin->SetLeadingText("<!-- test -->");
    // With this link the end tag counts as matched when the walk reaches it again, and this repair
    // is not repeated.
    tag->SetBeginTag(begin);
    ReportParseProblem(begin->GetIndex(),
                       rtl::Format("required begin tag %s has been placed to solve problem #%d ",
                                   detail::TagTextForMessage(begin), problem),
                       begin, 4098);
    // With the parent at 4, the walk resumes at 5, which holds the report's comment if one was
    // added and otherwise the new begin tag.
    RestartBuild(THTMLBuildRestart::PlacedBeginTag, current->GetIndex() + 1);
    return false;
  }
  // A top-level end tag without a begin tag is dropped and the walk starts over.
  delete tag;
  // For this restart both QuickRestart and FullRestart clear the stack and set buildIndex_ to 0,
  // where BuildTree also resets Root and buildParent_.
  RestartBuild(THTMLBuildRestart::DroppedEndTag);
  return false;
}

// The tag must have an end tag. Moving forwards in the list, from stays put because the next tag
// slides into its place: a block at 2 to 4 moved to 8 ends up at 6 to 8. Moving back, both
// positions advance: a block at 4 to 6 moved to 1 ends up at 1 to 3. So index is the final place
// of the last tag in the first case and of the first tag in the second.
void THTMLParser::MoveBlock(THTMLParsedTag* tag, int32_t index) {
  int32_t from = tag->GetIndex();
  const int32_t count = tag->GetEndTag()->GetIndex() - from + 1;
  int32_t to = index;
  for (int32_t n = 0; n < count && from >= 0 && from < Tags.Count(); ++n) {
    Tags.GetItem(from)->MoveTo(to);
    if (to < from) {
      ++from;
      ++to;
    }
  }
}

}  // namespace html
