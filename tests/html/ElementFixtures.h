// Helpers for the element class tests: a document root, and elements made as the factory makes
// them (constructor, then tag number, attributes and tag text, then the steps that need them)
// or through their constructor alone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "html/elements/ElementClasses.h"

namespace html::testing {

inline TNodePtr<THTMLDocument> NewDocument() {
  TNodePtr<THTMLDocument> doc = CreateRoot<THTMLDocument>();
  doc->AllNodes->Clear(true);  // as a load leaves it: the initial frameset is gone
  return doc;
}

// An element of class T under parent, made from a tag with these attribute lines and text.
template <class T>
T* Parsed(THTMLElement* parent, uint8_t tag, std::vector<std::string> attributes = {}, std::string tagText = {}) {
  T* e = Create<T>(parent->GetOwnerDocument(), parent->ChildNodes.get());
  e->Attributes->Clear();
  for (std::string& a : attributes) e->Attributes->Add(std::move(a));
  e->TagType = tag;
  e->SetTagStr(std::move(tagText));
  e->TagCopied();
  return e;
}

// An element of class T under parent, made through its constructor alone.
template <class T>
T* Built(THTMLElement* parent) {
  return CreateConstructed<T>(parent->GetOwnerDocument(), parent->ChildNodes.get());
}

inline THTMLPlainText* TextRun(THTMLElement* parent, std::string text, std::string lead = {}) {
  auto* t = Create<THTMLPlainText>(parent->GetOwnerDocument(), parent->ChildNodes.get());
  t->SetInnerHTML(std::move(text));
  t->LeadingText = std::move(lead);
  return t;
}

}  // namespace html::testing
