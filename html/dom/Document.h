// THTMLDocument: the root of one page's element tree. It owns the source lines, the registries
// of typed elements, the parser while a parse runs, its tree and the node store its nodes are
// made in (an inner document makes its nodes in its owner document's store); it carries the
// switches that steer loading, parsing and writing, the head and body links and the
// parse-problem handler. Main thread only.
//
// Every document has a location (html/Location.h, above the document core), made in its
// construction and freed in its destruction: the page's URL is the location's href, the progress and redirect handlers are
// those of the location's request, and the document's own progress reports (status 2329, the
// document as sender) go to that request's progress handler. CookieHandling is kept here and
// handed to the location's request when it is an HTTP request.
//
// Re-entrancy: a load or parse refuses to start while another load, parse or inner-HTML change
// runs on the document, and an inner-HTML change refuses to start during a load or parse, or
// on an element that could be in use by a running one (see TBusyGuard). The refusal raises
// Exception before anything is freed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/dom/Element.h"
#include "html/dom/NodeCollection.h"
#include "html/parse/Parser.h"
#include "html/parse/ParserHost.h"
#include "inet/InternetComponent.h"
#include "inet/InternetConnection.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLLocation;

enum THTMLParseErrorCode : int32_t {
  peOther = 0,
  peException = 0x1000,       // 4096
  peMissingEndTag = 0x1001,   // 4097
  peMissingBeginTag = 0x1002, // 4098
  peInvalidParent = 0x1003,   // 4099
};
static_assert(peException == 4096 && peInvalidParent == 4099);

// The document-type line every new document starts with.
inline constexpr std::string_view DocumentTypeLine =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.02 Transitional//EN\">";
static_assert(DocumentTypeLine.size() == 63);

namespace detail {
// The file name of a page's debug copy: the URL without the user name and password of its
// authority, "orginal_doc" for exactly "http://", cut to its first 100 characters, every
// "http://" (any letter case) removed, each of / . = ? @ & ; : , \ * - + made "_", and
// ".html" appended. No name made this way can leave the debug folder.
[[nodiscard]] std::string DebugCopyName(std::string_view url);
// The debug folder, with a trailing delimiter; it is not created here.
[[nodiscard]] std::string DebugFolder();

// A document's source lines. Once a parse has built the tree, the lines are the same text as
// the source the tree's texts view, so the list lets its own lines go and keeps a reference to
// that source instead (ShareSource); the first use of the list in any way splits the text into
// lines again. Either way every read and change answers as the plain list would, and making
// or dropping the lines raises no OnChange.
class TSourceLines final : public rtl::TStringList {
public:
  TSourceLines() = default;
  TSourceLines(const TSourceLines&) = delete;
  TSourceLines& operator=(const TSourceLines&) = delete;
  ~TSourceLines() override { ReleaseSource(source_); }
  const char* ClassName() const override { return "TStringList"; }

  // Lets the lines go for source when they are exactly its lines and carry no objects; the
  // list keeps them otherwise. sameTextAs names a source known to hold the same text as
  // source: while the lines are still kept whole as that one, the texts are not compared.
  void ShareSource(TTextSource* source, const TTextSource* sameTextAs = nullptr) noexcept;
  // The source the lines are kept whole as; nil once they are split.
  [[nodiscard]] const TTextSource* KeptSource() const noexcept { return source_; }
  // SetText(text), with the lines kept as the one text that GetText gives for them: they are
  // split from it on first use, and GetText copies it without joining them.
  void SetTextKeptWhole(std::string_view text);

  [[nodiscard]] int32_t Count() const override { return Lines().TStringList::Count(); }
  [[nodiscard]] const std::string& Strings(int32_t index) const override { return Lines().TStringList::Strings(index); }
  void SetStrings(int32_t index, std::string value) override { Lines().TStringList::SetStrings(index, std::move(value)); }
  [[nodiscard]] TObject* Objects(int32_t index) const override { return Lines().TStringList::Objects(index); }
  void SetObjects(int32_t index, TObject* object) override { Lines().TStringList::SetObjects(index, object); }
  int32_t Add(std::string s) override { return Lines().TStringList::Add(std::move(s)); }
  void Insert(int32_t index, std::string s) override { Lines().TStringList::Insert(index, std::move(s)); }
  void Delete(int32_t index) override { Lines().TStringList::Delete(index); }
  void Clear() override { Lines().TStringList::Clear(); }
  [[nodiscard]] std::string GetText() const override;
  // Replaces every line (and raises OnChange) whatever the list held, so a shared source is
  // let go without being split first.
  void SetText(std::string_view text) override {
    // text may view the shared source: it goes once the new lines are in place.
    struct TRelease {
      TTextSource* source;
      ~TRelease() { ReleaseSource(source); }
    } release{source_};
    source_ = nullptr;
    TStringList::SetText(text);
  }
  [[nodiscard]] int32_t IndexOf(std::string_view s) const override { return Lines().TStringList::IndexOf(s); }
  [[nodiscard]] int32_t IndexOfName(std::string_view name) const override {
    return Lines().TStringList::IndexOfName(name);
  }

private:
  // The list with its lines in place (split from the shared source when it holds one).
  TSourceLines& Lines() const {
    auto& self = const_cast<TSourceLines&>(*this);
    if (source_) self.SplitSource();
    return self;
  }
  void SplitSource();
  TTextSource* source_ = nullptr;
};
}  // namespace detail

