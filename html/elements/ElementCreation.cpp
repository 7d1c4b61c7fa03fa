// The element-creation phase of a parse.
#include <cstdint>
#include <string>

#include "html/dom/Document.h"
#include "html/elements/ElementFactory.h"
#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"

namespace html {

namespace {

enum TElementCreationRes : uint8_t { SBuildingDocument, kElementCreationResCount };
constexpr rtl::TResourceTable<TElementCreationRes, kElementCreationResCount> kElementCreationRes{{
    "Building Document...",
}};
[[nodiscard]] std::string LoadResString(TElementCreationRes id) { return std::string(kElementCreationRes[id]); }

}  // namespace

void THTMLParser::CreateElements(THTMLDocument* document) {
  StartTimer();
  if (!document) throw rtl::Exception("There is no document to create elements");
  // Tags are given back as the creation is done with them; whatever is left goes at the end,
  // also when the creation ends with an exception.
  struct TGiveBackScope {
    THTMLParser& parser;
    explicit TGiveBackScope(THTMLParser& p) : parser(p) {
      parser.tagPool_.StartDraining();
      if (!parser.textSource_) {
        parser.textSource_ = new detail::TTextSource();
        detail::HoldSource(parser.textSource_);
      }
      parser.givingBack_ = true;
      parser.progressMade_ = -1;
      for (auto& list : parser.BeginTags) list.Clear();
      for (auto& list : parser.EndTags) list.Clear();
      parser.DetachEndTags();
    }
    ~TGiveBackScope() {
      parser.givingBack_ = false;
      parser.DestroyTags();
      parser.Destroying = false;
      // The elements' views of the source now view the source's own text: the characters stay
      // where they are (the text is on the heap).
      if (parser.textSource_->Refs > 1) parser.textSource_->Text = std::move(parser.source_);
    }
  } giveBack(*this);
  // The document's own parse: its source lines share the text with the tree once it is done.
  if (document->GetParser() == this) document->KeepParsedSource(textSource_);
  const int32_t count = Tags.Count();
  for (int32_t k = 0; k < count; ++k) {
    holdForProgress_ = bool(document->OnParsingError);
    try {
      if (k % kCreationProgressStep == 1) {
        document->DoProgress(LoadResString(SBuildingDocument), k, Tags.Count());
        progressMade_ = k;
        // A tag held for this report goes now when the creation is done with it.
        if (THTMLParsedTag* held = Tags.GetItem(k); held && held->creationDone_) TagDone(held);
      }
      // A tag given back leaves an empty entry; a tag with a parent (even one given back) is
      // made by its parent's creation.
      THTMLParsedTag* tag = Tags.GetItem(k);
      if (tag && !tag->GetParent() && !tag->IsLineBreakTag()) (void)CreateElement(*tag, document, document);
    } catch (const rtl::Exception& e) {
      bool cancel = false;
      THTMLParsedTag* sender = k < Tags.Count() ? Tags.GetItem(k) : nullptr;
      document->ReportParseProblem(sender, e.Message, peOther, 0, 0, cancel);
      if (cancel) throw;
    }
  }
  ReportTime("DOM Element Creation");
  document->DoProgress(LoadResString(SBuildingDocument), Tags.Count(), Tags.Count());
}

}  // namespace html
