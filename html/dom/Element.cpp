/*
 * Turns an element subtree back into HTML or plain text and reads and writes an element's
 * attributes. GetOuterHTML and GetInnerHTML pass one THTMLWriter down the tree; WriteTree walks it
 * with its own stack, so deep nesting doesn't use up the call stack, and takes each tag from
 * GetTagString, which in turn uses AttributeString. The owner document's ReFormatOutputHTML picks
 * between indented output with added line breaks and faithful output that puts back the stored
 * leading texts. Attributes stay as spans into the source text until MakeList turns them into a
 * string list, which then replaces the spans.
 */
#include "html/dom/Element.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr const char* kNotImplemented = "not implemented yet.";
const std::string kEmptyText;
// Up to this many attributes, each value is looked up in the list itself.
constexpr int32_t kAttributesLookedUpOneByOne = 8;

// Every control character counts as blank, as does the space. The cast keeps bytes from 128 up,
// which are negative where char is signed, from passing as blanks.
bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Nil for nil and for a node of kind nkNode, so callers test the result once before using element
// members.
THTMLElement* AsElement(THTMLDOMNode* node) {
  return node && node->GetNodeKind() != nkNode ? static_cast<THTMLElement*>(node) : nullptr;
}

// Depth of a child met while walking parent at parentDepth.
int32_t ChildDepth(THTMLDOMNode* child, THTMLElement* parent, int32_t parentDepth) {
  // A collection can hold a node whose parent is another element; its depth then comes from the
  // node itself and not from the walk.
  return child->GetParentNode() == parent ? parentDepth + 1 : child->GetDepth();
}

// The end of an element's outer HTML once its inner part stands in out from innerStart on.
void WriteEndPart(THTMLElement* e, int32_t depth, bool reformat, size_t innerStart, detail::THTMLWriter& out) {
  // innerStart lies behind the line break that follows the begin tag, so that break doesn't count
  // here. An inner part "abc" gets CR LF before the end tag; a blank one, or one already ending in
  // CR LF, gets none.
  if (reformat && !out.IsBlankFrom(innerStart) && !out.EndsWithCRLFFrom(innerStart)) out.Append(kCRLF);
  if (EmptyTags.Contains(e->GetTagType())) return;
  std::string end = e->GetTagString(depth, ' ', 1);
  bool blank = rtl::Trim(end).empty();
  out.Append(end);
  if (reformat && !blank) out.Append(kCRLF);
}

// Writes e's outer HTML (outer) or inner HTML (!outer) with an explicit stack, producing the
// same text as the writers' recursive definition.
void WriteTree(THTMLElement* root, int32_t depth, bool outer, detail::THTMLWriter& out) {
  // One element whose children are being written. innerStart is the output size where its inner
  // part begins, next is the index of the child to write next, and writeEnd is false just for the
  // root of an inner-HTML run, whose own tags are left out.
  struct Frame {
    THTMLElement* element;
    int32_t depth;
    size_t innerStart;
    int32_t next;
    bool reformat;
    bool writeEnd;
  };
  std::vector<Frame> stack;

  // Writes the begin part of e and either finishes it or pushes a frame for its children.
  auto open = [&](THTMLElement* e, int32_t d) {
    // For a childless element, kind 0 already gives the whole element, including an end tag where
    // one is required, so no frame and no end part follow.
    if (e->GetChildCount() == 0) {
      out.Append(e->GetTagString(d, ' ', 0));
      return;
    }
    bool reformat = !e->IsFaithful();
    out.Append(e->GetTagString(d, ' ', 0));
    if (reformat) out.Append(kCRLF);
    size_t innerStart = out.Size();
    // A class with its own writers fills in its inner part itself; the begin and end parts around
    // it are still written here, and no frame is pushed.
    if (e->HasOwnWriters()) {
      e->WriteInnerHTML(out, d);
      WriteEndPart(e, d, reformat, innerStart, out);
      return;
    }
    stack.push_back({e, d, innerStart, 0, reformat, true});
  };
  // The inner-HTML rule: in re-format mode every child is followed by CR LF unless the inner
  // part already ends with one.
  auto afterChild = [&out](const Frame& parent) {
    if (parent.reformat && !out.EndsWithCRLFFrom(parent.innerStart)) out.Append(kCRLF);
  };

  if (outer) {
    open(root, depth);
  } else if (root->GetChildCount() > 0) {
    stack.push_back({root, depth, out.Size(), 0, !root->IsFaithful(), false});
  }
  while (!stack.empty()) {
    // This reference dies when open pushes a frame, because the vector may move its storage. After
    // that call only stack.back() may be used.
    Frame& top = stack.back();
    if (top.next < top.element->GetChildCount()) {
      THTMLDOMNode* node = top.element->ChildNodes->GetItem(top.next++);
      THTMLElement* child = AsElement(node);
      size_t before = stack.size();
      if (child) {
        int32_t d = ChildDepth(child, top.element, top.depth);
        if (child->HasOwnWriters()) child->WriteOuterHTML(out, d);
        else open(child, d);
      }
      // An unchanged stack means the child is finished, so its line break is due now. If a frame
      // was pushed, the break waits until that frame is popped below.
      if (stack.size() == before) afterChild(stack.back());
      continue;
    }
    // Copied because pop_back destroys the frame that top refers to, while its end part is still
    // to be written.
    Frame done = top;
    stack.pop_back();
    if (done.writeEnd) WriteEndPart(done.element, done.depth, done.reformat, done.innerStart, out);
    if (!stack.empty()) afterChild(stack.back());
  }
}

}  // namespace

