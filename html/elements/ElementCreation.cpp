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

constexpr int32_t kProgressStep = 500;

}  // namespace

void THTMLParser::CreateElements(THTMLDocument* document) {
  StartTimer();
  if (!document) throw rtl::Exception("There is no document to create elements");
  const int32_t count = Tags.Count();
  for (int32_t k = 0; k < count; ++k) {
    try {
      if (k % kProgressStep == 1) document->DoProgress(LoadResString(SBuildingDocument), k, Tags.Count());
      THTMLParsedTag* tag = Tags.GetItem(k);
      if (!tag->IsLineBreakTag() && !tag->GetParent()) (void)CreateElement(*tag, document, document);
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
