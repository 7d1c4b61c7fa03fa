// THTMLElement: the element core (tag number, tag name, attribute lines) and the HTML writers:
// tag strings, outer HTML, inner HTML, inner text, children text and own text. Main thread only.
//
// Writer modes: faithful when the element's owner document exists and has ReFormatOutputHTML
// off (the leading texts kept from the source are written back, nothing is added); re-format
// otherwise (every tag indented by one blank per ancestor, CR LF line breaks added). Each
// element is written in its own owner document's mode.
//
// The tree writers walk the tree with a loop and one output buffer, so any depth is written in
// bounded stack. A class that writes itself differently (text runs, comments, scripts, styles,
// frames) overrides WriteOuterHTML / WriteInnerHTML and answers true from HasOwnWriters; the
// walkers then call its writers and its GetInnerText instead of walking into it.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "html/dom/Node.h"
#include "html/dom/NodeStore.h"
#include "html/parse/Tags.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLElement;
class THTMLLineFacts;
class THTMLParsedTag;

// Keeps its owner element; nothing else reads it.
class THTMLStyle : public rtl::TPersistent {
public:
  explicit THTMLStyle(THTMLElement* owner) : owner_(owner) {}
  const char* ClassName() const override { return "THTMLStyle"; }
  [[nodiscard]] THTMLElement* GetOwner() const { return owner_; }

private:
  THTMLElement* owner_;
};