namespace detail {

// nonBlankEnd_ is the position just past the last non-blank character, which lets blank tests
// avoid rescanning the text. It is worked out before the append, while text_.size() is still the
// offset of s: with 5 characters held, appending "ab  " sets it to 7.
void THTMLWriter::Append(std::string_view s) {
  for (size_t i = s.size(); i > 0; --i)
    if (!IsBlankChar(s[i - 1])) {
      nonBlankEnd_ = text_.size() + i;
      break;
    }
  text_.append(s);
}

void THTMLWriter::Append(char c) {
  text_.push_back(c);
  if (!IsBlankChar(c)) nonBlankEnd_ = text_.size();
}

// Both characters must lie at or after start, so a CR LF written before that point is not mistaken
// for the end of the part.
bool THTMLWriter::EndsWithCRLFFrom(size_t start) const {
  size_t n = text_.size();
  return n >= start + 2 && text_[n - 2] == '\r' && text_[n - 1] == '\n';
}

// Finds the last non-blank again among the first from characters; 0 when they are all blank.
void THTMLWriter::Rescan(size_t from) {
  nonBlankEnd_ = 0;
  for (size_t i = from; i > 0; --i)
    if (!IsBlankChar(text_[i - 1])) {
      nonBlankEnd_ = i;
      break;
    }
}

void THTMLWriter::ReplaceFrom(size_t start, std::string_view replacement) {
  std::string copy(replacement);  // replacement may point into text_
  text_.resize(start);
  // If the last non-blank lies before the cut, nonBlankEnd_ is still right and the backward scan
  // is saved.
  if (nonBlankEnd_ > start) Rescan(start);
  Append(copy);
}

void THTMLWriter::TrimLeftFrom(size_t start) {
  if (start >= text_.size() || !IsBlankChar(text_[start])) return;
  size_t k = start;
  while (k < text_.size() && IsBlankChar(text_[k])) ++k;
  text_.erase(start, k - start);
  // The erased run is all blank, so a last non-blank beyond start lies behind the run and moves
  // left by its length. For "abc  de" with start 3, two characters go and the mark falls from 7 to
  // 5.
  if (nonBlankEnd_ > start) nonBlankEnd_ -= k - start;
}

// state_ is one word with three uses: kOpen for nothing held yet, a tagged span block with its
// count and stored bit, or a plain list pointer. The method is const because making the list
// changes only the form in which the attributes are held.
void TAttributeList::MakeList() const {
  if (state_ == kOpen) {
    state_ = reinterpret_cast<uintptr_t>(new rtl::TStringList());
    return;
  }
  MakeListFrom(Spans(), size_t(state_ >> kCountShift), (state_ & kStoredBit) != 0);
}

// A block from a node store goes back to that store, which needs its size and therefore the count;
// other blocks came from the global operator new.
void TAttributeList::FreeSpans(const TSpans* spans, size_t count, bool stored) noexcept {
  void* block = const_cast<TSpans*>(spans);
  if (stored) TNodeStore::Of(block)->Free(block, SpansSize(count));
  else ::operator delete(block);
}

void TAttributeList::MakeListFrom(const TSpans* spans, size_t count, bool stored) const {
  auto list = std::make_unique<rtl::TStringList>();
  list->SetCapacity(int32_t(count));
  const TSpan* lines = spans->Lines();
  for (size_t i = 0; i < count; ++i) {
    const TSpan& span = lines[i];
    const std::string_view name(spans->Source + span.NameStart, span.NameLength);
    // A bare attribute becomes a line without "=", while an empty value gives "name=".
    // AttributeString relies on this difference to write both back as they were.
    if (span.ValueLength == TSpan::kBare) {
      list->Add(std::string(name));
      continue;
    }
    const std::string_view value(spans->Source + span.ValueStart, span.ValueLength);
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append(1, '=').append(value);
    list->Add(std::move(line));
  }
  // The state changes only once the list is complete. If an allocation throws earlier, state_
  // still holds the spans and the unfinished list is freed by its unique_ptr.
  state_ = reinterpret_cast<uintptr_t>(list.release());
  FreeSpans(spans, count, stored);
}

void TAttributeList::FreeHeld() noexcept {
  // Pointer, count and stored bit are all read from state_ before it is reset, since the block
  // can't be freed without them.
  if ((state_ & kTagMask) == kSpansTag) {
    const TSpans* spans = Spans();
    const size_t count = size_t(state_ >> kCountShift);
    const bool stored = (state_ & kStoredBit) != 0;
    state_ = kOpen;
    FreeSpans(spans, count, stored);
  }
  // A list made again while the old one is freed is freed too.
  while (HoldsList()) {
    auto* list = reinterpret_cast<rtl::TStringList*>(state_);
    state_ = kOpen;
    delete list;
  }
}

}  // namespace detail

