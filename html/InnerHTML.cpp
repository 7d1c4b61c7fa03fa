// THTMLElement::SetInnerHTML: an element's children rebuilt from an HTML text.
#include <optional>
#include <string>

#include "html/Document.h"
#include "html/Element.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {
constexpr const char* kBusy = "A load or parse is already running on this document";
}  // namespace

// Taking value by copy lets a caller pass the element's own InnerHTMLText.
void THTMLElement::SetInnerHTML(std::string value) {
  // Declared outside the if so that it lasts to the end of the method; an element without an owner
  // document is changed unguarded.
  std::optional<THTMLDocument::TBusyGuard> guard;
  if (THTMLDocument* document = GetOwnerDocument()) {
    if (document->IsLoading()) throw rtl::Exception(kBusy);
    guard.emplace(*document, *this);
  }
  SetText(std::string());
  InnerHTMLText = std::move(value);
  AllNodes->Clear(true);
}

}  // namespace html
