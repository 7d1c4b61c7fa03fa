/*
 * Ties images, anchors, parameters, framesets and frames to lists and links kept outside the node
 * tree. Every Construct runs the base version first, because the owner document and parent node it
 * then asks for belong to the base, and registers afterwards. Every Teardown takes these links
 * down before it hands over to the base. A collection that owns its elements is moved out of its
 * member before it is freed, so elements that sign off during the destruction find nothing left to
 * change.
 */
#include "html/elements/EmbeddedElements.h"

#include "html/dom/Document.h"

namespace html {

// THTMLImage

void THTMLImage::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLLoadableElement::Construct(ownerDocument, collection);
  if (THTMLDocument* document = GetOwnerDocument()) document->AddImage(this);
}

void THTMLImage::Teardown() noexcept {
  if (THTMLDocument* document = GetOwnerDocument()) document->RemoveImage(this);
  THTMLLoadableElement::Teardown();
}

// THTMLAnchor

void THTMLAnchor::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  if (THTMLDocument* document = GetOwnerDocument()) document->AddAnchor(this);
}

void THTMLAnchor::Teardown() noexcept {
  if (THTMLDocument* document = GetOwnerDocument()) document->RemoveAnchor(this);
  THTMLElement::Teardown();
}

// THTMLParametricObject

void THTMLParametricObject::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLControl::Construct(ownerDocument, collection);
  Params = detail::MakeOwnedCollection<THTMLParamsCollection>(this);
}

void THTMLParametricObject::Teardown() noexcept {
  // The move leaves Params null, so a parameter destroyed by the reset skips its Remove instead of
  // changing the collection that is being freed.
  std::unique_ptr<THTMLParamsCollection> params = std::move(Params);
  params.reset();
  THTMLControl::Teardown();
}

// THTMLParam

void THTMLParam::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  if (auto* object = dynamic_cast<THTMLParametricObject*>(GetParentNode()); object && object->Params)
    object->Params->Add(this);
}

void THTMLParam::Teardown() noexcept {
  if (auto* object = dynamic_cast<THTMLParametricObject*>(GetParentNode()); object && object->Params)
    object->Params->Remove(this);
  THTMLElement::Teardown();
}

// THTMLFrameSet

void THTMLFrameSet::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  Frames = detail::MakeOwnedCollection<THTMLFramesCollection>(this);
  if (THTMLDocument* document = GetOwnerDocument()) document->SetFrameSet(this);
}

void THTMLFrameSet::Teardown() noexcept {
  if (THTMLDocument* document = GetOwnerDocument()) document->SetFrameSet(nullptr);
  // A frame destroyed by the reset still calls RemoveFrame on this frameset, which finds Frames
  // null and does nothing.
  std::unique_ptr<THTMLFramesCollection> frames = std::move(Frames);
  frames.reset();
  THTMLElement::Teardown();
}

void THTMLFrameSet::AddFrame(THTMLFrame* frame) {
  if (Frames) Frames->Add(frame);
}

void THTMLFrameSet::RemoveFrame(THTMLFrame* frame) {
  if (Frames) Frames->Remove(frame);
}

THTMLElement* InitialFrameSet(THTMLDocument& document) {
  auto* frameSet = Create<THTMLFrameSet>(&document, document.ChildNodes.get());
  frameSet->TagType = ttFrameset;
  return frameSet;
}

// THTMLFrame

void THTMLFrame::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  THTMLDocument* outer = GetOwnerDocument();
  // The inner document is placed in the frame's ChildNodes, and document_ only refers to it.
  // Without an outer document it is still made, but gets no progress handler.
  auto* inner = Create<THTMLDocument>(outer, ChildNodes.get());
  document_ = NodeRef(inner);
  inner->SetAutoNavigate(false);
  inner->SetAutoParse(false);
  if (outer) {
    inner->SetOnProgress(outer->GetOnProgress());
    if (outer->Frames) outer->Frames->Add(this);
  }
  if (auto* frameSet = dynamic_cast<THTMLFrameSet*>(GetParentNode())) SetFrameSet(frameSet);
}

void THTMLFrame::Teardown() noexcept {
  // The inner document is freed only while it is still this frame's child.
  if (THTMLDOMNode* inner = document_.Get(); inner && ChildNodes && ChildNodes->IndexOf(inner) >= 0)
    Destroy(inner);
  document_ = NodeRef();
  THTMLDocument* outer = GetOwnerDocument();
  if (outer && outer->Frames) outer->Frames->Remove(this);
  // Goes through SetFrameSet so that the frameset's list drops the frame as well as the frame its
  // pointer.
  SetFrameSet(nullptr);
  THTMLElement::Teardown();
}

// The cast holds because document_ is only ever set to the THTMLDocument made in Construct, or
// emptied.
THTMLDocument* THTMLFrame::GetDocument() const { return static_cast<THTMLDocument*>(document_.Get()); }

// Keeps FrameSet and the frameset's own list in step. The first test stops a repeated call from
// adding the frame to the same list again.
void THTMLFrame::SetFrameSet(THTMLFrameSet* frameSet) {
  if (frameSet == FrameSet) return;
  if (FrameSet) FrameSet->RemoveFrame(this);
  FrameSet = frameSet;
  if (FrameSet) FrameSet->AddFrame(this);
}

void THTMLFrame::WriteInnerHTML(detail::THTMLWriter&, int32_t) {}

}  // namespace html