namespace detail {
// One running inner-HTML build (html/dom/InnerHTML.cpp): the stack of elements whose children
// one SetInnerHTML call is building, and the line facts it lends their ancestors.
class TInnerHTMLBuild;

// The output buffer of the HTML writers. It remembers where its last non-blank character
// (code above 32) stands, so that "is this segment blank" costs O(1).
class THTMLWriter {
public:
  void Append(std::string_view s);
  void Append(char c);
  [[nodiscard]] size_t Size() const { return text_.size(); }
  // Whether text from start on holds only codes up to 32 (also when it is empty).
  [[nodiscard]] bool IsBlankFrom(size_t start) const { return nonBlankEnd_ <= start; }
  [[nodiscard]] bool EndsWithCRLFFrom(size_t start) const;
  [[nodiscard]] std::string_view View() const { return text_; }
  // Replaces the text from start on (used by writers that edit what they wrote).
  void ReplaceFrom(size_t start, std::string_view replacement);
  // Removes the blanks and control characters at start.
  void TrimLeftFrom(size_t start);
  [[nodiscard]] std::string Take() { return std::move(text_); }

private:
  void Rescan(size_t from);
  std::string text_;
  size_t nonBlankEnd_ = 0;  // one past the last non-blank character; 0 when none
};
// The attribute list of an element: made on first use as TMadeOnUse makes its object, and,
// for an element made from a parsed tag, kept until then as spans of the load's source text
// that the element holds (each span one "name=value" line, or a bare "name"). Reading the
// list in any way makes it from the spans first, with the same lines a copy of the tag's
// attributes would have given.
class TAttributeList {
public:
  // One line: the name, and the value or kBare for a line without one.
  struct TSpan {
    static constexpr uint32_t kBare = 0xFFFFFFFFu;
    uint32_t NameStart;
    uint32_t NameLength;
    uint32_t ValueStart;
    uint32_t ValueLength;
  };
  TAttributeList() = default;
  TAttributeList(const TAttributeList&) = delete;
  TAttributeList& operator=(const TAttributeList&) = delete;
  ~TAttributeList() { Free(); }
  void Open() {
    if (state_ == kClosed) state_ = kOpen;
  }
  // Frees the list or the spans; the holder holds nothing from now on.
  void reset() {
    Free();
    state_ = kClosed;
  }
  // Keeps count lines as spans of source (an open holder with nothing made only; the caller
  // keeps source alive for the element's life), in a block of store when it is given and the
  // block fits it. Does nothing otherwise.
  template <class Span>
  void ViewLines(const char* source, const Span* spans, uint32_t count, TNodeStore* store);
  [[nodiscard]] rtl::TStringList* get() const {
    if (state_ == kOpen || (state_ & kTagMask) == kSpansTag) MakeList();
    return HoldsList() ? reinterpret_cast<rtl::TStringList*>(state_) : nullptr;
  }
  rtl::TStringList* operator->() const { return get(); }
  rtl::TStringList& operator*() const { return *get(); }
  explicit operator bool() const { return state_ != kClosed; }
  // Whether there are lines to read: the list has been made, or spans wait to become it.
  [[nodiscard]] bool IsMade() const { return HoldsList() || (state_ & kTagMask) == kSpansTag; }
  // Whether the list itself has been made.
  [[nodiscard]] bool HoldsList() const { return state_ > kOpen && (state_ & kTagMask) == 0; }

private:
  struct TSpans {
    const char* Source;
    // The spans follow the header in the same block.
    [[nodiscard]] const TSpan* Lines() const { return reinterpret_cast<const TSpan*>(this + 1); }
  };
  static_assert(sizeof(TSpans) % alignof(TSpan) == 0);
  static constexpr uintptr_t kClosed = 0;
  static constexpr uintptr_t kOpen = 1;
  static constexpr uintptr_t kTagMask = 3;
  static constexpr uintptr_t kSpansTag = 3;
  // The number of spans stands in the top bits of state_, above any address of the block, and
  // below it the bit that tells a block of a node store from one of the general heap.
  static constexpr int kStoredShift = 48;
  static constexpr uintptr_t kStoredBit = uintptr_t(1) << kStoredShift;
  static constexpr int kCountShift = kStoredShift + 1;
  static constexpr uint32_t kMostSpans = 0x7FFF;
  static_assert(sizeof(uintptr_t) == 8);
  [[nodiscard]] const TSpans* Spans() const {
    return reinterpret_cast<const TSpans*>(state_ & (kStoredBit - 1) & ~kTagMask);
  }
  [[nodiscard]] static size_t SpansSize(size_t count) { return sizeof(TSpans) + sizeof(TSpan) * count; }
  static void FreeSpans(const TSpans* spans, size_t count, bool stored) noexcept;
  void MakeList() const;
  void MakeListFrom(const TSpans* spans, size_t count, bool stored) const;
  void Free() noexcept {
    if (state_ > kOpen) FreeHeld();
  }
  void FreeHeld() noexcept;
  // 0 closed, 1 open, a list, or a TSpans block with kSpansTag in its low bits and the number
  // of spans in its top bits.
  mutable uintptr_t state_ = kClosed;
};

template <class Span>
void TAttributeList::ViewLines(const char* source, const Span* spans, uint32_t count, TNodeStore* store) {
  if (state_ != kOpen || count == 0) return;
  const size_t size = SpansSize(count);
  const bool stored = store && TNodeStore::Fits(size);
  void* block = stored ? store->Allocate(size) : ::operator new(size);
  auto* header = new (block) TSpans{source};
  auto* lines = reinterpret_cast<TSpan*>(header + 1);
  for (uint32_t i = 0; i < count; ++i)
    new (lines + i) TSpan{spans[i].NameStart, spans[i].NameLength, spans[i].ValueStart, spans[i].ValueLength};
  const auto address = reinterpret_cast<uintptr_t>(header);
  state_ = address | kSpansTag;
  // More spans than the top bits count (or a block whose address reaches them): the list is
  // made at once.
  if (count > kMostSpans || (address >> kStoredShift) != 0) MakeListFrom(header, count, stored);
  else state_ |= (uintptr_t(count) << kCountShift) | (stored ? kStoredBit : 0);
}
}  // namespace detail

class THTMLElement : public THTMLDOMNode {
public:
  THTMLElement() = default;
  const char* ClassName() const override { return "THTMLElement"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkElement; }

  // The class whose size tells a class that adds no member (THTMLDOMNode's plain records).
  using TElementCore = THTMLElement;

  // The node construction, then TokenizeInner, the attribute list, the line list and the style.
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;
  [[nodiscard]] bool FreesNothing() const noexcept override {
    return THTMLDOMNode::FreesNothing() && !TagName.IsCopy() && !InnerHTMLText.IsCopy() && !Attributes.IsMade() &&
           !Style.IsMade() && !Lines.IsMade();
  }

