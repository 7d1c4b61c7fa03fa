// THTMLParser: one parse of one HTML source text into a tree of parsed tags.
//
// The constructor keeps the source as its lines (split at CR LF, lone CR and lone LF; a NUL
// ends the source) joined by CR LF, and runs the parse phases in order, each timed and
// reported to the host; the first phase is the tokenizer, which cuts that text into tokens (tags,
// text runs, comments, raw script or style content) and appends one parsed tag per token to
// Tags, in document order. An exception from a phase leaves the constructor after every
// parsed tag made so far has been freed.
//
// The parser owns every tag in Tags and frees them all in its destructor. Document and Host
// are links that may be null: without a host, no reports are made and the phases do the same
// work. A parser is used by one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "html/dom/NodeText.h"
#include "html/parse/ParsedTag.h"
#include "html/parse/ParserHost.h"
#include "html/parse/PhaseLists.h"
#include "html/parse/TagTextList.h"
#include "html/parse/Tags.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLDocument;
class THTMLParser;

// The restarts of the tree-building walk: after a repair has changed the tag list, the walk
// goes on from the first tag after matching again (a dropped top-level end tag, a closed cell
// or row, an added parent tag) or from just behind the current parent (a placed begin tag).
enum class THTMLBuildRestart : uint8_t { DroppedEndTag, ClosedCellOrRow, AddedParent, PlacedBeginTag };
inline constexpr size_t HTMLBuildRestartCount = 4;

// Checks a test can ask of one parse; a parse without them (every parse of a document) makes
// every restart through its quickest path. A quicker path gives exactly what the full path
// gives, and tests prove it by parsing a text both ways and comparing all they can see.
struct THTMLParserChecks {
  // Every restart takes the full path: match again and walk from the first tag (or from just
  // behind the current parent, for a placed begin tag), even where a quicker path exists.
  bool FullRestartsOnly = false;
  // Called after every restart of a parse that allows the quicker path, once that path has
  // made it: a test changes the parse there to see that a comparison notices.
  std::function<void(THTMLParser& parser, THTMLBuildRestart restart)> AfterQuickPath;
  // Called right after the tag property phase, while its lists are filled.
  std::function<void(const THTMLParser& parser)> AfterTagProperties;
  // The restarts made, by kind, in every parse given these checks.
  std::array<int64_t, HTMLBuildRestartCount> Restarts{};
  // Matching runs after a restart that stopped matching in full part way through the list,
  // since the rest of the list would have been matched as in the run before.
  int64_t ShortenedMatchRuns = 0;
  // Those of them that met a checkpoint whose state was the recorded one with a block of
  // open tags added or taken out, and set the parents that block changes.
  int64_t DeltaMatchRuns = 0;
};

namespace detail {
// Milliseconds from start to end, both times of day as fractions of a day; a span that crosses
// midnight counts the day it crossed, so the figure is never negative.
[[nodiscard]] int64_t ElapsedMilliseconds(double start, double end);
}  // namespace detail

class THTMLParser : public rtl::TPersistent {
public:
  // checks: a test's checks on this parse (none in a document's parse).
  THTMLParser(std::string_view source, bool dumpSource, THTMLDocument* document,
              THTMLParserHost* host = nullptr, THTMLParserChecks* checks = nullptr);
  // The same parse of a text the parser takes over: it becomes the working text when it already
  // is its lines joined by CR LF, and is freed before the phases run either way.
  struct TOwnSource {
    // The caller knows the text to be its lines joined by CR LF already.
    bool JoinedLines = false;
  };
  THTMLParser(std::string&& source, bool dumpSource, THTMLDocument* document, THTMLParserHost* host,
              TOwnSource);
  ~THTMLParser() override;
  const char* ClassName() const override { return "THTMLParser"; }
  // Whether the parse's text is exactly the text it was given to own: taken as it stood, with
  // no quote blanked since.
  [[nodiscard]] bool KeepsGivenText() const noexcept { return keepsGivenText_ && blankedQuotes_.empty(); }

