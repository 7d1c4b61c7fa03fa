#include "html/elements/ElementFactory.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "html/dom/Document.h"
#include "html/lines/LineSplitter.h"
#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {

THTMLElement* MakePlainText(THTMLDocument* ownerDocument, THTMLNodeCollection* collection,
                            THTMLElementOrigin origin) {
  if (origin == eoTag) return CreateFromTag<THTMLPlainText>(ownerDocument, collection);
  return Create<THTMLPlainText>(ownerDocument, collection);
}

// Gives a report to document's handler; true when the handler asks to cancel.
bool Report(THTMLDocument* document, THTMLParsedTag* sender, const std::string& message, int32_t errCode,
            int32_t line, int32_t column) {
  if (!document) return false;
  bool cancel = false;
  document->ReportParseProblem(sender, message, errCode, line, column, cancel);
  return cancel;
}

THTMLDocument* DocumentOf(const THTMLParsedTag& tag) {
  THTMLParser* parser = tag.GetParser();
  return parser ? parser->Document : nullptr;
}

// The report of a tag whose element could not be made completely.
bool ReportTagFailure(THTMLParsedTag& tag, const std::string& message) {
  std::string text(tag.GetTagText());
  text.append(":").append(message);
  return Report(DocumentOf(tag), &tag, text, peOther, 0, 0);
}

// The report, in the parent's creation, of a child whose element passed an exception on.
bool ReportChildFailure(THTMLParsedTag& child, const std::string& message) {
  std::string text = "Error on creating child tag ";
  text.append(child.GetTagText()).append(":").append(message);
  return Report(DocumentOf(child), &child, text, peOther, 0, 0);
}

// Whether element may keep text as a view: the text lies in the source of the running creation
// (the element then holds that source).
bool MayView(THTMLElement& element, std::string_view text, const THTMLParser* parser) {
  if (!parser || text.empty()) return false;
  const std::string_view source = parser->SourceText();
  const auto at = reinterpret_cast<uintptr_t>(text.data());
  const auto start = reinterpret_cast<uintptr_t>(source.data());
  return at >= start && at + text.size() <= start + source.size() &&
         element.HoldTextSource(parser->CreationSource());
}

// Gives field the text: a view when MayView, a copy otherwise.
void PutText(THTMLElement& element, THTMLNodeText& field, std::string_view text, const THTMLParser* parser) {
  if (text.empty()) {
    if (!field.empty()) field = text;
    return;
  }
  if (MayView(element, text, parser)) field.SetView(text);
  else field = text;
}

// One tag whose element has been made and whose children are still to be built.
struct TCreationFrame {
  THTMLParsedTag* tag;
  THTMLElement* element;
  THTMLParsedTag* next;
  int32_t remaining;
};

// The list the class choice reads for a parsed tag that is no input (it reads none).
const rtl::TStringList& NoAttributes() {
  static const rtl::TStringList list;
  return list;
}

// The first steps of one tag's creation: its element and what it copies from its partners.
// Pushes a frame when the tag has children; nil when no element is made.
THTMLElement* OpenTag(THTMLParsedTag& tag, THTMLDocument* document, THTMLElement* parentElement,
                      std::vector<TCreationFrame>& stack) {
  if (tag.IsTag() && !tag.IsBegin) return nullptr;
  THTMLElement* target = parentElement ? parentElement : document;
  if (!target) return nullptr;
  if (tag.EffectiveTagType() == ttDocType && document) {
    document->SetTagStr(std::string(tag.GetTagText()));
    return nullptr;
  }
  THTMLElement* element = target->CreateChildFromTag(tag);
  if (!element) return nullptr;
  THTMLParser* parser = tag.GetParser();
  if (THTMLParsedTag* begin = tag.GetBeginTag()) PutText(*element, element->LeadingText, begin->GetLeadingText(), parser);
  if (THTMLParsedTag* end = tag.GetEndTag()) PutText(*element, element->CloseLeadingText, end->GetLeadingText(), parser);
  if (parser) parser->TagOpened(&tag);
  if (const int32_t children = tag.Children().Count(); children > 0) {
    // One block for the children's entries instead of one per doubling; the tag's children
    // are at least as many as the elements made from them.
    if (children > 1) element->ChildNodes->Reserve(children);
    stack.push_back({&tag, element, tag.Children().First(), children});
  }
  return element;
}

// The creation is done with tag and its subtree (see THTMLParser::TagDone).
void Done(THTMLParsedTag* tag) noexcept {
  if (THTMLParser* parser = tag->GetParser()) parser->TagDone(tag);
}

}  // namespace

THTMLElementCreator ElementClassOf(THTMLTagType type, const rtl::TStrings& attributes, bool parsedTextRun) {
  if (type == ttText && parsedTextRun) return MakePlainText;
  if (type == ttInput) return InputElementClass(attributes.Values("type"));
  if (type >= HTMLTagCount) return TagElementClasses[ttUnknown];
  return TagElementClasses[type];
}

