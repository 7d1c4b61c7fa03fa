// Parsed tags: one token of a page while it is parsed, and the lists that hold them.
//
// A THTMLParsedTag is a tag, a text run, a comment or a piece of raw script or style content,
// with its text, name, tag number, kind (1 begin, 2 end, 3 both, 0 no complete tag), source
// line and column, attributes (one "name=value" or bare "name" line each, values exactly as
// written), partner links and its place in the tag tree. A tag cut from the source by the
// tokenizer keeps its text, name, leading text and attributes as views of the parser's source
// (the attribute lines are made when they are first asked for as a list or changed); any
// other text it is given is its own. A tag made with a parser joins the
// parser's Tags when it is created and leaves it when it is destroyed; destroying a tag
// unlinks its partners, leaves its parent and destroys its whole subtree (iteratively, so any
// depth is safe), except while the parser destroys all its tags at once (Destroying).
//
// THTMLParsedTagCollection is an ordered list that never frees its tags. The parser's Tags
// list caches each tag's position (GetIndex is cheap, with the same answer as IndexOf).
// THTMLParsedTagChildren, a tag's Children, is an intrusive doubly linked list: appending and
// removing take constant time, and positions come from an index rebuilt on demand.
//
// FindParentChain searches the shortest chain of at most three tag types that can be put
// between a parent type and a child type so that each stands under a parent it may have.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "html/parse/ParsedTagPool.h"
#include "html/parse/PhaseLinks.h"
#include "html/parse/Tags.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLParser;
class THTMLParsedTag;

// Tells the tag's parser that something its matching phase reads of the tag (type, kind,
// text, parent, partners, place in the list) has changed; defined with the matching phase.
void NoteMatchInput(THTMLParsedTag* tag) noexcept;

inline constexpr size_t ParentChainSize = 33;
using THTMLParentChain = std::array<THTMLTagType, ParentChainSize>;
// A found chain is at most three types long; a tag keeps just those entries.
inline constexpr size_t MaxParentChainLength = 3;
using THTMLTagParentChain = std::array<THTMLTagType, MaxParentChainLength>;

namespace detail {
// One attribute of a token: its name and value as offsets into the parser's source text.
struct TAttributeSpan {
  static constexpr uint32_t kBare = 0xFFFFFFFFu;
  uint32_t NameStart;
  uint32_t NameLength;
  uint32_t ValueStart;
  // kBare for an attribute without a value.
  uint32_t ValueLength;
};
// What a tag keeps of its own when its text, name or leading text is no view into the
// parser's source (tags made by the phases or without a parser), and the attribute list once
// it is changed or asked for as a list.
struct TParsedTagOwned {
  std::string Text;
  std::string Name;
  std::string Leading;
  rtl::TStringList Attributes;
};
}  // namespace detail

class THTMLParsedTagCollection : public rtl::TObject {
public:
  // A list that tracks positions keeps each tag's position cached; only the parser's Tags
  // does, since a tag has one cached position.
  explicit THTMLParsedTagCollection(bool tracksPositions = false) : tracks_(tracksPositions) {}
  const char* ClassName() const override { return "THTMLParsedTagCollection"; }

  [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
  // Index outside the list: EListError "List index out of bounds (%d)".
  [[nodiscard]] THTMLParsedTag* GetItem(int32_t index) const {
    if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
    return items_[size_t(index)];
  }
  void SetItem(int32_t index, THTMLParsedTag* tag);
  [[nodiscard]] THTMLParsedTag* First() const { return GetItem(0); }
  [[nodiscard]] THTMLParsedTag* Last() const { return GetItem(Count() - 1); }

  int32_t Add(THTMLParsedTag* tag);
  void Insert(int32_t index, THTMLParsedTag* tag);
  void Delete(int32_t index);
  int32_t Remove(THTMLParsedTag* tag);
  [[nodiscard]] int32_t IndexOf(const THTMLParsedTag* tag) const;
  void Move(int32_t curIndex, int32_t newIndex);
  void Clear();

private:
  friend class THTMLParsedTag;
  // Takes out, in one pass, every tag marked as part of a subtree being destroyed.
  void RemoveMarked();
  void CheckIndex(int32_t index) const;
  void Lower(size_t position) { validBelow_ = position < validBelow_ ? position : validBelow_; }

  std::vector<THTMLParsedTag*> items_;
  bool tracks_;
  // Tags at positions below this hold their own position.
  mutable size_t validBelow_ = 0;
};

class THTMLParsedTagChildren {
public:
  THTMLParsedTagChildren() = default;
  THTMLParsedTagChildren(const THTMLParsedTagChildren&) = delete;
  THTMLParsedTagChildren& operator=(const THTMLParsedTagChildren&) = delete;