class THTMLDocument;

// Makes the frameset child that every new document holds until its first load: a frameset
// with tag number 64, the document's first child and its frameset link. The document's
// construction calls it; the frameset is an element class, so the element classes define it
// (html/elements/EmbeddedElements.cpp).
THTMLElement* InitialFrameSet(THTMLDocument& document);

class THTMLDocument : public THTMLElement, public THTMLParserHost {
public:
  THTMLDocument() = default;
  const char* ClassName() const override { return "THTMLDocument"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkDocument; }

  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // The head (body): the link when set, else the first head (body) element among the
  // document's descendants in the order they joined; nil when there is none.
  [[nodiscard]] THTMLElement* GetHeader();
  [[nodiscard]] THTMLElement* GetBody();
  void SetHeader(THTMLElement* header) { header_ = header; }
  // A body first writes the document's URL into the head's base element; nil clears the link.
  void SetBody(THTMLElement* body);
  // Sets href of the head's first base child to the URL; a head without one gets a base child
  // made from the line <base href="url">; nothing without a head.
  void SetBaseHref(const std::string& url);

  void AddForm(THTMLElement* form) { if (Forms) Forms->Add(form); }
  void RemoveForm(THTMLElement* form) { if (Forms) Forms->Remove(form); }
  void AddTable(THTMLElement* table) { if (Tables) Tables->Add(table); }
  void RemoveTable(THTMLElement* table) { if (Tables) Tables->Remove(table); }
  void AddAnchor(THTMLElement* anchor) { if (Anchors) Anchors->Add(anchor); }
  void RemoveAnchor(THTMLElement* anchor) { if (Anchors) Anchors->Remove(anchor); }
  void AddImage(THTMLElement* image) { if (Images) Images->Add(image); }
  void RemoveImage(THTMLElement* image) { if (Images) Images->Remove(image); }
  [[nodiscard]] int32_t GetFormCount() const { return Forms ? Forms->GetCount() : 0; }
  [[nodiscard]] int32_t GetTableCount() const { return Tables ? Tables->GetCount() : 0; }

  [[nodiscard]] THTMLElement* GetFrameSet() const { return frameSet_; }
  void SetFrameSet(THTMLElement* frameSet) { frameSet_ = frameSet; }

  // The node store the document's nodes are made in: its own, or, for an inner document, the
  // one its owner document makes its nodes in. Kept until the document is destroyed.
  [[nodiscard]] detail::TNodeStore* GetNodeStore() const noexcept { return nodeStore_; }
  // The store new nodes of the document are made in, made with the first of them after the
  // construction; nil during the construction.
  [[nodiscard]] detail::TNodeStore* NodeStoreForNodes();

  [[nodiscard]] rtl::TStringList& GetSourceLines() { return *sourceLines_; }
  // The element creation's source text, which the tree's texts view: once the parse has built
  // the tree, the source lines share it rather than keep a copy (detail::TSourceLines).
  void KeepParsedSource(detail::TTextSource* source) noexcept;
  [[nodiscard]] bool GetAutoNavigate() const { return autoNavigate_; }
  void SetAutoNavigate(bool value) { autoNavigate_ = value; }
  [[nodiscard]] bool GetAutoParse() const { return autoParse_; }
  void SetAutoParse(bool value) { autoParse_ = value; }
  [[nodiscard]] bool GetDumpSource() const { return dumpSource_; }
  [[nodiscard]] bool GetCloseEmptyTags() const { return closeEmptyTags_; }
  // The parser, only while a parse runs.
  [[nodiscard]] THTMLParser* GetParser() const { return parser_.get(); }

  // Loading and parsing (html/DocumentLoading.cpp). LoadFromText puts text into SourceLines,
  // keeps dump as DumpSource, frees every descendant (the initial frameset too) and parses
  // when AutoParse is on. Parse frees a parser left over and every descendant, writes the
  // debug copy when DumpSource is on (a failed write ends the parse with its EFCreateError,
  // SourceLines kept, the tree empty), runs the parser's phases over the text of SourceLines
  // and builds the element tree; the parser is kept only until the tree is built. Both raise
  // Exception "A load or parse is already running on this document", before anything is
  // freed, while a load, parse or inner-HTML change runs on the document.
  void LoadFromText(std::string_view text, bool dump);
  void Parse();
  // The full name of the debug copy: the "debug" folder (created, mode 0700, when missing) in
  // the folder named by the environment variable TESSEL_DEBUG_DIR, or in the program's folder
  // when it is not set, and the name made from the URL (detail::DebugCopyName).
  [[nodiscard]] std::string GetDumpFileName();
  // True while a load or parse runs.
  [[nodiscard]] bool IsLoading() const { return loading_; }