void THTMLElement::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLDOMNode::Construct(ownerDocument, collection);
  TokenizeInner = true;
  Attributes.Open();
  Lines.Open();
  Style.Open();
}

void THTMLElement::Teardown() noexcept {
  // Attributes still held as spans go straight to the reset, so no list is built just to be
  // cleared.
  if (Attributes.HoldsList()) Attributes->Clear();
  Attributes.reset();
  Style.reset();
  if (Lines.IsMade()) Lines->Clear();
  Lines.reset();
  THTMLDOMNode::Teardown();
}

// Skips the first character without checking it, so tagText must start at the "<": "<a href=x>"
// gives "a" and "<br>" gives "br". Without a space or ">" the result is empty.
std::string THTMLElement::ExtractTagName(std::string_view tagText) {
  size_t end = tagText.find(' ');
  if (end == std::string_view::npos) end = tagText.find('>');
  if (end == std::string_view::npos || end < 1) return {};
  return std::string(tagText.substr(1, end - 1));
}

uint8_t THTMLElement::GetTagType() { return TagType; }

// An element without an owner document is not faithful, so it is written in re-format mode.
bool THTMLElement::IsFaithful() {
  THTMLDocument* document = GetOwnerDocument();
  return document && !document->ReFormatOutputHTML;
}

