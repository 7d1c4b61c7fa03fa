#include "html/dom/Document.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace html {

namespace {
// Nodes destroyed through the document's own links may already be going; Destroy ignores those.
void DestroyLinked(THTMLElement*& link) {
  THTMLElement* node = link;
  link = nullptr;
  Destroy(node);
}
}  // namespace

namespace detail {
TNodeStore* NodeStoreOf(THTMLDocument* document) { return document->NodeStoreForNodes(); }
}  // namespace detail

void THTMLDocument::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  MarkAsDocument();
  // An inner document makes its nodes where its owner document does, so that a frame costs no
  // store of its own.
  if (detail::TNodeStore* shared = ownerDocument ? ownerDocument->GetNodeStore() : nullptr) {
    shared->Hold();
    nodeStore_ = shared;
    storeShared_ = true;
  }
  headers_ = std::make_unique<THTMLNodeCollection>(nullptr);
  bodies_ = std::make_unique<THTMLNodeCollection>(nullptr);
  THTMLElement::Construct(ownerDocument, collection);
  sourceLines_ = std::make_unique<detail::TSourceLines>();
  autoNavigate_ = true;
  autoParse_ = true;
  ReFormatOutputHTML = true;
  dumpSource_ = false;
  closeEmptyTags_ = false;
  AddParsingErrorComments = false;
  cookieHandling_ = inet::chAPI;
  SetTagStr(std::string(DocumentTypeLine));
  MakeLocation();
  // A new document holds an empty frameset until its first load.
  (void)InitialFrameSet(*this);
  Frames = std::make_unique<THTMLFramesCollection>(this);
  Forms = std::make_unique<THTMLFormCollection>(this);
  Tables = std::make_unique<THTMLTableCollection>(this);
  Anchors = std::make_unique<THTMLAnchorCollection>(this);
  Images = std::make_unique<THTMLImageCollection>(this);
  StyleSheets = std::make_unique<THTMLStyleSheetsCollection>(this);
  Scripts = std::make_unique<THTMLScriptsCollection>(this);
  constructed_ = true;
}

detail::TNodeStore* THTMLDocument::NodeStoreForNodes() {
  // The few nodes of the construction (the initial frameset) stay on the general heap, so that
  // a document that never loads holds no block of a store.
  if (!nodeStore_ && constructed_) nodeStore_ = detail::TNodeStore::Make();
  return nodeStore_;
}

void THTMLDocument::Teardown() noexcept {
  // The tree goes with the document, and with it the document's own store, whole: what is
  // given back to it from now on is not kept for reuse (a shared store stays with the
  // document that shares it).
  if (nodeStore_ && !storeShared_) nodeStore_->SetEnding();
  if (THTMLElement* body = GetBody()) Destroy(body);
  if (THTMLElement* header = GetHeader()) Destroy(header);
  body_ = nullptr;
  header_ = nullptr;
  // Each registry frees the elements still in it.
  Frames.reset();
  Forms.reset();
  Tables.reset();
  Anchors.reset();
  Images.reset();
  StyleSheets.reset();
  Scripts.reset();
  DestroyLinked(frameSet_);
  location_.reset();
  sourceLines_.reset();
  detail::ReleaseSource(parsedSource_);
  parsedSource_ = nullptr;
  parser_.reset();
  // The candidate lists never own their nodes.
  if (headers_) headers_->Clear(false);
  if (bodies_) bodies_->Clear(false);
  headers_.reset();
  bodies_.reset();
  THTMLElement::Teardown();
}

void THTMLDocument::TeardownAfterChildren() noexcept {
  THTMLElement::TeardownAfterChildren();
  // The store goes now unless nodes made in it live on elsewhere.
  detail::TNodeStore* store = nodeStore_;
  nodeStore_ = nullptr;
  if (store) store->Release();
}

THTMLElement* THTMLDocument::FirstJoined(THTMLNodeCollection& candidates) {
  // Candidates joined in this order; a destroyed one has left the list by itself. One taken out
  // of the tree without being destroyed is no descendant any more and is passed over.
  for (THTMLDOMNode* node : candidates) {
    for (THTMLDOMNode* p = node ? node->GetParentNode() : nullptr; p; p = p->GetParentNode())
      if (p == this) return static_cast<THTMLElement*>(node);
  }
  return nullptr;
}

THTMLElement* THTMLDocument::GetHeader() {
  if (header_) return header_;
  return headers_ ? FirstJoined(*headers_) : nullptr;
}

THTMLElement* THTMLDocument::GetBody() {
  if (body_) return body_;
  return bodies_ ? FirstJoined(*bodies_) : nullptr;
}

void THTMLDocument::NoteDescendantJoined(THTMLDOMNode* node) {
  THTMLNodeKind kind = node->GetNodeKind();
  if (kind == nkHeader && headers_) headers_->Add(node);
  else if (kind == nkBody && bodies_) bodies_->Add(node);
}

void THTMLDocument::SetBody(THTMLElement* body) {
  if (body) SetBaseHref(GetURL());
  body_ = body;
}

void THTMLDocument::SetBaseHref(const std::string& url) {
  THTMLElement* header = GetHeader();
  if (!header || !header->ChildNodes) return;
  for (THTMLDOMNode* node : *header->ChildNodes) {
    if (node && node->GetNodeKind() == nkBase) {
      static_cast<THTMLElement*>(node)->SetAttribute("href", url);
      return;
    }
  }
  std::string line = "<base href=\"";
  line.append(url).append("\">");
  (void)header->CreateChildFromText(line);
}

std::string THTMLDocument::GetTagString(int32_t, char, uint8_t) { return GetTagStr(); }

void THTMLDocument::ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode,
                                       int32_t line, int32_t column, bool& cancelParsing) {
  if (OnParsingError) OnParsingError(sender, errorMsg, errCode, line, column, cancelParsing);
}

THTMLDocument::TBusyGuard::TBusyGuard(THTMLDocument& document) : document_(document) {
  if (document.IsBusy()) throw rtl::Exception("A load or parse is already running on this document");
  document.loading_ = true;
}

THTMLDocument::TBusyGuard::TBusyGuard(THTMLDocument& document, THTMLElement& element)
    : document_(document), element_(&element) {
  bool refuse = document.loading_;
  if (!refuse && !document.innerHTMLRunning_.empty()) {
    // A nested change may only rebuild an element that the running change made itself (its
    // children, an iframe's inner document for one, are new too) and that is not running a
    // change of its own; an older element with children may be in use by the running change.
    refuse = element.GetChildCount() > 0 && element.JoinSerial() <= document.innerHTMLFloor_;
    for (THTMLElement* running : document.innerHTMLRunning_)
      if (running == &element) refuse = true;
  }
  if (refuse)
    throw rtl::Exception("SetInnerHTML refused: the document is already being loaded, parsed or changed");
  if (document.innerHTMLRunning_.empty()) document.innerHTMLFloor_ = detail::CurrentJoinSerial();
  document.innerHTMLRunning_.push_back(&element);
}

THTMLDocument::TBusyGuard::~TBusyGuard() {
  if (!element_) {
    document_.loading_ = false;
    return;
  }
  auto& running = document_.innerHTMLRunning_;
  for (size_t i = running.size(); i > 0; --i)
    if (running[i - 1] == element_) {
      running.erase(running.begin() + std::ptrdiff_t(i - 1));
      break;
    }
}

}  // namespace html
