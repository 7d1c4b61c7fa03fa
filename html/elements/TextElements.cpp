/*
 * Links controls to their parents, raises the errors of the loadable-content operations, and
 * writes the markup of scripts, styles, text runs and comments. SetParentControl is the entry to
 * the control links and passes on to AddControl; Teardown undoes them from the parent's side.
 * Scripts and styles let their base class write first and then edit what it added to the shared
 * writer, so the writer's size is taken before the base call. Text runs and comments bypass the
 * base writers and share WriteWithFront for the outer form.
 */
#include "html/elements/TextElements.h"

#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

constexpr rtl::TReplaceFlags kAllIgnoreCase = rtl::rfReplaceAll | rtl::rfIgnoreCase;

// Being noreturn, it lets the abstract getters that call it end without a return value.
[[noreturn]] void RaiseAbstract() { throw rtl::EAbstractError("Abstract Error"); }

// Removes every "<!--", then every "-->", from what the writer holds from start on.
void DropCommentMarkers(detail::THTMLWriter& out, size_t start) {
  // The writer may already hold the output of earlier nodes; only the part from start on is looked
  // at and replaced.
  std::string_view written = out.View().substr(start);
  if (written.find("<!--") == std::string_view::npos && written.find("-->") == std::string_view::npos) return;
  // Begin markers go first, so an end marker that their removal joins together is still caught:
  // "-<!--->" becomes "-->" and then an empty text.
  std::string text = rtl::StringReplace(written, "<!--", "", kAllIgnoreCase);
  text = rtl::StringReplace(text, "-->", "", kAllIgnoreCase);
  out.ReplaceFrom(start, text);
}

// The front of a text run or comment whose written text is text.
void WriteWithFront(THTMLElement& node, std::string_view text, int32_t depth, detail::THTMLWriter& out) {
  if (text.empty()) return;
  THTMLDocument* document = node.GetOwnerDocument();
  // A negative depth counts as 0, so the front has at least one blank; depth 3 gives four.
  if (document && document->ReFormatOutputHTML) out.Append(std::string(size_t(depth < 0 ? 0 : depth) + 1, ' '));
  else out.Append(node.LeadingText);
  out.Append(text);
}

}  // namespace

namespace detail {

// Each marker is matched with its closing ">", so the "<#CR>" pass does not bite into "<#CRLF>".
std::string ExpandCommentMarkers(std::string_view text) {
  std::string s = rtl::StringReplace(text, "<#TAB>", "\t", kAllIgnoreCase);
  s = rtl::StringReplace(s, "<#CR>", "\r", kAllIgnoreCase);
  s = rtl::StringReplace(s, "<#LF>", "\n", kAllIgnoreCase);
  return rtl::StringReplace(s, "<#CRLF>", "\r\n", kAllIgnoreCase);
}

}  // namespace detail

// THTMLCustomControl

void THTMLCustomControl::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  ChildControls.Open();
}

// With a null control only ParentControl is cleared; no list is touched.
void THTMLCustomControl::SetParentControl(THTMLCustomControl* control) {
  ParentControl = control;
  // Asked of the control's records, not by a scan, so a table that gets a row for each of n
  // cells takes them in linear time.
  const bool listed = control && control->ChildControls.IsMade() && control->ChildControls->Holds(this);
  if (control && !listed) control->AddControl(this);
}

// Sets no ParentControl and does not look for an existing entry; SetParentControl does both before
// it calls here.
void THTMLCustomControl::AddControl(THTMLCustomControl* control) {
  if (ChildControls) ChildControls->Add(control);
}

int32_t THTMLCustomControl::IndexOfControl(const THTMLCustomControl* control) const {
  return ChildControls.IsMade() ? ChildControls->IndexOf(control) : -1;
}

void THTMLCustomControl::Teardown() noexcept {
  if (ChildControls.IsMade()) {
    for (const THTMLDOMNode* node : *ChildControls) {
      auto* control = const_cast<THTMLCustomControl*>(dynamic_cast<const THTMLCustomControl*>(node));
      // A control that moved on to another parent is still listed here, so only links that point
      // to this control are cleared.
      if (control && control->ParentControl == this) control->ParentControl = nullptr;
    }
    // Emptied without freeing before the reset, because the listed controls are not owned by this
    // list.
    ChildControls->Clear(false);
  }
  ChildControls.reset();
  THTMLElement::Teardown();
}

// THTMLLoadableElement

std::string THTMLLoadableElement::GetContentText() { RaiseAbstract(); }
std::string THTMLLoadableElement::GetContentSource() { RaiseAbstract(); }
int32_t THTMLLoadableElement::GetContentSize() { RaiseAbstract(); }

void THTMLLoadableElement::LoadContent() { throw rtl::Exception("not implemented yet"); }

void THTMLLoadableElement::Teardown() noexcept {
  content_.reset();
  THTMLElement::Teardown();
}

// THTMLScript

void THTMLScript::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLLoadableElement::Construct(ownerDocument, collection);
  ScriptLines.Open();
  ScriptEvents.Open();
}

void THTMLScript::Teardown() noexcept {
  ScriptEvents.reset();
  ScriptLines.reset();
  THTMLLoadableElement::Teardown();
}

void THTMLScript::WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) {
  // Marks where this script's output begins, so that the markers of nodes written earlier stay.
  size_t start = out.Size();
  THTMLLoadableElement::WriteOuterHTML(out, depth);
  DropCommentMarkers(out, start);
}

void THTMLScript::WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) {
  size_t start = out.Size();
  THTMLLoadableElement::WriteInnerHTML(out, depth);
  DropCommentMarkers(out, start);
}

// THTMLStyleElement

void THTMLStyleElement::WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) {
  size_t start = out.Size();
  THTMLElement::WriteOuterHTML(out, depth);
  DropCommentMarkers(out, start);
}

void THTMLStyleElement::WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) {
  size_t start = out.Size();
  THTMLElement::WriteInnerHTML(out, depth);
  DropCommentMarkers(out, start);
}

// THTMLPlainText

void THTMLPlainText::SetInnerHTMLIn(detail::TInnerHTMLBuild*, std::string value) { InnerHTMLText = std::move(value); }

// Decoded anew on each call; the stored text keeps its references, and the writers put them out
// unchanged.
std::string THTMLPlainText::GetInnerText() { return DecodeHTMLEntities(InnerHTMLText); }

void THTMLPlainText::WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) {
  WriteWithFront(*this, InnerHTMLText, depth, out);
}

void THTMLPlainText::WriteInnerHTML(detail::THTMLWriter& out, int32_t) { out.Append(InnerHTMLText); }

// THTMLComment

void THTMLComment::WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) {
  WriteWithFront(*this, detail::ExpandCommentMarkers(GetTagStr()), depth, out);
}

// Differs from the outer form in two ways: no front is written, and the three numeric references
// are expanded. For "a<#LF>b&#10;c" the outer form keeps "&#10;", while this one has two line
// feeds.
void THTMLComment::WriteInnerHTML(detail::THTMLWriter& out, int32_t) {
  std::string s = detail::ExpandCommentMarkers(GetTagStr());
  s = rtl::StringReplace(s, "&#09;", "\t", kAllIgnoreCase);
  s = rtl::StringReplace(s, "&#13;", "\r", kAllIgnoreCase);
  out.Append(rtl::StringReplace(s, "&#10;", "\n", kAllIgnoreCase));
}

}  // namespace html
