// Images, anchors, parametric objects and their parameters, framesets and frames.
//
// Images and anchors register with their document. An object, embed or applet (and a table
// head or caption, which are objects here) keeps the parameters written directly inside it
// (Params); destroying it destroys them. A frameset becomes its document's frameset and keeps
// the frames written directly inside it (Frames). Every frame owns an inner document, its only
// child, made with navigation and parsing switched off and with the progress handler its outer
// document has at that moment; the frame frees it only while it is still the frame's child.
// A frame's inner HTML is empty, so the inner document is never written. InitialFrameSet
// (declared with the document) gives a new document its frameset child.
#pragma once

#include <cstdint>
#include <memory>

#include "html/elements/TextElements.h"

namespace html {

class THTMLFrame;

class THTMLImage : public THTMLLoadableElement {
public:
  const char* ClassName() const override { return "THTMLImage"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

protected:
  void Teardown() noexcept override;
};

class THTMLAnchor : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLAnchor"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

protected:
  void Teardown() noexcept override;
};

class THTMLParametricObject : public THTMLControl {
public:
  const char* ClassName() const override { return "THTMLParametricObject"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  std::unique_ptr<THTMLParamsCollection> Params;

protected:
  void Teardown() noexcept override;
};

HTML_DECLARE_ELEMENT(THTMLObject, THTMLParametricObject);
HTML_DECLARE_ELEMENT(THTMLEmbed, THTMLParametricObject);
HTML_DECLARE_ELEMENT(THTMLApplet, THTMLParametricObject);
HTML_DECLARE_ELEMENT(THTMLTableHead, THTMLObject);
HTML_DECLARE_ELEMENT(THTMLCaption, THTMLObject);

// Joins the Params of its direct parent when that is a parametric object.
class THTMLParam : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLParam"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

protected:
  void Teardown() noexcept override;
};

class THTMLFrameSet : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLFrameSet"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  void AddFrame(THTMLFrame* frame);
  void RemoveFrame(THTMLFrame* frame);

  std::unique_ptr<THTMLFramesCollection> Frames;

protected:
  void Teardown() noexcept override;
};

class THTMLFrame : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLFrame"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // Leaves the current frameset, then joins frameSet; nothing when it is the current one.
  void SetFrameSet(THTMLFrameSet* frameSet);
  // The inner document; nil once it is gone.
  [[nodiscard]] THTMLDocument* GetDocument() const;
  [[nodiscard]] std::string GetInnerHTML() override { return {}; }

  THTMLFrameSet* FrameSet = nullptr;

protected:
  void Teardown() noexcept override;
  [[nodiscard]] bool HasOwnWriters() const override { return true; }
  // Nothing: the inner document is not written.
  void WriteInnerHTML(detail::THTMLWriter& out, int32_t depth) override;

private:
  NodeRef document_;
};

HTML_DECLARE_ELEMENT(THTMLIFrame, THTMLFrame);

}  // namespace html