std::string THTMLElement::AttributeString() const {
  std::string result;
  if (!Attributes.IsMade()) return result;
  const rtl::TStringList& list = *Attributes;
  const int32_t count = list.Count();
  // The value is looked up by name (letter case ignored), so a repeated name is written with
  // its first value. Past a few attributes the first line of every name comes from one table
  // made here, so that a tag with n attributes is written in time linear in n.
  std::unordered_map<std::string, int32_t> firstOfName;
  const bool byTable = count > kAttributesLookedUpOneByOne;
  if (byTable) {
    firstOfName.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      const std::string& line = list.Strings(i);
      const size_t n = line.find('=');
      // emplace leaves an existing entry alone, which keeps the first line of each name, the same
      // one the lookup in the list finds.
      if (n != std::string::npos) firstOfName.emplace(rtl::LowerCase(std::string_view(line).substr(0, n)), i);
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string& line = list.Strings(i);
    std::string_view name = list.Names(i);
    std::string_view value;
    if (!byTable) {
      value = list.Values(name);
    } else if (auto it = firstOfName.find(rtl::LowerCase(name)); it != firstOfName.end()) {
      value = list.ValueFromIndex(it->second);
    }
    // Lines "a=1" and "A=2" come out as "a=1 A=1": each keeps its own spelling but takes the first
    // value. With an empty value, the "=" is written only if the line has one.
    if (i > 0) result.push_back(' ');
    if (!value.empty()) result.append(name).append("=").append(value);
    else if (line.find('=') != std::string::npos) result.append(name).append("=");
    else result.append(line);
  }
  return result;
}

// Kind 0 asks for the begin part, 1 for the end tag, 2 for both tags; a higher kind gives an empty
// string. Indent and stored lead texts exclude each other: re-format mode indents by depth
// characters, faithful mode uses the leads and no indent.
std::string THTMLElement::GetTagString(int32_t depth, char indentChar, uint8_t kind) {
  if (kind > 2) return {};
  bool faithful = IsFaithful();
  std::string indent = faithful || depth <= 0 ? std::string() : std::string(size_t(depth), indentChar);
  static const THTMLNodeText kNoText;
  const THTMLNodeText& lead = faithful ? LeadingText : kNoText;
  const THTMLNodeText& closeLead = faithful ? CloseLeadingText : kNoText;
  std::string attributes = AttributeString();
  std::string name = GetTagName();
  THTMLDocument* document = GetOwnerDocument();
  const char* slash = document && document->GetCloseEmptyTags() ? "/" : "";
  bool with = !attributes.empty();
  std::string space = with ? " " : "";

  if (kind == 1) return indent + closeLead + "</" + name + ">";
  bool hasChildren = GetChildCount() > 0;
  // Kind 0 writes only the begin tag of an element with content; kind 2 writes both tags.
  if (kind == 0 && (hasChildren || !GetText().empty()))
    return indent + lead + "<" + name + space + attributes + ">";
  if (kind == 2 && hasChildren) {
    if (with) return indent + lead + "<" + name + " " + attributes + ">" + closeLead + "</" + name + ">";
    return indent + closeLead + "<" + name + ">" + lead + "</" + name + ">";
  }
  // A childless element: both tags when its end tag is required, with the close lead in
  // front and the lead between the tags; otherwise the begin tag alone.
  if (EndTagRequiredTags.Contains(GetTagType()))
    return indent + closeLead + "<" + name + space + attributes + ">" + lead + "</" + name + ">";
  // Only this form carries the slash: with CloseEmptyTags on, a childless br whose end tag is not
  // required becomes "<br/>".
  return indent + lead + "<" + name + space + attributes + slash + ">";
}

void THTMLElement::WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) { WriteTree(this, depth, true, out); }

void THTMLElement::WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) { WriteTree(this, depth, false, out); }

std::string THTMLElement::GetOuterHTML() {
  detail::THTMLWriter out;
  // Starting at the element's real depth gives the same indent as when the whole document is
  // written.
  WriteOuterHTML(out, GetDepth());
  return out.Take();
}

std::string THTMLElement::GetInnerHTML() {
  detail::THTMLWriter out;
  WriteInnerHTML(out, GetDepth());
  return out.Take();
}

void THTMLElement::SetOuterHTML(const std::string&) {}

// Takes only the direct plain-text children and trims the left of each one, so runs "x " and " y"
// join as "x y". Tabs are removed after decoding, so those that decoding produces go too, and the
// last trim removes blanks that these steps leave in front.
std::string THTMLElement::GetText() {
  std::string text;
  if (!ChildNodes.IsMade()) return text;
  for (THTMLDOMNode* node : *ChildNodes) {
    THTMLElement* child = AsElement(node);
    if (child && child->GetNodeKind() == nkPlainText) text.append(rtl::TrimLeft(child->GetInnerHTML()));
  }
  std::string decoded = DecodeHTMLEntities(text);
  std::string result;
  result.reserve(decoded.size());
  for (char c : decoded)
    if (c != '\t') result.push_back(c);
  std::string_view trimmed = rtl::TrimLeft(result);
  return std::string(trimmed);
}