  // The characters from the second up to the first blank, or up to the first ">" when there
  // is no blank; empty when there is neither. The first character is taken to be "<".
  [[nodiscard]] virtual std::string ExtractTagName(std::string_view tagText);
  [[nodiscard]] virtual uint8_t GetTagType();
  // One tag as text: kind 0 the begin tag, 1 the end tag, 2 the whole element without its
  // content; any other kind gives an empty string. depth indent characters in re-format mode.
  [[nodiscard]] virtual std::string GetTagString(int32_t depth, char indentChar, uint8_t kind);

  // Override WriteInnerHTML / WriteOuterHTML to change these.
  [[nodiscard]] virtual std::string GetInnerHTML();
  // Replaces the children: frees every descendant and keeps the text in InnerHTMLText. Raises
  // Exception when a load, parse or inner-HTML change already runs on the owner document.
  void SetInnerHTML(std::string value) { SetInnerHTMLIn(nullptr, std::move(value)); }
  // SetInnerHTML as one step of build, the inner-HTML build that gives this element the lines
  // of value (nil for a change of its own): the element's children are then built by that
  // build's loop rather than by a build of their own. Override this to change SetInnerHTML.
  virtual void SetInnerHTMLIn(detail::TInnerHTMLBuild* build, std::string value);
  // The inner text of every child that is not a text run, without separators.
  [[nodiscard]] virtual std::string GetChildrenText();
  // Raises Exception "not implemented yet." whatever the value.
  virtual void SetChildrenText(const std::string& value);
  [[nodiscard]] virtual std::string GetOuterHTML();
  // Ignores the value.
  virtual void SetOuterHTML(const std::string& value);
  [[nodiscard]] virtual std::string GetInnerText();
  // Raises Exception "not implemented yet." for a non-empty value; an empty value does nothing.
  virtual void SetInnerText(const std::string& value);
  // The element's own text: its text runs' inner HTML, left-trimmed, joined, entities decoded,
  // TABs deleted, left-trimmed again.
  [[nodiscard]] virtual std::string GetText();
  // Raises Exception "not implemented yet." for a non-empty value; an empty value does nothing.
  virtual void SetText(const std::string& value);

  // TagName for tag number 94, else the name of the tag number.
  [[nodiscard]] std::string GetTagName();
  // The value of the first attribute of that name (letter case ignored), trimmed, with one
  // leading and one trailing quote character (either kind) dropped.
  [[nodiscard]] std::string GetAttribute(std::string_view name) const;
  // Replaces the first attribute of that name, or appends one, with name="value" (the value is
  // written between double quotes as given, not escaped).
  void SetAttribute(std::string_view name, std::string_view value);
  [[nodiscard]] std::string GetTitle() const { return GetAttribute("title"); }
  [[nodiscard]] std::string GetName() const { return GetAttribute("name"); }
  void SetName(std::string_view value) { SetAttribute("name", value); }
  // The parent when it is an element; nil otherwise.
  [[nodiscard]] THTMLElement* GetParentElement() const;
  // The child at index (EListError for a bad index); nil when that child is no element.
  [[nodiscard]] THTMLElement* GetChild(int32_t index) const;

  // True when the owner document asks for faithful output.
  [[nodiscard]] bool IsFaithful();

  // The element factory (html/elements/ElementFactory.cpp) defines these three, so that the
  // core makes children of every class without knowing the classes. A new child of this
  // element, of the class of the parsed tag, with the tag's attributes, numbers, name, line,
  // column and text; nil for an end tag. A class-library exception while it is made is
  // reported to the owner document (code 4096, the tag's line and column) and passes on only
  // when the handler cancels; the answer is then whatever was made before the failure.
  THTMLElement* CreateChildFromTag(THTMLParsedTag& tag);
  // A new child made from one line of HTML: a text run for a line that is no tag line, nil for
  // an end tag, otherwise an element of the line's class with its attributes and number, the
  // line as its tag text. Line, Column and TagName stay unset.
  THTMLElement* CreateChildFromText(std::string_view line);
  // A new text run (THTMLPlainText) as the last child, holding text as its inner HTML.
  THTMLElement* CreateTextChild(std::string text);

