// The shared bases of the element classes and the text-like elements.
//
// THTMLCustomControl links a control to the control it belongs to (ParentControl) and keeps
// the controls that belong to it (ChildControls, which frees none of them). A control that is
// destroyed leaves every ChildControls list it stands in, and a control that is destroyed
// clears the ParentControl of the controls still listed with it, so neither side keeps a
// pointer to a destroyed control.
//
// THTMLLoadableElement carries loadable-content operations that nothing in the decoder calls
// yet; the abstract ones raise EAbstractError unless a class answers them (a link does).
//
// Text runs (THTMLPlainText) hold their text in InnerHTMLText and make no children; comments
// (THTMLComment) hold theirs in TagStr, with the markers "<#TAB>", "<#CR>", "<#LF>" and
// "<#CRLF>" standing for those characters. Both are written with a front: nothing when their
// text is empty; (depth + 1) blanks in a re-formatting document; their LeadingText otherwise,
// also without an owner document. Scripts and style elements write what any element writes
// and then remove every "<!--" and every "-->" from it, their own tags included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "html/dom/Element.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLCustomControl : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLCustomControl"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  [[nodiscard]] THTMLCustomControl* GetParentControl() const { return ParentControl; }
  // Sets ParentControl and lists this control with control unless it is listed there already.
  // A previous parent control keeps its entry.
  void SetParentControl(THTMLCustomControl* control);
  void AddControl(THTMLCustomControl* control);
  // Index in ChildControls; -1 when absent.
  [[nodiscard]] int32_t IndexOfControl(const THTMLCustomControl* control) const;

  THTMLCustomControl* ParentControl = nullptr;
  // Non-owning: emptied without freeing before it is freed. Made when first read, so that a
  // control no other control joins keeps no list.
  detail::TMadeOnUse<THTMLElementCollection, THTMLCustomControl> ChildControls{this};

protected:
  void Teardown() noexcept override;
};

#define HTML_DECLARE_ELEMENT(Name, Parent)                                   \
  class Name : public Parent {                                               \
  public:                                                                    \
    const char* ClassName() const override { return #Name; }                 \
  }

HTML_DECLARE_ELEMENT(THTMLControl, THTMLCustomControl);

class THTMLLoadableElement : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLLoadableElement"; }

  // Abstract: raise EAbstractError unless a class answers them.
  [[nodiscard]] virtual std::string GetContentText();
  [[nodiscard]] virtual std::string GetContentSource();
  [[nodiscard]] virtual int32_t GetContentSize();
  [[nodiscard]] virtual int32_t GetLoadState() const { return loadState_; }
  virtual void SetLoadState(int32_t value) { loadState_ = value; }
  // Raises Exception "not implemented yet".
  virtual void LoadContent();
  [[nodiscard]] virtual int64_t GetLoadTime() const { return loadTime_; }
  virtual void SetLoadTime(int64_t value) { loadTime_ = value; }
  virtual void BeginLoad() {}
  virtual void LoadProgress(int32_t progress, int32_t maximum) { (void)progress, (void)maximum; }
  virtual void EndLoad() {}
  virtual void CancelLoad() {}

protected:
  void Teardown() noexcept override;

private:
  int32_t loadState_ = 0;
  std::unique_ptr<rtl::TObject> content_;
  int64_t loadTime_ = 0;
};

class THTMLScript : public THTMLLoadableElement {
public:
  const char* ClassName() const override { return "THTMLScript"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;
  void EndLoad() override {}
  void CancelLoad() override {}

  // Made when first read: nothing in the decoder reads them.
  detail::TMadeOnUse<rtl::TStringList> ScriptLines;
  detail::TMadeOnUse<rtl::TStringList> ScriptEvents;

protected:
  void Teardown() noexcept override;
  [[nodiscard]] bool HasOwnWriters() const override { return true; }
  void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) override;
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) override;
};

class THTMLLink : public THTMLLoadableElement {
public:
  const char* ClassName() const override { return "THTMLLink"; }
  // An empty text, the "href" attribute and 0.
  [[nodiscard]] std::string GetContentText() override { return {}; }
  [[nodiscard]] std::string GetContentSource() override { return GetAttribute("href"); }
  [[nodiscard]] int32_t GetContentSize() override { return 0; }
};

class THTMLStyleElement : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLStyleElement"; }

protected:
  [[nodiscard]] bool HasOwnWriters() const override { return true; }
  void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) override;
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) override;
};

// A text run; its tag number is always 62.
class THTMLPlainText : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLPlainText"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkPlainText; }
  [[nodiscard]] uint8_t GetTagType() override { return ttText; }

  // Stores the text; makes no children.
  void SetInnerHTMLIn(detail::TInnerHTMLBuild* build, std::string value) override;
  [[nodiscard]] std::string GetInnerHTML() override { return InnerHTMLText; }
  // The text with its entity references decoded.
  [[nodiscard]] std::string GetInnerText() override;
  [[nodiscard]] std::string GetText() override { return GetInnerText(); }
  // Raises "not implemented yet." for a non-empty text, as the element's SetInnerText does.
  void SetText(const std::string& value) override { SetInnerText(value); }
  [[nodiscard]] std::string GetChildrenText() override { return {}; }

protected:
  [[nodiscard]] bool HasOwnWriters() const override { return true; }
  void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) override;
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) override;
};

// A comment; its tag number is always 89.
class THTMLComment : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLComment"; }
  [[nodiscard]] uint8_t GetTagType() override { return ttComment; }
  [[nodiscard]] std::string GetInnerText() override { return {}; }
  [[nodiscard]] std::string GetChildrenText() override { return {}; }

protected:
  [[nodiscard]] bool HasOwnWriters() const override { return true; }
  // TagStr with its markers expanded, behind the front.
  void WriteOuterHTML(detail::THTMLWriter& out, int32_t depth) override;
  // TagStr with its markers and the references "&#09;", "&#13;", "&#10;" expanded.
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) override;
};

HTML_DECLARE_ELEMENT(THTMLText, THTMLElement);
HTML_DECLARE_ELEMENT(THTMLFont, THTMLText);
HTML_DECLARE_ELEMENT(THTMLBold, THTMLFont);

namespace detail {
// The comment markers replaced by their characters, every occurrence, letter case ignored.
[[nodiscard]] std::string ExpandCommentMarkers(std::string_view text);
}  // namespace detail

}  // namespace html