  [[nodiscard]] int32_t Count() const { return count_; }
  [[nodiscard]] THTMLParsedTag* GetItem(int32_t index) const;
  [[nodiscard]] THTMLParsedTag* First() const { return first_; }
  [[nodiscard]] THTMLParsedTag* Last() const { return last_; }
  [[nodiscard]] int32_t IndexOf(const THTMLParsedTag* tag) const;

private:
  // Changed only through the tags' SetParent, MoveTo and destruction, which keep a tag in the
  // children of exactly its parent.
  friend class THTMLParsedTag;
  int32_t Add(THTMLParsedTag* tag);
  void Insert(int32_t index, THTMLParsedTag* tag);
  void InsertBefore(THTMLParsedTag* tag, THTMLParsedTag* before);
  int32_t Remove(THTMLParsedTag* tag);
  void Unlink(THTMLParsedTag* tag);
  // Empties the list, clearing each child's parent, and appends the children last first.
  void DetachAll(std::vector<THTMLParsedTag*>& out);
  void Rebuild() const;

  THTMLParsedTag* first_ = nullptr;
  THTMLParsedTag* last_ = nullptr;
  int32_t count_ = 0;
  // The positions, made on the first positional access and kept while only appends and
  // removals at the end follow.
  mutable bool indexValid_ = false;
  mutable std::unique_ptr<std::vector<THTMLParsedTag*>> index_;
};

class THTMLParsedTag : public rtl::TObject {
public:
  // Sets parser, line and column, parses text (SetText), then joins the parser's Tags.
  THTMLParsedTag(THTMLParser* parser, std::string_view text, int32_t line, int32_t column);
  // An empty tag that joins the parser's Tags; the tokenizer fills its fields.
  explicit THTMLParsedTag(THTMLParser* parser);
  ~THTMLParsedTag() override;
  const char* ClassName() const override { return "THTMLParsedTag"; }

  // A tag lives in its parser's pool (the tokenizer's tags) or on the general heap (plain
  // new); delete gives its memory back to where it came from.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void* operator new(std::size_t size, detail::TParsedTagPool& pool) {
    return pool.Allocate(size);
  }
  static void operator delete(THTMLParsedTag* tag, std::destroying_delete_t) noexcept;
  // For a constructor that fails.
  static void operator delete(void* object) noexcept { ::operator delete(object); }

  // What delete does to a tag of the parser's Tags, in two steps for a pass that drops many
  // tags: Drop unlinks the tag and its subtree and makes the phases forget them, as their
  // destruction would, and adds them to dropped, still standing in Tags; DeleteDropped then
  // takes every dropped tag out of Tags in one sweep and frees them. Between the two steps
  // the dropped tags are no one's children and no phase list holds them.
  void Drop(std::vector<THTMLParsedTag*>& dropped);
  static void DeleteDropped(THTMLParser& parser, std::vector<THTMLParsedTag*>& dropped) noexcept;
  static void operator delete(void* object, detail::TParsedTagPool& pool) noexcept {
    pool.Release(object);
  }

