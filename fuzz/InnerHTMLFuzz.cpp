// The inner-HTML path: SetInnerHTML on the body of a parsed document (splitter, normaliser,
// table and nesting repairs, element factory), then on the first element it made, with the
// outer HTML and inner text written after each change.
//
// Input: the inner HTML.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));
  auto doc = html::CreateRoot<html::THTMLDocument>();
  doc->SetAutoParse(true);
  doc->LoadFromText("<html><head><title>t</title></head><body><div><p>old</p></div></body></html>", false);
  html::THTMLElement* body = doc->GetBody();
  fuzz::Check(body != nullptr, "the fixed page has no body");

  try {
    body->SetInnerHTML(text);
  } catch (const rtl::Exception&) {
    return 0;
  }
  (void)doc->GetOuterHTML();
  (void)body->GetInnerText();

  if (body->GetChildCount() > 0) {
    html::THTMLElement* first = body->GetChild(0);
    try {
      first->SetInnerHTML(text);
    } catch (const rtl::Exception&) {
      return 0;
    }
    (void)doc->GetOuterHTML();
    (void)first->GetInnerText();
  }
  return 0;
}
