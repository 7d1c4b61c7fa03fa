// The element factory: the element of a parsed tag, with the elements of its subtree.
//
// THTMLElement::CreateChildFromTag and CreateChildFromText (declared with the element) make
// one child of the right class as the parent's last child: the element's construction runs
// first, then its attributes, tag number, tag name, line and column are copied, then it gets
// its tag text, and last its TagCopied steps run (a meta's evaluation, the report of a row
// outside every table). A parsed text run becomes a THTMLPlainText; an input (number 12) is
// typed by its "type" attribute; every other number takes its class from TagElementClasses.
//
// CreateElement builds a parsed tag's element and then, in document order, the elements of
// its children below it, with an explicit stack, so a tag tree of any depth is built in
// bounded stack. Exceptions of the class library's Exception class are reported through the
// owner document's parse-problem handler and swallowed unless the handler cancels:
// - making the element of one tag fails: the tag's report ("<tag text>:<message>", code 0);
// - a child's element passes its exception on: first the child's report in the parent
//   ("Error on creating child tag <child text>:<message>", code 0), then the parent's own
//   tag report, and so on outwards, each with a fresh cancel flag.
// The first report that is not cancelled swallows the exception; creation then goes on with
// the next child of the level that swallowed it. A cancel at the outermost level lets the
// exception leave CreateElement unchanged. Other exceptions pass on unreported. The reports
// go to the document of the tag's parser; without one they are skipped, as if not cancelled.
#pragma once

#include <string_view>

#include "html/dom/Element.h"
#include "html/elements/ElementClasses.h"
#include "html/parse/ParsedTag.h"
#include "platform/rtl/StringList.h"

namespace html {

// The class of a new element of tag number type: THTMLPlainText for a parsed text run
// (parsedTextRun and type 62), the input class by the "type" attribute of attributes for 12,
// the table's class otherwise (THTMLElement for a number outside the table).
[[nodiscard]] THTMLElementCreator ElementClassOf(THTMLTagType type, const rtl::TStrings& attributes,
                                                 bool parsedTextRun);

// The element of tag and of everything under it, as the last child of parentElement, or of
// document when parentElement is nil; nil for an end tag, when both are nil, and for a
// document-type tag given with a document (its text becomes the document's TagStr).
THTMLElement* CreateElement(THTMLParsedTag& tag, THTMLDocument* document, THTMLElement* parentElement);

}  // namespace html