  // The inner-HTML builder's close-line search: the index in Lines of the line that closes the
  // begin line at startLine for tag number tagNo, or -1. When Lines hold none, the parent
  // element is asked for the lines up to the close line (PullLines), which are appended here.
  [[nodiscard]] int32_t FindCloseLine(int32_t startLine, THTMLTagType tagNo) {
    return FindCloseLineIn(nullptr, startLine, tagNo);
  }
  // The same search run by build (nil outside a build), which keeps the facts it reads.
  [[nodiscard]] int32_t FindCloseLineIn(detail::TInnerHTMLBuild* build, int32_t startLine,
                                        THTMLTagType tagNo);
  // Hands child the lines of this element after the child's Column up to the close line of
  // its nested begin line (child's Line + offset + 1, in this element's lines); false when
  // there is none. The child's Column becomes the close line.
  [[nodiscard]] bool PullLines(THTMLElement& child, int32_t offset, std::string& text, THTMLTagType tagNo);
  // PulledLineCount, which is then reset to 0.
  [[nodiscard]] int32_t TakePulledCount();

  // Runs the steps that need the element's tag text, attributes, number, name, line and column.
  // The element factory calls it after copying those from a parsed tag or a line of text; an
  // element made by its construction alone gets it at the end of CreateConstructed.
  virtual void TagCopied() {}

  uint8_t TagType = 0;
  bool TokenizeInner = false;

private:
  // Here rather than with the other private members, so that the small members share one word.
  bool attributesFromTag_ = false;

public:
  int32_t PulledLineCount = 0;
  THTMLNodeText TagName;
  // Made when first read.
  detail::TMadeOnUse<THTMLStyle, THTMLElement> Style{this};
  THTMLNodeText InnerHTMLText;
  // Made when first read (an element whose inner HTML is never set keeps no line list).
  detail::TMadeOnUse<rtl::TStringList> Lines;
  // Made when first read or given (a text run has none); an element made from a parsed tag
  // keeps the tag's lines as spans of the source until then.
  detail::TAttributeList Attributes;

  // The writers behind GetOuterHTML and GetInnerHTML, for the element at depth (its number of
  // ancestors), appending to out. A class that overrides them answers true from HasOwnWriters.
  [[nodiscard]] virtual bool HasOwnWriters() const { return false; }
  virtual void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth);
  virtual void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth);

protected:
  void Teardown() noexcept override;

  // True for an element the factory makes from a parsed tag or a line of HTML: the factory
  // replaces its attribute list with the tag's right after construction, so an attribute a
  // Construct would set as a default is never read and need not be made.
  [[nodiscard]] bool AttributesComeFromTag() const { return attributesFromTag_; }

  // The attribute texts of all lines, joined by single blanks.
  [[nodiscard]] std::string AttributeString() const;

private:
  friend class detail::TInnerHTMLBuild;
  template <class T>
  friend T* CreateFromTag(THTMLDocument* ownerDocument, THTMLNodeCollection* collection);
  // While SetInnerHTML builds this element's children, or one of its descendants' children:
  // the facts of every line of Lines.
  [[nodiscard]] THTMLLineFacts* LineFacts() const { return static_cast<THTMLLineFacts*>(LentLineFacts()); }
};

// Makes an element of class T as Create does, marked as one whose attribute list the factory
// replaces with a tag's right after construction (AttributesComeFromTag). Only this element
// takes the mark: elements its Construct makes on the way keep their defaults.
template <class T>
T* CreateFromTag(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  static_assert(std::is_base_of_v<THTMLElement, T>, "elements only");
  T* element = detail::NewNode<T>(ownerDocument);
  static_cast<THTMLElement*>(element)->attributesFromTag_ = true;
  detail::ConstructNode(element, ownerDocument, collection);
  return element;
}

}  // namespace html
