// THTMLElement::SetInnerHTML: an element's children rebuilt from an HTML text, line by line.
//
// Every line that is no tag line becomes a text run; a begin-tag line becomes a child made by
// CreateChildFromText, and a child whose end tag is required or optional is then given, as its
// own inner HTML, the lines up to its close line. A child builds its own children from those
// lines in the same way. The nested builds run on one explicit stack of frames (one per element
// being built), so any nesting depth is built in bounded stack: when the builder gives a child
// its lines, the child's SetInnerHTML does its first steps and hands its frame back to the
// builder instead of building at once. The build is an object of the outermost call, handed
// to every call that takes part in it (SetInnerHTMLIn, FindCloseLineIn); no state is kept
// between calls.
//
// While an element builds, the facts of its Lines are kept beside them (THTMLLineFacts), so a
// close-line search is a lookup in facts, never a re-read of the lines. A close-line search
// that fails asks the parent element for more lines (PullLines); the lines a child takes that
// way are skipped by the parent, which never moves its index backwards. A failed search climbs
// every ancestor. A child's lines are mostly a run of its builder's, and its facts are then a
// view of the builder's, so every level of a climb looks at the same entry; the ancestors
// above the element being built get their facts once per build (their Lines change only by
// the lines this build appends, which the facts take too). A climb thus costs a few lookups
// per level, and no lines are copied or read again but those the defined results hold.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "html/lines/LineList.h"
#include "html/lines/LineSplitter.h"
#include "platform/rtl/Exceptions.h"

namespace html {

namespace {

constexpr const char* kBusy = "A load or parse is already running on this document";

void AppendLines(std::string_view text, rtl::TStrings& lines, THTMLLineFacts* facts) {
  rtl::detail::ForEachLine(text, [&](std::string_view line) {
    lines.Add(std::string(line));
    if (facts) facts->Add(line);
  });
}

}  // namespace

namespace detail {

// One SetInnerHTML call's build: the stack of frames (one per element whose children are being
// built, the element that was given the text at the bottom), the facts lent to ancestors above
// the stack, and the child whose SetInnerHTMLIn the build is calling. Every call that takes
// part in the build receives it; nothing of it outlives the call that made it.
class TInnerHTMLBuild {
public:
  // One element whose children are being built from its lines.
  struct TFrame {
    THTMLElement* element;
    NodeRef ref;
    std::unique_ptr<THTMLDocument::TBusyGuard> guard;
    std::unique_ptr<THTMLLineFacts> facts;
    int32_t i = 0;
    // The child that was last given lines, and where this frame's index goes once it is built.
    bool waiting = false;
    NodeRef child;
    int32_t after = 0;
    bool addPulled = false;

    TFrame(THTMLElement* e, std::unique_ptr<THTMLDocument::TBusyGuard> g, std::unique_ptr<THTMLLineFacts> f)
        : element(e), ref(e), guard(std::move(g)), facts(std::move(f)) {
      element->SetLentLineFacts(facts.get());
    }
    TFrame(TFrame&&) = default;
    TFrame& operator=(TFrame&&) = default;
    ~TFrame() {
      if (facts && ref.Get()) element->SetLentLineFacts(nullptr);
    }
  };

  TInnerHTMLBuild() = default;
  TInnerHTMLBuild(const TInnerHTMLBuild&) = delete;
  TInnerHTMLBuild& operator=(const TInnerHTMLBuild&) = delete;
  // The frames go before the lent facts are taken back.
  ~TInnerHTMLBuild() {
    stack_.clear();
    for (TLent& l : lent_)
      if (l.ref.Get() && l.element->LineFacts() == l.facts.get()) l.element->SetLentLineFacts(nullptr);
  }