  // The tokenizer phase: reads the joined lines and appends one parsed tag per token.
  void Tokenize();
  // Makes the parsed tag of one token of text (offsets into text); called by the tokenizer.
  // The attribute lines are moved into the tag and the list is left empty.
  // The attribute spans are taken over and the list is left empty.
  void CreateParsedTag(std::string_view text, size_t nameStart, size_t tagStart,
                       std::vector<detail::TAttributeSpan>& attributes, size_t nameLength,
                       size_t tokenLength, size_t segmentStart, size_t leadLength, uint8_t kind,
                       int32_t line, int32_t column, bool raw);

  // The source text split into lines, made on first read.
  [[nodiscard]] const rtl::TStringList& Lines() const;
  // The tokenizer's working text (the joined lines, each ending in CR LF, with the quotes it
  // turned into blanks), which the tokens' texts, names, leading texts and attributes view.
  [[nodiscard]] std::string_view SourceText() const { return source_; }
  [[nodiscard]] const std::vector<detail::TAttributeSpan>& AttributeSpans() const {
    return attributeSpans_;
  }

  // Stores the time of day in PhaseStart.
  void StartTimer();
  // Stores the time of day in PhaseEnd and reports the phase's elapsed milliseconds.
  void ReportTime(std::string_view phaseName);
  // The element-creation phase, run by the document after the constructor: every top-level
  // tag that is no line break becomes, with its subtree, a child of document. Reports
  // progress every 500 tags and its time; a class-library exception from one top-level tag is
  // reported and swallowed unless the handler cancels. A nil document raises Exception.
  // Each tag is given back (destroyed, its memory freed) as soon as the creation no longer
  // needs it, its entry in Tags becoming nil; when the creation ends, every tag left is
  // destroyed too and Tags is empty. The parser is then good for destruction only.
  void CreateElements(THTMLDocument* document);
  // The element creation's hand-back steps (no-ops unless CreateElements runs): the tag's
  // element has been made and has read its partners' leading texts (TagOpened), and the
  // creation is done with the tag and its subtree (TagDone). A tag goes once it is done and
  // no partner of it is still to be made.
  void TagOpened(THTMLParsedTag* tag) noexcept;
  void TagDone(THTMLParsedTag* tag) noexcept;
  // While CreateElements runs: fetches into the cache the tag a few places behind tag in
  // Tags, since the creation meets the tags in about their list order.
  void PrefetchForCreation(const THTMLParsedTag* tag) const noexcept {
    constexpr uint32_t kAhead = 8;
    const uint32_t at = tag->tagsIndex_ + kAhead;
    if (!givingBack_ || at >= uint32_t(Tags.Count())) return;
    if (const THTMLParsedTag* ahead = Tags.GetItem(int32_t(at))) {
      const char* bytes = reinterpret_cast<const char*>(ahead);
      __builtin_prefetch(bytes);
      __builtin_prefetch(bytes + 64);
      __builtin_prefetch(bytes + sizeof(THTMLParsedTag) - 1);
    }
  }
  // While CreateElements runs: the source that elements' texts may view, when those texts lie
  // in SourceText (which becomes the source's text when the creation ends); nil otherwise.
  [[nodiscard]] detail::TTextSource* CreationSource() const { return givingBack_ ? textSource_ : nullptr; }

  THTMLDocument* Document;
  THTMLParserHost* Host;
  THTMLParsedTag* Root = nullptr;
  THTMLParsedTagCollection Tags{true};
  THTMLOnParseErrorEvent OnParsingError;
  // The raw text of every tag made from a token, in creation order, and the texts the
  // phases add; nothing reads it.
  detail::TTagTextList TagTexts{this};
  bool DumpSource;
  std::array<THTMLParsedTagCollection, HTMLTagCount> BeginTags;
  std::array<THTMLParsedTagCollection, HTMLTagCount> EndTags;
  // Times of day as fractions of a day.
  double PhaseStart = 0;
  double PhaseEnd = 0;
  bool Destroying = false;

private:
  using TPhase = void (THTMLParser::*)();
  void RunPhase(std::string_view name, TPhase phase);
  // The constructor's phases after the source is loaded.
  void RunPhases();
  void DestroyTags() noexcept;
  // Destroys one tag without unlinking anything and empties its entry in Tags.
  void GiveBack(THTMLParsedTag* tag) noexcept;
  // The element creation's first step: every end tag without children leaves the tag tree
  // (it makes no element, and the walk no longer passes it) and is given back as soon as its
  // begin tag is made, at once when it has none.
  void DetachEndTags() noexcept;
  // Makes the phases' table of tag bookkeeping unless it is in use.
  void OpenPhaseLinks();
  // Empties the stacks and begin lists and frees the table.
  void ClosePhaseLinks() noexcept;
  // Source := the joined lines of source; the first step of every constructor.
  void LoadSource(std::string_view source);