  [[nodiscard]] std::string_view GetTagText() const { return {text_, textLength_}; }
  // TagText := text, then the tag-text parser runs over it.
  void SetText(std::string_view text);
  // TagText := text without parsing it (the tokenizer sets every field itself).
  void AssignTagText(std::string text);
  // The tag name as written ("!--" for a comment); empty for a text run and raw content.
  [[nodiscard]] std::string_view GetTagName() const {
    if (nameOwned_) return owned_->Name;
    return {text_ + nameOffset_, nameLength_};
  }
  void SetTagName(std::string name);
  // The source text between the previous token and this one that is no token of its own.
  [[nodiscard]] std::string_view GetLeadingText() const {
    if (leadingOwned_) return owned_->Leading;
    return {text_ - leadingLength_, leadingLength_};
  }
  void SetLeadingText(std::string text);

  // The attributes, one "name=value" or bare "name" line each. A token's attributes stay
  // spans of the parser's source until they are changed or asked for as a list.
  [[nodiscard]] int32_t AttributeCount() const;
  // The value of the first "name=value" line whose name equals name ignoring case.
  [[nodiscard]] std::string_view AttributeValue(std::string_view name) const;
  // Replaces the lines of list with the attribute lines, as Assign does; the list takes no
  // more room than they need.
  void CopyAttributesTo(rtl::TStringList& list) const;
  // The attribute lines while they are all still spans of the parser's source; nil (and
  // count 0) once they are a list.
  [[nodiscard]] const detail::TAttributeSpan* SourceSpans(uint32_t& count) const {
    count = spanCount_;
    return spanCount_ ? Spans() : nullptr;
  }
  // The attributes as a string list, made on first use.
  [[nodiscard]] const rtl::TStringList& Attributes() const;
  void AddAttribute(std::string line);

  [[nodiscard]] THTMLParser* GetParser() const { return parser_; }
  [[nodiscard]] THTMLParsedTag* GetBeginTag() const { return beginTag_; }
  [[nodiscard]] THTMLParsedTag* GetEndTag() const { return endTag_; }
  void SetBeginTag(THTMLParsedTag* tag);
  void SetEndTag(THTMLParsedTag* tag);
  [[nodiscard]] bool HasBeginTag() const { return beginTag_ != nullptr; }
  [[nodiscard]] bool HasEndTag() const { return endTag_ != nullptr; }

  [[nodiscard]] THTMLParsedTag* GetParent() const { return parent_; }
  // Leaves the children of the old parent and joins the end of the new parent's children;
  // given the present parent again, it only renews the parent chain of an invalid position.
  void SetParent(THTMLParsedTag* parent) {
    if (parent != parent_) {
      ChangeParent(parent);
    } else if (IsTag() && !IsValidPosition()) {
      CalcParentChain();
    }
  }
  [[nodiscard]] THTMLParsedTagChildren& Children() { return children_; }
  [[nodiscard]] const THTMLParsedTagChildren& Children() const { return children_; }
  [[nodiscard]] THTMLParsedTag* GetPrevSibling() const { return prevSibling_; }
  [[nodiscard]] THTMLParsedTag* GetNextSibling() const { return nextSibling_; }

  // Position in the parser's Tags; -1 without a parser.
  [[nodiscard]] int32_t GetIndex() const;
  // Moves the tag to newIndex of the parser's Tags (counted after taking it out), and among
  // its parent's children in front of the first earlier sibling that now follows it.
  void MoveTo(int32_t newIndex);

  // The trimmed text begins with "<", or the effective type is a text run.
  [[nodiscard]] bool IsTag() const;
  // TagType, except 89 for anything but a script directly inside a script.
  [[nodiscard]] THTMLTagType EffectiveTagType() const;
  [[nodiscard]] bool IsLineBreakTag() const;
  [[nodiscard]] bool IsValidPosition() const;
  void CalcParentChain();

  // Sets IsBegin, IsEnd and the three set flags from Kind and TagType.
  void UpdateKindFlags();
  // Tells the parser when the tag has a structure type, so that the matching phase finds its
  // structure tags without reading every tag.
  void NoteStructureType();

private:
  friend class THTMLParsedTagCollection;
  friend class THTMLParsedTagChildren;