  // Builds first's children, and theirs, until the stack is empty.
  void Run(TFrame first);
  // Whether e is the child this build is giving lines to: its SetInnerHTMLIn hands its frame
  // to the stack (Push) instead of running a build of its own.
  [[nodiscard]] bool IsGiving(const THTMLElement* e) const { return given_ == e; }
  void Push(TFrame frame) { stack_.push_back(std::move(frame)); }
  // The facts of the lines the given child has now: a view of its builder's facts when they
  // are the lines it was given, unchanged.
  [[nodiscard]] std::unique_ptr<THTMLLineFacts> GivenFacts(const rtl::TStrings& lines) const;
  // The facts of e's Lines for a close-line search: the building element's own, or new ones
  // lent to e for the rest of the build.
  [[nodiscard]] THTMLLineFacts* FactsOf(THTMLElement* e);
  [[nodiscard]] const std::vector<TFrame>& Frames() const { return stack_; }

private:
  // An ancestor of the built element, above the stack, whose facts this build lent it.
  struct TLent {
    THTMLElement* element;
    NodeRef ref;
    std::unique_ptr<THTMLLineFacts> facts;
  };

  // One turn on the top frame: one line handled, or the frame finished.
  void Step();
  void GiveLines(THTMLElement* child, std::string text, int32_t first, int32_t last);