  // Parse phases after the tokenizer.
public:
  // A parser that has run the tokenizer phase alone (timed and reported as in a parse): the
  // tokens exactly as they were cut from the source, before any later phase changed them.
  [[nodiscard]] static std::unique_ptr<THTMLParser> CreateTokenized(
      std::string_view source, bool dumpSource = false, THTMLParserHost* host = nullptr);
  // Fills BeginTags (document order) and EndTags (last first) per type; nothing keeps them.
  void CalcTagProperties();
  // Outer html bounds, repeated structure tags, pairing of end tags with begin tags,
  // provisional parents and rows in front of cells that stand directly in a table. An end tag
  // without a begin tag is reported and destroyed; a handler's cancel raises EAbort.
  void MatchTags() { MatchPass(false); }
  // Final parents, with the repairs of missing end and begin tags and of invalid parents.
  // Exceptions (rtl::Exception) raised while a tag is handled are reported with 4096 and
  // pass on only when the handler cancels.
  void BuildTree();
  void CheckMinRequirements();
  // Gives the head (or the root tag) a base tag when it has none.
  void EnsureBaseTag();
  void FixMissingTags();
  // Called for every tag that is destroyed while the parser is not: the phases drop every
  // reference they hold to it.
  void TagDestroyed(THTMLParsedTag* tag) noexcept;

private:
  friend void NoteMatchInput(THTMLParsedTag* tag) noexcept;
  // MatchTags; with mayShorten, a run after a restart may stop matching in full where the
  // rest of the list would be matched exactly as in the run before (TagMatching.cpp).
  void MatchPass(bool mayShorten);
  // The state of the matching pass when it reaches a tag: the current parent, the open-tag
  // stack and the required tags waiting for their end tag with the list each is in.
  struct TMatchCheckpoint {
    struct TEntry {
      THTMLParsedTag* Tag;
      THTMLTagType Type;  // the tag's TagType then
      uint8_t List;       // the begin list it was in (waiting tags)
      bool operator==(const TEntry&) const = default;
    };
    THTMLParsedTag* Parent = nullptr;
    std::vector<TEntry> Stack;
    std::vector<TEntry> Waiting;
  };
  // A tag a pass finishing on the open lists works on, with its effective type and, for an
  // end tag, the begin tag it was last matched with.
  struct TOpenListTag {
    THTMLParsedTag* Tag;
    THTMLParsedTag* Partner;
    THTMLTagType Type;
    bool Begin;
  };
  [[nodiscard]] bool VisitedInThisPass(const THTMLParsedTag* tag) const {
    return matchPassRunning_ && tag->PhaseLinks && tag->PhaseLinks->Seq >= matchRunStart_;
  }
  void NoteMatchInput(THTMLParsedTag* tag) noexcept;
  void RecordMatchCheckpoint(THTMLParsedTag* at);
  [[nodiscard]] bool MatchStateEquals(const TMatchCheckpoint& checkpoint) const;
  // Whether the required tags waiting for their end tag are the recorded ones, in their lists.
  [[nodiscard]] bool WaitingEquals(const TMatchCheckpoint& checkpoint) const;
  // Pairs end with the last open begin tag of type and takes that off its list; false when
  // none is open.
  bool PairWithOpenBegin(THTMLParsedTag* end, THTMLTagType type);
  // The first position from `from` on where the rest of a pass would not go as in the run
  // before even with the state equal; -1 when there is none.
  [[nodiscard]] int32_t FindShortcutHazard(int32_t from) const;
  // Whether the state of the pass is the recorded one with one block of open tags added to
  // the open-tag stack or taken out of it, all else equal; fills the delta members.
  [[nodiscard]] bool FindMatchDelta(const TMatchCheckpoint& checkpoint);
  // Whether the rest of the pass from `from` would go as the run before but for the parents
  // of the tags met while the block is on top (or, taken out, would have been): collects
  // them with their new parents; false where that cannot be shown, and the pass goes on.
  [[nodiscard]] bool PlanMatchDelta(int32_t from);
  // Gives the collected tags their new parents and brings the checkpoints from `at` on to
  // the state of this run.
  void ApplyMatchDelta(THTMLParsedTag* at);
  // The rest of a pass from `from` when only the begin lists of tags that wait for no end
  // tag can differ from the run before.
  void FinishPassOnOpenLists(int32_t from, std::vector<THTMLParsedTag*>& strayEnds);
  // One tag of such a pass, of effective type `type`; false when it matches nothing.
  bool MatchOnOpenList(THTMLParsedTag* tag, THTMLTagType type, std::vector<THTMLParsedTag*>& strayEnds);
  // Such a pass over the kept tags, from the first the pass has not handled.
  void MatchKeptOpenListTags(std::vector<TOpenListTag>& tags, std::vector<THTMLParsedTag*>& strayEnds);
  // An end tag that closes nothing: reported, then dropped (taken out of Tags with the pass's
  // other stray end tags at its end); a handler's cancel raises EAbort.
  void DropStrayEndTag(THTMLParsedTag* tag, std::vector<THTMLParsedTag*>& strayEnds);
  void DropOpenListTags() noexcept;
  void DropMatchCheckpoints() noexcept;
  struct TTokenizeOnly {};
  THTMLParser(std::string_view source, bool dumpSource, THTMLParserHost* host, TTokenizeOnly);
  // The matching phase's stack steps.
  void MatchPush(THTMLParsedTag* tag) { MatchPush(tag, tag->EffectiveTagType()); }
  // The same, given the tag's effective type.
  void MatchPush(THTMLParsedTag* tag, THTMLTagType type) {
    // A tag of a type that may not contain its own type closes an open one of that type.
    if (matchParent_ && matchParent_->EffectiveTagType() == type &&
        !AllowedParents[type].Contains(type))
      matchStack_.Remove(matchParent_);
    if (!matchStack_.Holds(tag)) matchStack_.Push(tag);
    matchParent_ = tag;
  }
  void MatchPop(THTMLParsedTag* tag) {
    matchStack_.Remove(tag);
    matchParent_ = matchStack_.Top();
  }
  void ForgetWaitingDescendants(THTMLParsedTag* begin) {
    // Only a begin tag handled in this run has descendants in the waiting list, all of them
    // added after it.
    const uint64_t seq = phaseLinks_[begin].Seq;
    if (seq < matchRunStart_) return;
    THTMLParsedTag* d = openBegins_.LastWaiting();
    if (!d || phaseLinks_[d].Seq <= seq) return;
    ForgetWaitingAfter(begin, d);
  }
  // ForgetWaitingDescendants from the last waiting tag d, which was added after begin.
  void ForgetWaitingAfter(THTMLParsedTag* begin, THTMLParsedTag* d);
  // The prescans of the matching phase before its main pass, given the first html begin tag
  // and the last html end tag.
  [[nodiscard]] bool ScriptOutsideBounds(int32_t first, int32_t last) const;
  void ApplyBounds(int32_t first, int32_t& last);
  void MatchPrescansInOrder(int32_t first, int32_t last);
  void MatchPrescansFused(int32_t first, int32_t last);
  [[nodiscard]] bool IsHandledDescendant(THTMLParsedTag* tag, THTMLParsedTag* ancestor);
  // One turn of the tree-building walk from its parent assignment on; false: restart.
  [[nodiscard]] bool BuildTurn();
  void PushBuildTag(THTMLParsedTag* tag);
  void PopBuildTag(THTMLParsedTag* tag);
  void PlaceOptionalTag(THTMLParsedTag* tag);
  void PlaceRequiredTag();
  // Every restart of the walk comes here; it decides the path. resumeAt: where a placed
  // begin tag's walk goes on.
  void RestartBuild(THTMLBuildRestart restart, int32_t resumeAt = 0) {
    if (checks_) {
      CheckedRestart(restart, resumeAt);
      return;
    }
    if (!QuickRestart(restart, resumeAt)) FullRestart(restart, resumeAt);
  }
  // A restart that leaves the walk, the tags and everything reported exactly as the full
  // restart would, at less cost; false when there is none for this restart, which the full
  // path then makes.
  [[nodiscard]] bool QuickRestart(THTMLBuildRestart restart, int32_t resumeAt);
  // The full restart: the build stack emptied, the matching phase run again and the walk
  // from the first tag; for a placed begin tag, the walk from resumeAt with the stack as it is.
  void FullRestart(THTMLBuildRestart restart, int32_t resumeAt);
  // RestartBuild under a test's checks.
  void CheckedRestart(THTMLBuildRestart restart, int32_t resumeAt);
  [[nodiscard]] bool RepairLimitReached() const {
    return problemCount_ >= 64 || cellRowRepairs_ > cellRowLimit_;
  }
  [[nodiscard]] bool FixInvalidParent() {
    // Nearly every tag stands where it may: that answer needs no repair.
    const THTMLParsedTag* tag = buildTag_;
    if (!tag || RepairLimitReached() || tag->IsValidPosition()) return true;
    return RepairInvalidParent();
  }
  [[nodiscard]] bool RepairInvalidParent();
  [[nodiscard]] bool FixCellOrRow(THTMLParsedTag* tag, THTMLParsedTag* parent);
  void InsertValidParent(THTMLParsedTag* tag);
  // Nearly every required tag has its partner: those answers need no repair.
  [[nodiscard]] bool FixMissingEndTag() {
    const THTMLParsedTag* tag = buildTag_;
    if (!tag || RepairLimitReached() || tag->HasEndTag()) return true;
    return PlaceMissingEndTag();
  }
  [[nodiscard]] bool FixMissingBeginTag() {
    const THTMLParsedTag* tag = buildTag_;
    if (!tag || RepairLimitReached() || tag->HasBeginTag()) return true;
    return PlaceMissingBeginTag();
  }
  [[nodiscard]] bool PlaceMissingEndTag();
  [[nodiscard]] bool PlaceMissingBeginTag();
  void ReportParseProblem(int32_t index, const std::string& message, THTMLParsedTag* parent,
                          int32_t errCode);
  [[nodiscard]] int32_t FindClosePosition(THTMLParsedTag* parent, THTMLParsedTag* block);
  [[nodiscard]] int ChainTest(THTMLTagType parentType, THTMLTagType childType);
  [[nodiscard]] int32_t LastEndTagOfType(THTMLTagType type);
  [[nodiscard]] int32_t FirstBeginTagOfType(THTMLTagType type) const;
  // Moves the tags from tag through its end tag, one by one, to index.
  void MoveBlock(THTMLParsedTag* tag, int32_t index);
  // Inserts into TagTexts at index, clamped to the list (it drifts apart from Tags).
  void InsertTagText(int32_t index, std::string text);

