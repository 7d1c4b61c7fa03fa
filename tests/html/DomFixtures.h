// Small element classes for the DOM core tests: a text run, head, body and base stand-ins, and a
// tree builder. They follow the node life cycle of html/Node.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "html/parse/Tags.h"

namespace html::testing {

// A document as a load leaves it before the new tree is built: its initial frameset is gone.
inline TNodePtr<THTMLDocument> EmptyDocument() {
  TNodePtr<THTMLDocument> doc = CreateRoot<THTMLDocument>();
  doc->AllNodes->Clear(true);
  return doc;
}

// A text run: writes its text with the front of a text run (depth + 1 blanks when re-formatting,
// its leading text otherwise).
class TTestText : public THTMLElement {
public:
  const char* ClassName() const override { return "TTestText"; }
  THTMLNodeKind GetNodeKind() const override { return nkPlainText; }
  uint8_t GetTagType() override { return ttText; }
  void SetInnerHTMLIn(detail::TInnerHTMLBuild*, std::string value) override { InnerHTMLText = std::move(value); }
  bool HasOwnWriters() const override { return true; }
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t) override { out.Append(InnerHTMLText); }
  void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) override {
    if (InnerHTMLText.empty()) return;
    THTMLDocument* document = GetOwnerDocument();
    if (document && document->ReFormatOutputHTML) out.Append(std::string(size_t(depth + 1), ' '));
    else out.Append(LeadingText);
    out.Append(InnerHTMLText);
  }
  std::string GetInnerText() override { return DecodeHTMLEntities(InnerHTMLText); }
  std::string GetText() override { return GetInnerText(); }
};

// Head and body stand-ins that link themselves to the document as the real ones do.
class TTestHeader : public THTMLElement {
public:
  const char* ClassName() const override { return "TTestHeader"; }
  THTMLNodeKind GetNodeKind() const override { return nkHeader; }
  void Construct(THTMLDocument* d, THTMLNodeCollection* c) override {
    THTMLElement::Construct(d, c);
    if (THTMLDocument* document = GetOwnerDocument()) document->SetHeader(this);
  }

protected:
  void Teardown() noexcept override {
    if (THTMLDocument* document = GetOwnerDocument()) document->SetHeader(nullptr);
    THTMLElement::Teardown();
  }
};

class TTestBody : public THTMLElement {
public:
  const char* ClassName() const override { return "TTestBody"; }
  THTMLNodeKind GetNodeKind() const override { return nkBody; }
  void Construct(THTMLDocument* d, THTMLNodeCollection* c) override {
    THTMLElement::Construct(d, c);
    if (THTMLDocument* document = GetOwnerDocument()) document->SetBody(this);
  }

protected:
  void Teardown() noexcept override {
    if (THTMLDocument* document = GetOwnerDocument()) document->SetBody(nullptr);
    THTMLElement::Teardown();
  }
};

class TTestBase : public THTMLElement {
public:
  THTMLNodeKind GetNodeKind() const override { return nkBase; }
};

// Makes an element of class T with a tag number under parent.
template <class T = THTMLElement>
T* Add(THTMLElement* parent, uint8_t tag, std::vector<std::string> attributes = {}) {
  T* e = Create<T>(parent->GetOwnerDocument(), parent->ChildNodes.get());
  e->TagType = tag;
  for (std::string& a : attributes) e->Attributes->Add(std::move(a));
  return e;
}

inline TTestText* AddText(THTMLElement* parent, std::string text, std::string lead = {}) {
  TTestText* t = Create<TTestText>(parent->GetOwnerDocument(), parent->ChildNodes.get());
  t->SetInnerHTML(std::move(text));
  t->LeadingText = std::move(lead);
  return t;
}

}  // namespace html::testing