  std::vector<TFrame> stack_;
  std::vector<TLent> lent_;
  // The child whose SetInnerHTMLIn is running, and which of the builder's lines it was given.
  const THTMLElement* given_ = nullptr;
  int32_t givenFirst_ = 0;
  int32_t givenCount_ = 0;
};

void TInnerHTMLBuild::Run(TFrame first) {
  stack_.push_back(std::move(first));
  while (!stack_.empty()) Step();
}

THTMLLineFacts* TInnerHTMLBuild::FactsOf(THTMLElement* e) {
  if (THTMLLineFacts* kept = e->LineFacts()) return kept;
  auto facts = std::make_unique<THTMLLineFacts>(*e->Lines);
  THTMLLineFacts* result = facts.get();
  e->SetLentLineFacts(result);
  lent_.push_back({e, NodeRef(e), std::move(facts)});
  return result;
}

void TInnerHTMLBuild::GiveLines(THTMLElement* child, std::string text, int32_t first, int32_t last) {
  struct TClear {
    const THTMLElement*& given;
    ~TClear() { given = nullptr; }
  } clear{given_};
  given_ = child;
  givenFirst_ = first;
  givenCount_ = std::max(0, last - first + 1);
  child->SetInnerHTMLIn(this, std::move(text));
}

std::unique_ptr<THTMLLineFacts> TInnerHTMLBuild::GivenFacts(const rtl::TStrings& lines) const {
  const TFrame& builder = stack_.back();
  const rtl::TStrings& own = *builder.element->Lines;
  const int32_t first = givenFirst_;
  const int32_t count = givenCount_;
  if (lines.Count() != count || int64_t(first) + count > builder.facts->Count() || int64_t(first) + count > own.Count())
    return std::make_unique<THTMLLineFacts>(lines);
  for (int32_t k = 0; k < count; ++k)
    if (lines.Strings(k) != own.Strings(first + k)) return std::make_unique<THTMLLineFacts>(lines);
  return THTMLLineFacts::Slice(*builder.facts, first, count);
}

void TInnerHTMLBuild::Step() {
  std::vector<TFrame>& stack = stack_;
  const size_t level = stack.size() - 1;
  TFrame& f = stack[level];
  THTMLElement* element = f.element;

  if (f.waiting) {
    // The child given lines last has built its children.
    const int32_t pulled = element->TakePulledCount();
    int32_t next = f.after + (f.addPulled ? pulled : 0);
    if (THTMLDOMNode* child = f.child.Get()) next = std::max(next, child->Column);
    f.i = next + 1;
    f.waiting = false;
    f.child = NodeRef();
    f.after = 0;
    f.addPulled = false;
    return;
  }

  THTMLLineFacts& facts = *f.facts;
  rtl::TStrings& lines = *element->Lines;
  if (f.i >= facts.Count()) {
    stack.pop_back();
    return;
  }
  const int32_t i = f.i;
  const std::string line = lines.Strings(i);
  THTMLDocument* document = element->GetOwnerDocument();

  if (!IsHTMLTagLine(line)) {
    THTMLElement* text = element->CreateTextChild(line);
    text->Line = i;
    text->Column = i;
    ++f.i;
    return;
  }
  const THTMLLineFact fact = facts.Fact(i);
  if (!fact.IsTag || fact.IsEnd) {
    ++f.i;
    return;
  }

  THTMLElement* child = nullptr;
  try {
    child = element->CreateChildFromText(line);
    if (child) child->Line = i;
  } catch (const rtl::Exception& e) {
    bool cancel = false;
    if (document) document->ReportParseProblem(nullptr, e.Message, peException, i, 0, cancel);
    if (cancel) throw;
    ++stack[level].i;
    return;
  }
  if (!child) {
    ++f.i;
    return;
  }
  child->TokenizeInner = false;

  const THTMLTagType t = fact.TagNo;
  const bool required = EndTagRequiredTags.Contains(t);
  if (!required && !EndTagOptionalTags.Contains(t)) {
    ++f.i;
    return;
  }
  const int32_t c = element->FindCloseLineIn(this, i, t);
  // The search may have appended pulled lines; f and lines still stand (no frame was pushed).
  std::string text;
  int32_t given = 0;
  if (c != -1) {
    child->Column = c;
    text = JoinLines(lines, i + 1, c - 1);
    given = c - 1;
    f.after = c;
    f.addPulled = true;
  } else if (required) {
    const int32_t last = facts.Count() - 1;
    child->Column = last;
    text = JoinLines(lines, i + 1, last);
    given = last;
    f.after = last;
    f.addPulled = true;
  } else {
    int32_t h = i - 1;
    for (int32_t a = i + 1; a < facts.Count(); ++a)
      if (facts.Fact(a).IsTag) {
        h = a - 1;
        break;
      }
    if (h <= i) {
      ++f.i;
      return;
    }
    child->Column = h;
    text = JoinLines(lines, i + 1, h);
    given = h;
    f.after = h;
    f.addPulled = false;
  }
  f.waiting = true;
  f.child = NodeRef(child);
  // A frame pushed for the child invalidates f; the turn ends here.
  GiveLines(child, std::move(text), i + 1, given);
}

}  // namespace detail

void THTMLElement::SetInnerHTMLIn(detail::TInnerHTMLBuild* build, std::string value) {
  using detail::TInnerHTMLBuild;
  THTMLDocument* document = GetOwnerDocument();
  if (document && document->IsLoading()) throw rtl::Exception(kBusy);
  const bool handBack = build && build->IsGiving(this);
  std::unique_ptr<THTMLDocument::TBusyGuard> guard;
  if (document) guard = std::make_unique<THTMLDocument::TBusyGuard>(*document, *this);

  SetText(std::string());
  InnerHTMLText = std::move(value);
  AllNodes->Clear(true);
  if (TokenizeInner) SplitHTMLToLines(InnerHTMLText, *Lines, true);
  else Lines->SetText(InnerHTMLText);

  if (Lines->Count() == 0) {
    if (!InnerHTMLText.empty()) (void)CreateTextChild(InnerHTMLText);
    return;
  }
  TInnerHTMLBuild::TFrame frame(this, std::move(guard),
                               handBack ? build->GivenFacts(*Lines) : std::make_unique<THTMLLineFacts>(*Lines));
  if (handBack) {
    build->Push(std::move(frame));
    return;
  }
  TInnerHTMLBuild own;
  own.Run(std::move(frame));
}

int32_t THTMLElement::FindCloseLineIn(detail::TInnerHTMLBuild* build, int32_t startLine, THTMLTagType tagNo) {
  // A search that fails asks the parent, which may ask its own parent, and so on: the chain
  // of askers is climbed and then walked down again, each level taking the lines its parent
  // found for it, as PullLines does one level at a time.
  using detail::TInnerHTMLBuild;
  struct TLevel {
    THTMLElement* element;
    int32_t start;
    THTMLLineFacts* facts;
  };
  // Outside a build, facts an element does not keep are made for this search alone.
  std::vector<std::unique_ptr<THTMLLineFacts>> copies;
  auto factsOf = [build, &copies](THTMLElement* e) -> THTMLLineFacts* {
    if (build) return build->FactsOf(e);
    if (THTMLLineFacts* kept = e->LineFacts()) return kept;
    copies.push_back(std::make_unique<THTMLLineFacts>(*e->Lines));
    return copies.back().get();
  };
  // While this element is the one being built, its ancestors up to the first one built are
  // normally the elements of the frames below it: taking each parent and its facts from there
  // (once the parent is checked) keeps the levels from waiting on one another's loads.
  const std::vector<TInnerHTMLBuild::TFrame>* frames = build ? &build->Frames() : nullptr;
  size_t frame = frames && !frames->empty() && frames->back().element == this ? frames->size() - 1 : 0;
  std::vector<TLevel> chain;
  chain.reserve(frame + 4);
  chain.push_back({this, startLine, factsOf(this)});
  int32_t found = chain[0].facts->FindCloseLine(startLine, tagNo);
  while (found == -1) {
    const TLevel& asker = chain.back();
    if (asker.start < 0) break;
    THTMLElement* parent = nullptr;
    THTMLLineFacts* facts = nullptr;
    if (frame > 0 && asker.element->GetParentNode() == (*frames)[frame - 1].element &&
        (*frames)[frame - 1].element->LineFacts() == (*frames)[frame - 1].facts.get()) {
      --frame;
      parent = (*frames)[frame].element;
      facts = (*frames)[frame].facts.get();
    } else {
      frame = 0;
      parent = asker.element->GetParentElement();
    }
    if (!parent) break;
    parent->PulledLineCount = 0;
    const int64_t start = int64_t(asker.element->Line) + int64_t(asker.start) + 1;
    if (start < 0 || start > std::numeric_limits<int32_t>::max()) break;
    if (!facts) facts = factsOf(parent);
    chain.push_back({parent, int32_t(start), facts});
    found = facts->FindCloseLine(int32_t(start), tagNo);
  }
  for (size_t k = chain.size() - 1; k > 0; --k) {
    THTMLElement& giver = *chain[k].element;
    const TLevel& taker = chain[k - 1];
    giver.PulledLineCount = 0;
    if (found == -1) continue;
    giver.PulledLineCount = std::max(0, found - taker.element->Column);
    const std::string text = JoinLines(*giver.Lines, taker.element->Column + 1, found);
    taker.element->Column = std::max(taker.element->Column, found);
    AppendLines(text, *taker.element->Lines, taker.facts);
    found = taker.facts->FindCloseLine(taker.start, tagNo);
  }
  PulledLineCount = 0;
  return found;
}

bool THTMLElement::PullLines(THTMLElement& child, int32_t offset, std::string& text, THTMLTagType tagNo) {
  PulledLineCount = 0;
  const int64_t start = int64_t(child.Line) + int64_t(offset) + 1;
  if (start < 0 || start > std::numeric_limits<int32_t>::max()) return false;
  const int32_t close = FindCloseLine(int32_t(start), tagNo);
  if (close == -1) return false;
  PulledLineCount = std::max(0, close - child.Column);
  text = JoinLines(*Lines, child.Column + 1, close);
  child.Column = std::max(child.Column, close);
  return true;
}

int32_t THTMLElement::TakePulledCount() {
  const int32_t count = PulledLineCount;
  PulledLineCount = 0;
  return count;
}

}  // namespace html
