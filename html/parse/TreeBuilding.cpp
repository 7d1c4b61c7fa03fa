// The tree-building phase of THTMLParser: the walk over Tags with its build stack, the stack
// steps and the progress reports. The repairs it calls are in TreeRepairs.cpp and
// ParentRepairs.cpp.
#include <string>

#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

// Resource string of the progress reports.
const std::string& SParsingDocument() {
  static const std::string text = "Parsing Document...";
  return text;
}

}  // namespace

void THTMLParser::PushBuildTag(THTMLParsedTag* tag) {
  if (!buildStack_.Holds(tag)) buildStack_.Push(tag);
  buildParent_ = tag;
}

void THTMLParser::PopBuildTag(THTMLParsedTag* tag) {
  buildStack_.Remove(tag);
  buildParent_ = buildStack_.Top();
}

void THTMLParser::PlaceOptionalTag(THTMLParsedTag* tag) {
  THTMLParsedTag* current = buildParent_;
  if (!current) {
    if (tag->EndTagOptional || tag->EndTagRequired) PushBuildTag(tag);
    return;
  }
  if (current->EndTagOptional && !current->HasEndTag()) {
    // An open optional tag without an end tag is replaced by its sibling; the current parent
    // stays what it was until the next push or pop.
    tag->SetParent(current->GetParent());
    buildStack_.ReplaceTop(tag);
    return;
  }
  if (!current->EndTagOptional && !current->EndTagRequired) return;
  if (tag->IsEnd && tag->GetBeginTag()) PopBuildTag(tag->GetBeginTag());
  tag->SetParent(buildParent_);
  if (tag->IsBegin) PushBuildTag(tag);
}

void THTMLParser::PlaceRequiredTag() {
  THTMLParsedTag* tag = buildTag_;
  if (!tag) return;
  THTMLParsedTag* current = buildParent_;
  if (current && current->EndTagOptional && !current->HasEndTag() &&
      !AllowedParents[tag->EffectiveTagType()].Contains(current->EffectiveTagType()))
    PopBuildTag(current);
  if (tag->IsEnd) {
    PopBuildTag(tag->GetBeginTag());
    // An end tag also closes an open optional tag (list item, option) standing on top.
    if (buildParent_ && buildParent_->EndTagOptional) PopBuildTag(buildParent_);
  }
  if (!Root) Root = tag;
  tag->SetParent(buildParent_);
  if (tag->IsBegin) PushBuildTag(tag);
}

bool THTMLParser::QuickRestart(THTMLBuildRestart restart, int32_t) {
  // A placed begin tag matches nothing again: its full path is the quick one.
  if (restart == THTMLBuildRestart::PlacedBeginTag) return false;
  // The walk starts again from the first tag after a matching run that may stop matching in
  // full where the rest would go as in the run before.
  buildStack_.Clear();
  buildIndex_ = 0;
  MatchPass(true);
  return true;
}

void THTMLParser::FullRestart(THTMLBuildRestart restart, int32_t resumeAt) {
  if (restart == THTMLBuildRestart::PlacedBeginTag) {
    buildIndex_ = resumeAt;
    return;
  }
  buildStack_.Clear();
  buildIndex_ = 0;
  MatchTags();
}

void THTMLParser::CheckedRestart(THTMLBuildRestart restart, int32_t resumeAt) {
  ++checks_->Restarts[size_t(restart)];
  if (checks_->FullRestartsOnly) {
    FullRestart(restart, resumeAt);
    return;
  }
  if (!QuickRestart(restart, resumeAt)) FullRestart(restart, resumeAt);
  if (checks_->AfterQuickPath) checks_->AfterQuickPath(*this, restart);
}

bool THTMLParser::BuildTurn() {
  THTMLParsedTag* tag = buildTag_;
  if (tag->EndTagOptional) {
    THTMLParsedTag* current = buildParent_;
    if (current && current->EndTagOptional && !current->HasEndTag() &&
        !AllowedParents[tag->EffectiveTagType()].Contains(current->EffectiveTagType())) {
      PopBuildTag(current);
      tag->SetParent(buildParent_);
    }
    if (tag->IsEnd && buildParent_ && tag->GetBeginTag() == buildParent_)
      tag->SetParent(buildParent_->GetParent());
    if (!tag->GetParent()) tag->SetParent(buildParent_);
    if (!FixInvalidParent()) return false;
    PlaceOptionalTag(tag);
    if (!Root) Root = tag;
  } else if (tag->EndTagRequired) {
    if (tag->HasEndTag())
      PlaceRequiredTag();
    else if (!tag->IsValidPosition() && tag->GetParent() != buildParent_)
      tag->SetParent(buildParent_);
    if (!FixInvalidParent() || !FixMissingEndTag() || !FixMissingBeginTag()) return false;
  } else {
    tag->SetParent(buildParent_);
  }
  return FixInvalidParent();
}

void THTMLParser::BuildTree() {
  OpenPhaseLinks();
  buildStack_.Clear();
  buildIndex_ = 0;
  problemCount_ = 0;
  turnCount_ = 0;
  progressDivisor_ = int64_t(Tags.Count()) * 5;
  cellRowRepairs_ = 0;
  cellRowLimit_ = int64_t(Tags.Count()) * 2 + 64;
  buildParent_ = nullptr;
  buildTag_ = nullptr;
  auto finish = [this] {
    // No matching runs after the tree building: what they kept of each other goes.
    matchTracking_ = false;
    DropMatchCheckpoints();
    buildStack_.Clear();
    buildParent_ = nullptr;
    buildTag_ = nullptr;
    if (Host && progressDivisor_ > 0) Host->DoProgress(SParsingDocument(), 100, 100);
  };
  try {
    while (buildIndex_ < Tags.Count()) {
      ++turnCount_;
      if (turnCount_ % 1000 == 1 && Host) {
        std::string text = SParsingDocument();
        text.append(" ")
            .append(rtl::IntToStr(turnCount_))
            .append("/")
            .append(rtl::IntToStr(buildIndex_));
        Host->DoProgress(text, 30 + turnCount_ * 70 / progressDivisor_, 100);
      }
      if (buildIndex_ == 0) {
        Root = nullptr;
        buildParent_ = nullptr;
      }
      if (buildIndex_ + detail::kPrefetchAhead < Tags.Count())
        detail::PrefetchTagHead(Tags.GetItem(buildIndex_ + detail::kPrefetchAhead));
      THTMLParsedTag* tag = Tags.GetItem(buildIndex_);
      buildTag_ = tag;
      const THTMLTagType type = tag->EffectiveTagType();
      if (type == ttComment) {
        tag->SetParent(buildParent_);
        ++buildIndex_;
        continue;
      }
      // A tag's effective type is a script exactly when its type is.
      if (buildParent_ && buildParent_->TagType == ttScript &&
          !(type == ttScript && tag->IsEnd)) {
        // Everything inside a script up to its end tag is script text.
        if (tag->TagType != ttComment) {
          tag->TagType = ttComment;
          NoteMatchInput(tag);
        }
        tag->SetParent(buildParent_);
        ++buildIndex_;
        continue;
      }
      tag->SetParent(buildParent_);
      try {
        if (!BuildTurn()) continue;
      } catch (const rtl::Exception& e) {
        THTMLParsedTag* sender = buildTag_;
        bool cancel = false;
        if (Host)
          Host->ReportParseProblem(sender, e.Message, 4096, sender ? sender->Line : 0,
                                   sender ? sender->Column : 0, cancel);
        if (cancel) throw;
      }
      ++buildIndex_;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace html
