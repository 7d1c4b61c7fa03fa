// The invalid-parent repair of the tree-building phase: a tag under a parent it may not have
// is moved up, given a parent tag, or (a cell in a cell, a row in a row) closed off.
#include <string>

#include "html/parse/Parser.h"
#include "html/parse/RepairText.h"
#include "platform/rtl/Format.h"

namespace html {

namespace {

bool IsCell(THTMLTagType t) { return t == ttTd || t == ttTh; }

}  // namespace

bool THTMLParser::FixCellOrRow(THTMLParsedTag* tag, THTMLParsedTag* parent) {
  // Not counted as a problem; the count of these repairs has a limit of its own so that a
  // pass always ends.
  if (++cellRowRepairs_ > cellRowLimit_) return true;
  auto* end = new THTMLParsedTag(this, detail::TagTextOfType(tag->EffectiveTagType(), true),
                                 tag->Line, tag->Column);
  end->MoveTo(tag->GetIndex());
  PopBuildTag(tag);
  end->SetParent(parent);
  tag->SetParent(parent);
  RestartBuild(THTMLBuildRestart::ClosedCellOrRow);
  return false;
}

void THTMLParser::InsertValidParent(THTMLParsedTag* tag) {
  const THTMLTagType parentType = tag->ParentChain[0];
  const int32_t number = problemCount_;
  const std::string_view parentName =
      parentType < HTMLTagCount ? HTMLTagNames[parentType] : std::string_view();
  const std::string message =
      rtl::Format("a valid parent tag %s has been added to solve problem #%d", parentName, number);
  const std::string parentText = rtl::Format("<%s title=\"%s\">", parentName, message);
  const bool structure = StructureTags.Contains(parentType);
  const int32_t existing = structure ? FirstBeginTagOfType(parentType) : -1;

  if (existing >= 0) {
    // A structure tag exists already: the tag (with its block) moves under it.
    THTMLParsedTag* s = Tags.GetItem(existing);
    const int32_t target = s->HasEndTag() ? s->GetEndTag()->GetIndex() : existing;
    tag->SetParent(s);
    if (tag->HasEndTag()) {
      tag->GetEndTag()->SetParent(s);
      MoveBlock(tag, target);
    } else {
      tag->MoveTo(target);
    }
  } else if (tag->GetParent()) {
    if (structure) InsertTagText(tag->GetIndex(), parentText);
    auto* added = new THTMLParsedTag(this, parentText, tag->Line, 0);
    added->SetParent(tag->GetParent());
    added->MoveTo(tag->GetIndex());
    tag->SetParent(added);
    ReportParseProblem(added->GetIndex(), message, buildParent_, 4099);
  } else if (structure) {
    const int32_t at =
        tag->ChainLength > 1 ? FirstBeginTagOfType(tag->ParentChain[1]) + 1 : 0;
    InsertTagText(at, parentText);
    auto* added = new THTMLParsedTag(this, parentText, 0, 0);
    added->MoveTo(at);
    tag->SetParent(added);
    if (tag->IsValidPosition()) {
      if (tag->HasEndTag()) {
        tag->GetEndTag()->SetParent(added);
        MoveBlock(tag, at + 1);
      } else {
        tag->MoveTo(at + 1);
      }
    }
    ReportParseProblem(added->GetIndex(), message, buildParent_, 4099);
  } else {
    InsertTagText(0, parentText);
    auto* added = new THTMLParsedTag(this, parentText, 0, 0);
    added->MoveTo(0);
    tag->SetParent(added);
    ReportParseProblem(added->GetIndex(), message, buildParent_, 4099);
  }
}

bool THTMLParser::RepairInvalidParent() {
  for (;;) {
    THTMLParsedTag* tag = buildTag_;
    if (!tag || RepairLimitReached() || tag->IsValidPosition()) return true;
    if (tag->GetBeginTag() && tag->GetBeginTag() != tag) {
      tag->SetParent(tag->GetBeginTag()->GetParent());
      return true;
    }
    THTMLParsedTag* current = buildParent_;
    if (!tag->GetParent() && current) {
      THTMLParsedTag* parent = current;
      if (current == tag) {
        // A tag that is itself the current parent takes the entry below it; with none there
        // (or the tag again) it can get no parent, and the repair ends.
        parent = buildStack_.Count() > 1 ? buildStack_.Below(1) : nullptr;
        if (!parent || parent == tag) return true;
      }
      tag->SetParent(parent);
      continue;
    }
    THTMLParsedTag* q = current == tag ? tag->GetParent() : current;
    if (q && tag->IsBegin) {
      const THTMLTagType qt = q->EffectiveTagType(), tt = tag->EffectiveTagType();
      if ((IsCell(qt) && IsCell(tt)) || (qt == ttTr && tt == ttTr)) return FixCellOrRow(tag, q);
    }
    const int32_t problem = ++problemCount_;
    const std::string message =
        rtl::Format("current parent %s is invalid for this tag %s {#%d}",
                    detail::ParentTextForMessage(tag), detail::TagTextForMessage(tag), problem);
    tag->AddAttribute(rtl::Format("title=\"%s\"", message));
    ReportParseProblem(buildIndex_, message, buildParent_, 4099);
    if (!buildTag_) return true;
    THTMLParsedTag* parent = tag->GetParent();
    if (tag->IsBegin && tag->ChainLength == -1 && parent && parent->HasEndTag()) {
      // No chain of parents makes it valid here: it moves up one level and is judged again.
      THTMLParsedTag* above = parent->GetParent();
      if (tag->HasEndTag()) tag->GetEndTag()->SetParent(above);
      tag->SetParent(above);
      continue;
    }
    if (!tag->IsBegin || tag->ChainLength <= 0) return true;
    InsertValidParent(tag);
    RestartBuild(THTMLBuildRestart::AddedParent);
    return false;
  }
}

}  // namespace html