  // The location and what the document does through it (html/Location.cpp, which also makes
  // and frees the location, so that the document core needs nothing of its class).
  [[nodiscard]] THTMLLocation* GetLocation() const;
  // The location's href; "http://" while the location has no request.
  [[nodiscard]] std::string GetURL() const;
  // The document's own progress report: the location's request's OnProgress, when set, with
  // the document as sender, the request's handle, status 2329 and the text.
  void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override;
  [[nodiscard]] const inet::TInternetOnProgressEvent& GetOnProgress() const;
  void SetOnProgress(inet::TInternetOnProgressEvent value);
  [[nodiscard]] const inet::TInternetOnRedirectEvent& GetOnRedirect() const;
  void SetOnRedirect(inet::TInternetOnRedirectEvent value);
  // The stored policy (chAPI in a new document), not the connection's.
  [[nodiscard]] inet::THTTPCookieHandlingTypes GetCookieHandling() const { return cookieHandling_; }
  // Stores the policy and sets it as the opCookieHandling of the location's HTTP request.
  void SetCookieHandling(inet::THTTPCookieHandlingTypes value);

  // The document-type line, whatever the depth, indent character and kind.
  [[nodiscard]] std::string GetTagString(int32_t depth, char indentChar, uint8_t kind) override;

  // Gives a parse problem to OnParsingError; without a handler cancelParsing stays as it is.
  void ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode, int32_t line,
                          int32_t column, bool& cancelParsing) override;
  [[nodiscard]] bool GetAddParsingErrorComments() const override { return AddParsingErrorComments; }

  // Told by the tree when a head or body element joins below the document.
  void NoteDescendantJoined(THTMLDOMNode* node);

  // Refuses a second load, parse or inner-HTML change (see the opening comment).
  class TBusyGuard {
  public:
    // A load or parse: refused while anything else runs on the document, with Exception "A
    // load or parse is already running on this document".
    explicit TBusyGuard(THTMLDocument& document);
    // An inner-HTML change on element: refused during a load or parse, and, while another
    // inner-HTML change runs, on an element that runs one itself or has children.
    TBusyGuard(THTMLDocument& document, THTMLElement& element);
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;
    ~TBusyGuard();

  private:
    THTMLDocument& document_;
    THTMLElement* element_ = nullptr;
  };
  [[nodiscard]] bool IsBusy() const { return loading_ || !innerHTMLRunning_.empty(); }

  std::unique_ptr<THTMLFramesCollection> Frames;
  std::unique_ptr<THTMLFormCollection> Forms;
  std::unique_ptr<THTMLTableCollection> Tables;
  std::unique_ptr<THTMLAnchorCollection> Anchors;
  std::unique_ptr<THTMLImageCollection> Images;
  std::unique_ptr<THTMLStyleSheetsCollection> StyleSheets;
  std::unique_ptr<THTMLScriptsCollection> Scripts;
  THTMLOnParseErrorEvent OnParsingError;
  bool ReFormatOutputHTML = true;
  bool AddParsingErrorComments = false;

protected:
  void Teardown() noexcept override;
  void TeardownAfterChildren() noexcept override;

private:
  [[nodiscard]] THTMLElement* FirstJoined(THTMLNodeCollection& candidates);
  // Frees every descendant through AllNodes, then what ChildNodes still holds.
  void FreeTree() noexcept;
  // Parse's steps, under the busy guard of the caller.
  void ParseSource();

  detail::TNodeStore* nodeStore_ = nullptr;
  bool constructed_ = false;
  // The store is the owner document's (an inner document's).
  bool storeShared_ = false;
  THTMLElement* header_ = nullptr;
  THTMLElement* body_ = nullptr;
  THTMLElement* frameSet_ = nullptr;
  std::unique_ptr<THTMLParser> parser_;
  std::unique_ptr<detail::TSourceLines> sourceLines_;
  // Held from the element creation until the parse ends.
  detail::TTextSource* parsedSource_ = nullptr;
  // Made by MakeLocation in the construction, freed through TLocationDeleter.
  struct TLocationDeleter {
    void operator()(THTMLLocation* location) const noexcept;
  };
  void MakeLocation();
  std::unique_ptr<THTMLLocation, TLocationDeleter> location_;
  inet::THTTPCookieHandlingTypes cookieHandling_ = inet::chAPI;
  // Head and body elements below the document, in join order; destroyed ones leave by themselves.
  std::unique_ptr<THTMLNodeCollection> headers_;
  std::unique_ptr<THTMLNodeCollection> bodies_;
  bool autoNavigate_ = true;
  bool autoParse_ = true;
  bool dumpSource_ = false;
  bool closeEmptyTags_ = false;
  bool loading_ = false;
  std::vector<THTMLElement*> innerHTMLRunning_;
  // Join serial at which the outermost running inner-HTML change started.
  uint64_t innerHTMLFloor_ = 0;
};

}  // namespace html
