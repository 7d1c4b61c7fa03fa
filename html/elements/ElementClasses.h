// The element class tree, whole, and the class of each tag number.
//
// Every element of a decoded document is an instance of one of these classes; the class names
// are what users see (the demo labels its tree with them). TagElementClasses gives the class
// of each tag number 0..94; InputElementClass the class of an input by its "type" value.
// Elements made from a parsed tag or a tag line get their attributes and tag text after their
// construction; their TagCopied runs the steps that need them (a meta's evaluation, the
// report of a row outside every table) and must be called once they are in place.
// CreateConstructed makes an element through its construction alone and runs those steps at once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "html/dom/Document.h"
#include "html/elements/EmbeddedElements.h"
#include "html/elements/FormElements.h"
#include "html/elements/HeadBodyElements.h"
#include "html/elements/TableElements.h"
#include "html/elements/TextElements.h"

namespace html {

HTML_DECLARE_ELEMENT(THTMLhtml, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLTitle, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLParagraph, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLBreak, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDiv, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLTableBody, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLSpan, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLCenter, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh1, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh2, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh3, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh4, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh5, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLh6, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLSup, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLArea, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLMap, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLNoBr, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLi, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLblockquote, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLCite, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDel, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLLegend, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLQ, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLKbd, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDfn, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLStrike, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLIns, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLSamp, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLAcronym, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLXMP, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLAddress, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLSmall, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLStrong, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLPre, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLLeft, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLu, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLli, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLul, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLEm, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDl, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDd, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDt, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLDir, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLMenu, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLOl, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLWbr, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLBaseFont, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLNoScript, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLCode, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLHR, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLBgSound, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLColGroup, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLCol, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLNoFrames, THTMLElement);

// What a new element's attributes come from: its construction alone (Create), or a tag whose
// attribute list the factory copies in right after construction (CreateFromTag).
enum THTMLElementOrigin : uint8_t { eoConstruction = 0, eoTag = 1 };

// Makes an element of one class as the last child of collection's owner node.
using THTMLElementCreator = THTMLElement* (*)(THTMLDocument* ownerDocument, THTMLNodeCollection* collection,
                                              THTMLElementOrigin origin);

// The class of each tag number: a text run's number (62) gives THTMLText, the class of the
// "plaintext" tag; a parsed text run is a THTMLPlainText instead.
extern const std::array<THTMLElementCreator, HTMLTagCount> TagElementClasses;

// The class of an input whose "type" attribute is typeValue: quotes removed, letter case
// ignored; "text", an empty value and a missing one give THTMLEditBox, an unknown value
// THTMLInputControl.
[[nodiscard]] THTMLElementCreator InputElementClass(std::string_view typeValue);

template <class T>
T* CreateConstructed(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  T* element = Create<T>(ownerDocument, collection);
  element->TagCopied();
  return element;
}

}  // namespace html