  // The memory of the tokenizer's tags; outlives them, since the destructor frees every tag
  // before the members go.
  friend class THTMLParsedTag;
  detail::TParsedTagPool tagPool_{sizeof(THTMLParsedTag)};
  std::string source_;
  std::vector<detail::TAttributeSpan> attributeSpans_;
  // Set by RunPhases for its tokenizer run: each tag cut goes to its begin list at once, and an
  // end tag, with its type, to endsCut_, so that the tag property phase need not read every
  // tag again (propertiesCut_: the lists are as that phase would fill them).
  bool listsWhileCutting_ = false;
  bool propertiesCut_ = false;
  std::vector<std::pair<THTMLTagType, THTMLParsedTag*>> endsCut_;
  // Where the tokenizer turned a quote into a blank, and the quote.
  std::vector<std::pair<size_t, char>> blankedQuotes_;
  // The text given to own was taken as it stood (its lines already ended as the parse ends
  // them).
  bool keepsGivenText_ = false;
  mutable std::unique_ptr<rtl::TStringList> lines_;

  // The phases' bookkeeping of every tag, made by the first phase that needs it and freed
  // when the constructor's phases are over.
  detail::TPhaseTable phaseLinks_;
  detail::TMatchStack matchStack_{phaseLinks_};
  THTMLParsedTag* matchParent_ = nullptr;
  detail::TBeginLists openBegins_{phaseLinks_};
  // Running number of the tags the matching pass handles; Seq of this run start above it.
  uint64_t matchSeq_ = 0;
  uint64_t matchRunStart_ = 0;
  uint64_t descendantTest_ = 0;
  std::vector<THTMLParsedTag*> ancestorPath_;
  std::vector<THTMLParsedTag*> structureEnds_;
  // Every tag of this parser that has been given a structure type (some have lost it since),
  // in no particular order; a tag leaves when it is destroyed.
  std::vector<THTMLParsedTag*> structureTags_;
  std::vector<std::pair<int32_t, THTMLParsedTag*>> structureOrder_;