  void ParseText();
  // SetParent for a parent other than the present one (the tag itself counts as none).
  void ChangeParent(THTMLParsedTag* parent);
  void CacheStartsWithLT();
  // Views of a token in the parser's source: its text, the name at nameOffset in the text,
  // the leading text that ends where the text begins, and its attribute spans.
  friend class THTMLParser;
  void SetTokenViews(std::string_view text, uint32_t nameOffset, uint32_t nameLength,
                     uint32_t leadingLength, uint32_t firstSpan, uint32_t spanCount);
  [[nodiscard]] detail::TParsedTagOwned& Owned() const;
  // Turns attribute spans into lines of the owned list.
  void MakeAttributeList() const;
  [[nodiscard]] std::string AttributeLine(const detail::TAttributeSpan& span) const;
  [[nodiscard]] const detail::TAttributeSpan* Spans() const;
  // Leaves Tags, partners and parent; hands back the children, which are detached.
  void Unlink(std::vector<THTMLParsedTag*>& pending);
  // Leaves the parent's children without any other step (the element creation's way).
  void LeaveParentQuietly() noexcept;

  // The data, in the order the parse phases touch it. What the matching pass reads of every
  // tag (type and flags, the links to parent and partners, the phase entry and the marks) lies
  // in the 48 bytes behind the table pointer; the walks that every repair restarts read the
  // first two cache lines and little else.
public:
  THTMLTagType TagType = 0;
  uint8_t Kind = 0;
  bool IsBegin = false;
  bool IsEnd = false;
  bool EndTagRequired = false;
  bool EndTagOptional = false;
  bool IsEmptyTag = false;

private:
  bool startsWithLT_ = false;
  THTMLParsedTag* parent_ = nullptr;
  THTMLParsedTag* beginTag_ = nullptr;
  THTMLParsedTag* endTag_ = nullptr;

public:
  // The tag's entry in its parser's table of phase bookkeeping (stacks, begin lists) while
  // the phases run; the tag never reads it.
  detail::TPhaseLinks* PhaseLinks = nullptr;
  int16_t ChainLength = 0;

private:
  bool subtreeTaken_ : 1 = false;
  // The name and the leading text are in owned_ rather than views of the source.
  bool nameOwned_ : 1 = false;
  bool leadingOwned_ : 1 = false;
  // The memory is a slot of the parser's pool.
  bool pooled_ : 1 = false;
  // The parser lists the tag among those that have had a structure type.
  bool structureListed_ : 1 = false;
  // The element creation is done with the tag; it goes once its partners are made.
  bool creationDone_ : 1 = false;
  // Changed since the matching pass last handled it (THTMLParser's unvisitedChanges_).
  bool matchChanged_ : 1 = false;
  // Named by a matching checkpoint of the parser, or in its list of open-list tags.
  bool inMatchCheckpoint_ : 1 = false;
  friend void NoteMatchInput(THTMLParsedTag* tag) noexcept;

public:
  // The first ChainLength entries are meaningful.
  THTMLTagParentChain ParentChain{};

private:
  // Cached positions in the parser's Tags (a list of at most 2^31 tags) and in the parent's
  // children.
  mutable uint32_t tagsIndex_ = 0;
  mutable int32_t childIndex_ = 0;
  THTMLParsedTag* prevSibling_ = nullptr;
  THTMLParsedTag* nextSibling_ = nullptr;

public:
  int32_t Line = 0;
  int32_t Column = 0;

private:
  // Unlinks the tag and its subtree in pre-order, makes the phases forget them, and appends
  // them to subtree.
  void UnlinkSubtree(std::vector<THTMLParsedTag*>& subtree);

private:
  THTMLParser* parser_ = nullptr;
  THTMLParsedTagChildren children_;
  // The token's attribute spans in the parser; none once the owned list holds them.
  mutable uint32_t spanCount_ = 0;
  uint32_t firstSpan_ = 0;
  // The text: a view into the parser's source for a token, into owned_ otherwise.
  uint32_t textLength_ = 0;
  uint32_t nameOffset_ = 0;
  uint32_t nameLength_ = 0;
  uint32_t leadingLength_ = 0;
  const char* text_ = nullptr;
  mutable std::unique_ptr<detail::TParsedTagOwned> owned_;
};