void THTMLElement::SetText(const std::string& value) {
  if (!value.empty()) throw rtl::Exception(kNotImplemented);
}

std::string THTMLElement::GetInnerText() {
  // acc := TrimLeft(acc) + " " + child's inner text, for every child that is not a text run,
  // on one buffer: each element's accumulator is its segment from start on.
  struct Frame {
    THTMLElement* element;
    size_t start;
    int32_t next;
  };
  detail::THTMLWriter out;
  std::vector<Frame> stack;
  // The element's own text runs come first, wherever they stand among its children: x, a b element
  // holding y, then z gives "xz y".
  out.Append(GetText());
  stack.push_back({this, 0, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.element->GetChildCount()) {
      stack.pop_back();
      continue;
    }
    THTMLElement* child = AsElement(top.element->ChildNodes->GetItem(top.next++));
    if (!child || child->GetNodeKind() == nkPlainText) continue;
    // Trims only this element's segment, never what its ancestors wrote before it. The space added
    // next stays in front if no further child follows: with no own text, one child "a" gives " a",
    // while "a" and "b" give "a b".
    out.TrimLeftFrom(top.start);
    out.Append(' ');
    if (child->HasOwnWriters()) {
      out.Append(child->GetInnerText());
      continue;
    }
    size_t start = out.Size();
    out.Append(child->GetText());
    stack.push_back({child, start, 0});
  }
  return out.Take();
}

void THTMLElement::SetInnerText(const std::string& value) {
  if (!value.empty()) throw rtl::Exception(kNotImplemented);
}

// Unlike GetInnerText, this leaves out the element's own text runs and puts nothing between the
// children: x, then elements holding y and z, gives "yz".
std::string THTMLElement::GetChildrenText() {
  std::string text;
  if (!ChildNodes.IsMade()) return text;
  for (THTMLDOMNode* node : *ChildNodes) {
    THTMLElement* child = AsElement(node);
    if (child && child->GetNodeKind() != nkPlainText) text += child->GetInnerText();
  }
  return text;
}

void THTMLElement::SetChildrenText(const std::string&) { throw rtl::Exception(kNotImplemented); }

std::string THTMLElement::GetTagName() {
  // An unknown tag has no entry in the name table and answers with its stored TagName; a type
  // beyond the table gives an empty name.
  uint8_t type = GetTagType();
  if (type == ttUnknown) return TagName;
  return type < HTMLTagCount ? std::string(HTMLTagNames[type]) : std::string();
}

std::string THTMLElement::GetAttribute(std::string_view name) const {
  if (!Attributes.IsMade()) return {};
  // Blanks outside the quotes are trimmed, those inside are kept. Each end loses at most one
  // quote, and the second emptiness test covers a value that was a single quote character. A
  // missing attribute and an empty one both give an empty string.
  std::string_view value = rtl::Trim(Attributes->Values(name));
  if (!value.empty() && IsQuote(value.front())) value.remove_prefix(1);
  if (!value.empty() && IsQuote(value.back())) value.remove_suffix(1);
  return std::string(value);
}

void THTMLElement::SetAttribute(std::string_view name, std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  // The quotes are stored as part of the value, so AttributeString writes them out unchanged and
  // GetAttribute strips them. An empty value is stored as two quotes and is written as such.
  quoted.append("\"").append(value).append("\"");
  std::string line = rtl::Format("%s=%s", name, quoted);
  int32_t index = Attributes->IndexOfName(name);
  // Replacing the line in place keeps the attribute's position in the written tag; a new name goes
  // to the end.
  if (index >= 0) Attributes->SetStrings(index, std::move(line));
  else Attributes->Add(std::move(line));
}

THTMLElement* THTMLElement::GetParentElement() const { return AsElement(GetParentNode()); }

THTMLElement* THTMLElement::GetChild(int32_t index) const { return AsElement(ChildNodes->GetItem(index)); }

}  // namespace html