  // What a matching run after a restart needs to know of the run before it. While
  // matchTracking_ is set (from the first matching run to the end of the tree building), a
  // change to anything the pass reads of a tag it has not handled yet in the running pass (or
  // of any tag between passes) marks the tag; unvisitedChanges_ counts the marked tags, and
  // listChangedAhead_ says that such a tag left the list. The checkpoints hold the state of
  // the last pass that handled them in full, at tags picked by their address.
  bool matchTracking_ = false;
  bool matchPassRunning_ = false;
  bool matchOnOpenLists_ = false;
  bool listChangedAhead_ = false;
  uint32_t matchRuns_ = 0;
  uint32_t unvisitedChanges_ = 0;
  // The effective types of the end tags every pass has met: begin tags of other types need
  // no begin list when a pass finishes on the open lists.
  std::array<bool, 256> endTypes_{};
  // A checkpoint tag from which a search for hazards (FindShortcutHazard) found none, with no
  // tag from it on handled in full or dropped since; nil when there is none.
  THTMLParsedTag* hazardFreeFrom_ = nullptr;
  // The tags from the checkpoint tag openListFrom_ on that a pass finishing on the open lists
  // works on (end tags, and begin tags of types that have end tags, whose end is optional),
  // in list order, under the same condition; openListFrom_ is nil when there is no such list.
  THTMLParsedTag* openListFrom_ = nullptr;
  std::vector<TOpenListTag> openListTags_;
  std::unordered_map<const THTMLParsedTag*, TMatchCheckpoint> matchCheckpoints_;
  // A state found by FindMatchDelta: the open tags below the block (deltaLower_), the block
  // (deltaBlock_), whether it was added (or taken out), and the tags PlanMatchDelta found
  // whose parent changes, with their positions and new parents. A failed plan is not tried
  // again at checkpoints up to the position where it failed (deltaBlockedTo_, this run).
  std::vector<THTMLParsedTag*> deltaLower_;
  std::vector<THTMLParsedTag*> deltaBlock_;
  bool deltaAdded_ = false;
  struct TDeltaStep {
    int32_t Index;
    THTMLParsedTag* Tag;
    // The tag's new parent, or for a step that closes a lower open tag, that tag.
    THTMLParsedTag* Other;
    bool Pop;
    bool operator<(const TDeltaStep& o) const { return Index != o.Index ? Index < o.Index : Pop < o.Pop; }
  };
  std::vector<TDeltaStep> deltaSteps_;
  int32_t deltaBlockedTo_ = -1;

  THTMLParserChecks* checks_ = nullptr;
  detail::TBuildStack buildStack_{phaseLinks_};
  THTMLParsedTag* buildParent_ = nullptr;
  THTMLParsedTag* buildTag_ = nullptr;
  int32_t buildIndex_ = 0;
  int32_t problemCount_ = 0;
  int64_t turnCount_ = 0;
  int64_t progressDivisor_ = 0;
  int64_t cellRowRepairs_ = 0;
  int64_t cellRowLimit_ = 0;
  THTMLParentChain chainBuffer_{};
  int chainLength_ = 0;
  // True while CreateElements gives tags back.
  bool givingBack_ = false;
  // CreateElements reports its progress before the top-level tags at these positions of Tags
  // and names the tag there as the sender of a failure of that report, so while the document
  // has a problem handler such a tag stays until its position's report is made
  // (progressMade_: the last position whose report ran). Without a handler nobody sees the
  // sender, and the tag goes at once.
  static constexpr int32_t kCreationProgressStep = 500;
  int32_t progressMade_ = -1;
  bool holdForProgress_ = false;
  [[nodiscard]] bool HeldForProgress(const THTMLParsedTag* tag) const noexcept;
  detail::TTextSource* textSource_ = nullptr;
};

}  // namespace html