inline int32_t THTMLParsedTagChildren::Add(THTMLParsedTag* tag) {
  tag->prevSibling_ = last_;
  tag->nextSibling_ = nullptr;
  (last_ ? last_->nextSibling_ : first_) = tag;
  last_ = tag;
  tag->childIndex_ = count_;
  if (indexValid_) index_->push_back(tag);
  return count_++;
}

inline void THTMLParsedTagChildren::Unlink(THTMLParsedTag* tag) {
  (tag->prevSibling_ ? tag->prevSibling_->nextSibling_ : first_) = tag->nextSibling_;
  (tag->nextSibling_ ? tag->nextSibling_->prevSibling_ : last_) = tag->prevSibling_;
  tag->prevSibling_ = tag->nextSibling_ = nullptr;
  --count_;
  if (indexValid_ && !index_->empty() && index_->back() == tag && tag->childIndex_ == count_)
    index_->pop_back();
  else
    indexValid_ = false;
}

inline void THTMLParsedTag::ChangeParent(THTMLParsedTag* parent) {
  if (parent == this) parent = nullptr;
  if (parser_) NoteMatchInput(this);
  if (parent_ && parent_ != parent) {
    parent_->children_.Unlink(this);
  }
  if (parent && parent != parent_) {
    parent_ = parent;
    parent->children_.Add(this);
    if (IsTag() && !IsValidPosition())
      CalcParentChain();
    else
      ChainLength = 0;
  } else {
    parent_ = parent;
    if (IsTag() && !IsValidPosition()) CalcParentChain();
  }
}

inline void THTMLParsedTag::SetBeginTag(THTMLParsedTag* tag) {
  // Already the pair: the steps below would end where they start.
  if (tag && tag != this && beginTag_ == tag && tag->endTag_ == this) return;
  if (parser_) {
    NoteMatchInput(this);
    if (tag && beginTag_) NoteMatchInput(beginTag_);
  }
  if (tag && beginTag_) beginTag_->endTag_ = nullptr;
  beginTag_ = tag;
  if (tag && tag != this && tag->endTag_ != this) tag->SetEndTag(this);
}

inline void THTMLParsedTag::SetEndTag(THTMLParsedTag* tag) {
  // Already the pair: the steps below would end where they start.
  if (tag && tag != this && endTag_ == tag && tag->beginTag_ == this) return;
  if (parser_) {
    NoteMatchInput(this);
    if (tag && endTag_) NoteMatchInput(endTag_);
  }
  if (tag && endTag_) endTag_->beginTag_ = nullptr;
  endTag_ = tag;
  if (tag && tag != this && tag->beginTag_ != this) tag->SetBeginTag(this);
}

inline bool THTMLParsedTag::IsTag() const {
  return startsWithLT_ || EffectiveTagType() == ttText;
}

inline THTMLTagType THTMLParsedTag::EffectiveTagType() const {
  if (parent_ && parent_->TagType == ttScript && TagType != ttScript) return ttComment;
  return TagType;
}

inline bool THTMLParsedTag::IsLineBreakTag() const {
  return LineBreakTags.Contains(EffectiveTagType());
}

inline bool THTMLParsedTag::IsValidPosition() const {
  const THTMLTagType t = EffectiveTagType();
  if (ValidAnywhere[t]) return true;
  if (!parent_) return t == ttHtml;
  const THTMLTagType p = parent_->EffectiveTagType();
  return p == ttScript || AllowedParents[t].Contains(p);
}

// Length (1 to 3) of the shortest chain of types that fits between a parent of parentType and
// a child of childType, written to path nearest the child first; 0 when the child may stand
// there; -1 when no chain exists. bestDepth (in-out) bounds the search; the answer for depth
// 0 and bound 32 is computed once per type pair.
int FindParentChain(int16_t& bestDepth, THTMLTagType parentType, THTMLParentChain& path,
                    int depth, THTMLTagType childType);

}  // namespace html