THTMLElement* THTMLElement::CreateChildFromTag(THTMLParsedTag& tag) {
  if (!tag.IsBegin) return nullptr;
  THTMLElement* element = nullptr;
  try {
    const THTMLTagType type = tag.EffectiveTagType();
    THTMLElementCreator creator = type == ttInput ? InputElementClass(tag.AttributeValue("type"))
                                                  : ElementClassOf(type, NoAttributes(), true);
    element = creator(GetOwnerDocument(), ChildNodes.get(), eoTag);
    // An empty list given to a list not yet made would change nothing.
    const THTMLParser* parser = tag.GetParser();
    uint32_t spanCount = 0;
    const detail::TAttributeSpan* spans = tag.SourceSpans(spanCount);
    // Lines the element only reads stay spans of the source it holds until they are read.
    if (spans && element->Attributes && !element->Attributes.IsMade() && parser && parser->CreationSource() &&
        element->HoldTextSource(parser->CreationSource()))
      element->Attributes.ViewLines(parser->SourceText().data(), spans, spanCount, element->RecordStore());
    else if (tag.AttributeCount() > 0 || element->Attributes.IsMade())
      tag.CopyAttributesTo(*element->Attributes);
    element->TagType = tag.TagType;
    PutText(*element, element->TagName, tag.GetTagName(), parser);
    element->Line = tag.Line;
    element->Column = tag.Column;
    // A parsed text run is a THTMLPlainText, whose inner HTML is its text as given.
    if (type == ttText) PutText(*element, element->InnerHTMLText, tag.GetTagText(), parser);
    else if (MayView(*element, tag.GetTagText(), parser)) element->ViewTagStr(tag.GetTagText());
    else element->SetTagStr(std::string(tag.GetTagText()));
    element->TagCopied();
  } catch (const rtl::Exception& e) {
    if (Report(GetOwnerDocument(), &tag, e.Message, peException, tag.Line, tag.Column)) throw;
  }
  return element;
}

THTMLElement* THTMLElement::CreateChildFromText(std::string_view line) {
  THTMLTagType type = ttUnknown;
  bool isEnd = false;
  rtl::TStringList attributes;
  if (!ParseTagLine(line, type, isEnd, &attributes)) {
    return CreateTextChild(std::string(line));
  }
  if (isEnd) return nullptr;
  THTMLElement* element = ElementClassOf(type, attributes, false)(GetOwnerDocument(), ChildNodes.get(), eoTag);
  element->Attributes->Assign(&attributes);
  element->TagType = type;
  element->SetTagStr(std::string(line));
  element->TagCopied();
  return element;
}

THTMLElement* THTMLElement::CreateTextChild(std::string text) {
  THTMLElement* child = Create<THTMLPlainText>(GetOwnerDocument(), ChildNodes.get());
  child->SetInnerHTML(std::move(text));
  return child;
}

THTMLElement* CreateElement(THTMLParsedTag& tag, THTMLDocument* document, THTMLElement* parentElement) {
  std::vector<TCreationFrame> stack;
  THTMLElement* result = nullptr;
  try {
    result = OpenTag(tag, document, parentElement, stack);
  } catch (const rtl::Exception& e) {
    if (ReportTagFailure(tag, e.Message)) throw;
    return nullptr;
  }
  if (stack.empty()) Done(&tag);

  while (!stack.empty()) {
    TCreationFrame& top = stack.back();
    if (top.remaining == 0) {
      THTMLParsedTag* finished = top.tag;
      stack.pop_back();
      Done(finished);
      continue;
    }
    THTMLParsedTag* child = top.next;
    top.next = child->GetNextSibling();
    --top.remaining;
    if (!child) {
      top.remaining = 0;
      continue;
    }
    if (child->IsTag() && !child->IsBegin) {
      Done(child);
      continue;
    }
    if (const THTMLParser* parser = child->GetParser()) parser->PrefetchForCreation(child);
    THTMLElement* parent = top.element;
    const size_t depth = stack.size();
    try {
      (void)OpenTag(*child, document, parent, stack);
      if (stack.size() == depth) Done(child);
    } catch (const rtl::Exception& e) {
      // The child's own creation reports first; each cancelled report hands the exception to
      // the next level outwards.
      const std::exception_ptr pending = std::current_exception();
      const std::string message = e.Message;
      if (!ReportTagFailure(*child, message)) continue;
      THTMLParsedTag* failed = child;
      while (true) {
        if (!ReportChildFailure(*failed, message)) break;
        failed = stack.back().tag;
        stack.pop_back();
        if (!ReportTagFailure(*failed, message)) break;
        if (stack.empty()) std::rethrow_exception(pending);
      }
    }
  }
  return result;
}

}  // namespace html
