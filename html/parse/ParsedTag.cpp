/*
 * Keeps each parsed tag, its place in the parser's Tags and its place in the tag tree consistent
 * while the parse phases change them. A tag arrives either as token views filled in by
 * SetTokenViews or as text that SetText sends through ParseText. Changes the matching phase must
 * see are passed on by NoteMatchInput. Positions in Tags and among children are cached, and are
 * checked or rebuilt when asked for. Destruction unlinks a whole subtree first, then takes it out
 * of Tags, and frees memory last. Parent chains come from a bounded search whose answers are
 * shared by all tags through one atomic table.
 */
#include "html/parse/ParsedTag.h"

#include <atomic>

#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace html {

namespace detail {

bool IsHiddenTypeValue(std::string_view value) {
  // Every double quote and apostrophe is removed before the comparison.
  static constexpr std::string_view kHidden = "hidden";
  // k counts the matched letters. For "Hidden" in double quotes the quotes are skipped and k ends
  // at 6.
  size_t k = 0;
  for (char c : value) {
    if (c == '"' || c == '\'') continue;
    if (k >= kHidden.size() || rtl::AsciiLower(c) != kHidden[k]) return false;
    ++k;
  }
  // A value that is only a prefix gets through the loop as well: hid leaves k at 3 and an empty
  // value leaves it at 0, so both give false.
  return k == kHidden.size();
}

}  // namespace detail

// --- THTMLParsedTagCollection ---------------------------------------------------------------

namespace {
// How far from its cached position IndexOf looks for a tag before refreshing positions.
constexpr size_t kNearbyPositions = 512;
}  // namespace

void THTMLParsedTagCollection::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
}

// The replaced tag keeps its old cached position. IndexOf compares the slot with the tag, so that
// stale number does no harm.
void THTMLParsedTagCollection::SetItem(int32_t index, THTMLParsedTag* tag) {
  CheckIndex(index);
  items_[size_t(index)] = tag;
  if (tracks_ && tag) tag->tagsIndex_ = uint32_t(index);
}

int32_t THTMLParsedTagCollection::Add(THTMLParsedTag* tag) {
  items_.push_back(tag);
  const size_t at = items_.size() - 1;
  if (tracks_ && tag) {
    tag->tagsIndex_ = uint32_t(at);
    // The bound may grow only when everything in front is already exact. With validBelow_ 3 and a
    // tag added at 5, positions 3 and 4 may be stale and the bound stays 3.
    if (validBelow_ == at) validBelow_ = at + 1;
  }
  return int32_t(at);
}

void THTMLParsedTagCollection::Insert(int32_t index, THTMLParsedTag* tag) {
  if (index < 0 || index > Count()) rtl::RaiseListIndexError(index);
  items_.insert(items_.begin() + index, tag);
  if (tracks_) {
    // Every tag from index on has shifted by one, so their cached numbers count as stale. The new
    // tag gets its exact position, but the bound stays at index.
    Lower(size_t(index));
    if (tag) tag->tagsIndex_ = uint32_t(index);
  }
}

void THTMLParsedTagCollection::Delete(int32_t index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
  if (tracks_) Lower(size_t(index));
}

int32_t THTMLParsedTagCollection::Remove(THTMLParsedTag* tag) {
  const int32_t index = IndexOf(tag);
  if (index >= 0) Delete(index);
  return index;
}

// A tag that stands at or above validBelow_ also has a cached position at or above it. Hence a
// cached position below the bound whose slot holds another tag means the tag is not in the list,
// and no search is made.
int32_t THTMLParsedTagCollection::IndexOf(const THTMLParsedTag* tag) const {
  if (!tracks_ || !tag) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == tag) return int32_t(i);
    return -1;
  }
  size_t at = tag->tagsIndex_;
  // A tag is in the list once, so a cached position that still holds the tag is its position
  // even above validBelow_ (a tag appended or moved since the last refresh keeps it).
  if (at < items_.size() && items_[at] == tag) return int32_t(at);
  if (at >= validBelow_) {
    // Inserts and removals in front of a tag shift it by a few places: look near the cached
    // position (the list itself, not the tags) before refreshing every position above
    // validBelow_, which touches each of those tags.
    const size_t n = items_.size();
    for (size_t d = 1; d <= kNearbyPositions; ++d) {
      if (at + d < n && items_[at + d] == tag) {
        // Only this tag's number is mended; validBelow_ stays, because its neighbours may still be
        // stale. A tag cached at 10 with two inserts in front of it is found here at d = 2.
        tag->tagsIndex_ = at + d;
        return int32_t(at + d);
      }
      // The first test keeps the search out of the exact part of the list and also stops at - d
      // from wrapping below zero. The second is needed because at may lie past the end after
      // removals.
      if (at >= validBelow_ + d && at - d < n && items_[at - d] == tag) {
        tag->tagsIndex_ = at - d;
        return int32_t(at - d);
      }
      // Both directions are used up, so a larger d could find nothing.
      if (at + d >= n && at < validBelow_ + d) break;
    }
    for (size_t i = validBelow_; i < items_.size(); ++i)
      if (items_[i]) items_[i]->tagsIndex_ = uint32_t(i);
    validBelow_ = items_.size();
    at = tag->tagsIndex_;
  }
  // After a refresh a tag that is not in the list still has its old number, and the comparison
  // turns that into -1.
  return at < items_.size() && items_[at] == tag ? int32_t(at) : -1;
}

// newIndex counts after the removal: Move(0, 2) on A B C D gives B C A D. Only positions from the
// smaller index on change, so the bound drops to that one.
void THTMLParsedTagCollection::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  THTMLParsedTag* tag = items_[size_t(curIndex)];
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, tag);
  if (tracks_) Lower(size_t(curIndex < newIndex ? curIndex : newIndex));
}

void THTMLParsedTagCollection::Clear() {
  // The per-type lists are emptied once their phase is over; their memory goes with them.
  std::vector<THTMLParsedTag*>().swap(items_);
  validBelow_ = 0;
}

// Compacts in place and keeps the order of what stays; null entries stay too. With A x B y C and
// x, y marked, the list becomes A B C and first is 1, so only position 0 can still count as exact.
// With nothing marked, first equals the size and the bound does not move. The marks are read from
// the tags, so this must run before any of them is freed.
void THTMLParsedTagCollection::RemoveMarked() {
  size_t first = items_.size();
  size_t out = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] && items_[i]->subtreeTaken_) {
      if (first == items_.size()) first = i;
    } else {
      items_[out++] = items_[i];
    }
  }
  items_.resize(out);
  if (tracks_) Lower(first);
}

// --- THTMLParsedTagChildren -----------------------------------------------------------------

void THTMLParsedTagChildren::Rebuild() const {
  // A valid index implies that index_ exists; Add and Unlink rely on this when they use it without
  // a null test.
  if (indexValid_) return;
  if (!index_) index_ = std::make_unique<std::vector<THTMLParsedTag*>>();
  index_->clear();
  index_->reserve(size_t(count_));
  int32_t i = 0;
  for (THTMLParsedTag* t = first_; t; t = t->nextSibling_) {
    t->childIndex_ = i++;
    index_->push_back(t);
  }
  indexValid_ = true;
}

THTMLParsedTag* THTMLParsedTagChildren::GetItem(int32_t index) const {
  if (index < 0 || index >= count_) rtl::RaiseListIndexError(index);
  Rebuild();
  return (*index_)[size_t(index)];
}

int32_t THTMLParsedTagChildren::IndexOf(const THTMLParsedTag* tag) const {
  // childIndex_ has a meaning only within the children of the tag's own parent, so a tag from
  // another list is turned away before its number is used.
  if (!tag || !tag->parent_ || &tag->parent_->children_ != this) return -1;
  Rebuild();
  return tag->childIndex_;
}

// Handles the sibling links and the count only; parent_ is the caller's business, and tag must not
// be linked into any list at this point.
void THTMLParsedTagChildren::InsertBefore(THTMLParsedTag* tag, THTMLParsedTag* before) {
  if (!before) {
    Add(tag);
    return;
  }
  tag->prevSibling_ = before->prevSibling_;
  tag->nextSibling_ = before;
  (before->prevSibling_ ? before->prevSibling_->nextSibling_ : first_) = tag;
  before->prevSibling_ = tag;
  ++count_;
  // The positions of all later siblings have shifted. An append through Add leaves them alone and
  // so can keep the index.
  indexValid_ = false;
}

void THTMLParsedTagChildren::Insert(int32_t index, THTMLParsedTag* tag) {
  if (index < 0 || index > count_) rtl::RaiseListIndexError(index);
  InsertBefore(tag, index == count_ ? nullptr : GetItem(index));
}

int32_t THTMLParsedTagChildren::Remove(THTMLParsedTag* tag) {
  const int32_t index = IndexOf(tag);
  if (index >= 0) Unlink(tag);
  return index;
}

// Last first suits the stack in UnlinkSubtree: the first child ends up on top and is taken next.
void THTMLParsedTagChildren::DetachAll(std::vector<THTMLParsedTag*>& out) {
  for (THTMLParsedTag* t = last_; t;) {
    THTMLParsedTag* prev = t->prevSibling_;
    t->prevSibling_ = t->nextSibling_ = nullptr;
    t->parent_ = nullptr;
    out.push_back(t);
    t = prev;
  }
  first_ = last_ = nullptr;
  count_ = 0;
  if (index_) index_->clear();
  // An existing, now empty index matches the empty list. Without one the flag must be false, or
  // the next Add would push through a null pointer.
  indexValid_ = index_ != nullptr;
}

// --- THTMLParsedTag -------------------------------------------------------------------------

THTMLParsedTag::THTMLParsedTag(THTMLParser* parser, std::string_view text, int32_t line,
                               int32_t column)
    : Line(line), Column(column), parser_(parser) {
  // Runs before the tag joins Tags because it throws for a text that is too long; Tags then holds
  // no pointer to an object whose construction failed.
  SetText(text);
  if (parser_) {
    parser_->Tags.Add(this);
    if (parser_->phaseLinks_.InUse()) PhaseLinks = parser_->phaseLinks_.New();
    // SetText has noted the tag already, but at that time it had no place in Tags.
    NoteMatchInput(this);
  }
}

THTMLParsedTag::THTMLParsedTag(THTMLParser* parser) : parser_(parser) {
  if (parser_) {
    parser_->Tags.Add(this);
    if (parser_->phaseLinks_.InUse()) PhaseLinks = parser_->phaseLinks_.New();
    NoteMatchInput(this);
  }
}

THTMLParsedTag::~THTMLParsedTag() {
  // A tag destroyed with an ancestor was unlinked by the ancestor's walk; while the parser
  // destroys every tag of its list, nothing is unlinked at all.
  if (subtreeTaken_ || (parser_ && parser_->Destroying)) return;
  std::vector<THTMLParsedTag*> subtree;
  UnlinkSubtree(subtree);
  // A tag without children needs no marks and no sweep over the list; its cached position usually
  // finds it at once.
  if (subtree.size() == 1) {
    if (parser_) parser_->Tags.Remove(this);
    return;
  }
  // The sweep below covers only this parser's Tags, so a descendant that belongs to another parser
  // leaves its own list here.
  for (THTMLParsedTag* t : subtree)
    if (t->parser_ && t->parser_ != parser_) t->parser_->Tags.Remove(t);
  // The mark does two jobs: RemoveMarked picks the tags by it, and the destructor of each
  // descendant returns at once instead of unlinking again.
  for (THTMLParsedTag* t : subtree) t->subtreeTaken_ = true;
  if (parser_) parser_->Tags.RemoveMarked();
  // Starts at 1 because entry 0 is this tag, whose destruction is already running.
  for (size_t i = 1; i < subtree.size(); ++i) delete subtree[i];
}

void THTMLParsedTag::UnlinkSubtree(std::vector<THTMLParsedTag*>& subtree) {
  // Unlink the whole subtree in the order a recursive destruction would (pre-order), while
  // every tag of it is still alive.
  const size_t from = subtree.size();
  // An explicit stack instead of recursion, so a deep tree cannot exhaust the call stack. For a
  // tag with children A and B, where A has a child C, the order is the tag, A, C, B.
  std::vector<THTMLParsedTag*> pending;
  pending.push_back(this);
  while (!pending.empty()) {
    THTMLParsedTag* t = pending.back();
    pending.pop_back();
    t->Unlink(pending);
    subtree.push_back(t);
  }
  // The phases forget every tag of the subtree before it is freed.
  for (size_t i = from; i < subtree.size(); ++i)
    if (THTMLParsedTag* t = subtree[i]; t->parser_) t->parser_->TagDestroyed(t);
}

// Several calls may share one vector; from keeps the earlier entries out of this call's loop. A
// descendant dropped before is no longer a child and is not added twice. The same tag must not be
// dropped twice, since it would then be freed twice.
void THTMLParsedTag::Drop(std::vector<THTMLParsedTag*>& dropped) {
  const size_t from = dropped.size();
  UnlinkSubtree(dropped);
  for (size_t i = from; i < dropped.size(); ++i) {
    THTMLParsedTag* t = dropped[i];
    if (t->parser_ && t->parser_ != parser_) t->parser_->Tags.Remove(t);
    t->subtreeTaken_ = true;
  }
}

void THTMLParsedTag::DeleteDropped(THTMLParser& parser, std::vector<THTMLParsedTag*>& dropped) noexcept {
  if (dropped.empty()) return;
  // The sweep reads the mark in each tag and so has to come before the first delete.
  parser.Tags.RemoveMarked();
  for (THTMLParsedTag* t : dropped) delete t;
  dropped.clear();
}

void THTMLParsedTag::operator delete(THTMLParsedTag* tag, std::destroying_delete_t) noexcept {
  // The pool is looked up first because pooled_ and parser_ are members and may not be read once
  // the destructor has run. A destroying delete has to call the destructor itself.
  detail::TParsedTagPool* pool = tag->pooled_ ? &tag->parser_->tagPool_ : nullptr;
  tag->~THTMLParsedTag();
  if (pool)
    pool->Release(tag);
  else
    ::operator delete(tag);
}

// Clears the partners' links back to this tag but leaves its own partner links as they are, since
// the tag is about to be freed. It does not touch Tags; the callers take care of that.
void THTMLParsedTag::Unlink(std::vector<THTMLParsedTag*>& pending) {
  // A complete tag can be its own partner, as ParseText sets it, and then there is no other tag to
  // release.
  if (endTag_ && endTag_ != this) {
    NoteMatchInput(endTag_);
    endTag_->beginTag_ = nullptr;
  }
  if (beginTag_ && beginTag_ != this) {
    NoteMatchInput(beginTag_);
    beginTag_->endTag_ = nullptr;
  }
  // Within a subtree this applies to the top tag only; DetachAll has already cleared the parent of
  // each descendant.
  if (parent_) {
    parent_->children_.Unlink(this);
    parent_ = nullptr;
  }
  children_.DetachAll(pending);
}

// Unlike SetParent(nullptr), it neither notes a change for the matching phase nor works out the
// parent chain again.
void THTMLParsedTag::LeaveParentQuietly() noexcept {
  if (!parent_) return;
  parent_->children_.Unlink(this);
  parent_ = nullptr;
}

// IsTag reads the cached flag, so each change of text_ has to be followed by this call. An empty
// or blank text gives false.
void THTMLParsedTag::CacheStartsWithLT() {
  startsWithLT_ = false;
  for (char c : GetTagText()) {
    // The cast keeps bytes from 128 up from being negative, which would make them count as blanks
    // where char is signed.
    if (static_cast<unsigned char>(c) <= 32) continue;
    startsWithLT_ = c == '<';
    break;
  }
}

namespace {

uint32_t CheckedLength(size_t size) {
  // The limit leaves out kBare itself, so no real length can be confused with the mark for an
  // attribute without a value.
  if (size >= detail::TAttributeSpan::kBare) throw rtl::Exception("Text of a parsed tag is too long");
  return uint32_t(size);
}

}  // namespace

detail::TParsedTagOwned& THTMLParsedTag::Owned() const {
  if (!owned_) owned_ = std::make_unique<detail::TParsedTagOwned>();
  return *owned_;
}

void THTMLParsedTag::SetText(std::string_view text) {
  // The copy is made before the old text is replaced, so text may be a view of this tag's own
  // text.
  AssignTagText(std::string(text));
  ParseText();
  if (parser_) NoteMatchInput(this);
}

void THTMLParsedTag::AssignTagText(std::string text) {
  // The length is checked before any change, so a text that is too long leaves the tag as it was.
  const uint32_t length = CheckedLength(text.size());
  detail::TParsedTagOwned& owned = Owned();
  // The name and the leading text of a token view the text that is replaced.
  if (!nameOwned_) SetTagName(std::string(GetTagName()));
  if (!leadingOwned_) SetLeadingText(std::string(GetLeadingText()));
  owned.Text = std::move(text);
  // The string lives in the heap object behind owned_, so this pointer holds until the text is
  // assigned again, even for a short string stored inside the string object.
  text_ = owned.Text.data();
  textLength_ = length;
  CacheStartsWithLT();
  if (parser_) NoteMatchInput(this);
}

void THTMLParsedTag::SetTagName(std::string name) {
  const uint32_t length = CheckedLength(name.size());
  detail::TParsedTagOwned& owned = Owned();
  owned.Name = std::move(name);
  nameOwned_ = true;
  nameLength_ = length;
}

void THTMLParsedTag::SetLeadingText(std::string text) {
  const uint32_t length = CheckedLength(text.size());
  detail::TParsedTagOwned& owned = Owned();
  owned.Leading = std::move(text);
  leadingOwned_ = true;
  leadingLength_ = length;
}

// text must lie in the parser's source with its leading text directly in front, because
// GetLeadingText steps back from text_. The owned flags are not cleared here, so the views of name
// and leading text count only for a tag that owns neither.
void THTMLParsedTag::SetTokenViews(std::string_view text, uint32_t nameOffset,
                                   uint32_t nameLength, uint32_t leadingLength,
                                   uint32_t firstSpan, uint32_t spanCount) {
  text_ = text.data();
  textLength_ = uint32_t(text.size());
  nameOffset_ = nameOffset;
  nameLength_ = nameLength;
  leadingLength_ = leadingLength;
  firstSpan_ = firstSpan;
  spanCount_ = spanCount;
  CacheStartsWithLT();
}

// Needs a parser; the callers come here only while spanCount_ is above 0. The tag keeps an index
// into the parser's table, not a pointer, and looks up the address each time.
const detail::TAttributeSpan* THTMLParsedTag::Spans() const {
  return parser_->AttributeSpans().data() + firstSpan_;
}

std::string THTMLParsedTag::AttributeLine(const detail::TAttributeSpan& span) const {
  const std::string_view source = parser_->SourceText();
  const std::string_view name = source.substr(span.NameStart, span.NameLength);
  // An empty value differs from none: length 0 gives "name=", kBare gives "name".
  if (span.ValueLength == detail::TAttributeSpan::kBare) return std::string(name);
  const std::string_view value = source.substr(span.ValueStart, span.ValueLength);
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).append(1, '=').append(value);
  return line;
}

void THTMLParsedTag::MakeAttributeList() const {
  if (spanCount_ == 0) return;
  rtl::TStringList& list = Owned().Attributes;
  const detail::TAttributeSpan* spans = Spans();
  list.SetCapacity(list.Count() + int32_t(spanCount_));
  for (uint32_t i = 0; i < spanCount_; ++i) list.Add(AttributeLine(spans[i]));
  // From here on the lines stand for the attributes. Left in place, the spans would be counted
  // again by AttributeCount and added again by the next call.
  spanCount_ = 0;
}

int32_t THTMLParsedTag::AttributeCount() const {
  // The sum counts nothing twice, because Attributes and AddAttribute turn the spans into lines
  // before they use the list.
  return int32_t(spanCount_) + (owned_ ? owned_->Attributes.Count() : 0);
}

std::string_view THTMLParsedTag::AttributeValue(std::string_view name) const {
  if (spanCount_ == 0) return owned_ ? owned_->Attributes.Values(name) : std::string_view();
  const std::string_view source = parser_->SourceText();
  const detail::TAttributeSpan* spans = Spans();
  for (uint32_t i = 0; i < spanCount_; ++i) {
    const detail::TAttributeSpan& span = spans[i];
    // Bare attributes are passed over: with type followed by type=hidden the answer is hidden. The
    // value comes back as written, quotes included.
    if (span.ValueLength != detail::TAttributeSpan::kBare &&
        rtl::SameText(source.substr(span.NameStart, span.NameLength), name))
      return source.substr(span.ValueStart, span.ValueLength);
  }
  return {};
}

// Builds the lines straight from the spans and leaves the tag's own attributes as spans, so
// copying does not cost the tag a list of its own.
void THTMLParsedTag::CopyAttributesTo(rtl::TStringList& list) const {
  if (spanCount_ == 0) {
    if (owned_) {
      list.Assign(&owned_->Attributes);
    } else {
      list.Clear();
    }
    return;
  }
  list.BeginUpdate();
  try {
    list.Clear();
    list.SetCapacity(int32_t(spanCount_));
    const detail::TAttributeSpan* spans = Spans();
    for (uint32_t i = 0; i < spanCount_; ++i) list.Add(AttributeLine(spans[i]));
  } catch (...) {
    // BeginUpdate must be balanced on the failing path too.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

const rtl::TStringList& THTMLParsedTag::Attributes() const {
  MakeAttributeList();
  return Owned().Attributes;
}

void THTMLParsedTag::AddAttribute(std::string line) {
  // Comes first so that the attributes from the source stay in front of the new line.
  MakeAttributeList();
  Owned().Attributes.Add(std::move(line));
}

// The flags are stored copies, so this has to run again after each change of Kind or TagType. A
// text run counts as both begin and end whatever its Kind; an end tag with Kind 2 gets only IsEnd.
void THTMLParsedTag::UpdateKindFlags() {
  IsBegin = (Kind & 1) != 0 || TagType == ttText;
  IsEnd = (Kind & 2) != 0 || TagType == ttText;
  EndTagRequired = EndTagRequiredTags.Contains(TagType);
  EndTagOptional = EndTagOptionalTags.Contains(TagType);
  IsEmptyTag = EmptyTags.Contains(TagType);
}

int32_t THTMLParsedTag::GetIndex() const { return parser_ ? parser_->Tags.IndexOf(this) : -1; }

void THTMLParsedTag::MoveTo(int32_t newIndex) {
  if (parser_) {
    // The tag that followed it meets another tag before it now.
    NoteMatchInput(this);
    // Read before the removal, since the old neighbour cannot be found from the tag afterwards.
    const int32_t at = GetIndex();
    if (at >= 0 && at + 1 < parser_->Tags.Count()) NoteMatchInput(parser_->Tags.GetItem(at + 1));
    parser_->Tags.Remove(this);
    // newIndex may be at most the count left after the removal; beyond that Insert raises, with
    // the tag already taken out.
    parser_->Tags.Insert(newIndex, this);
  }
  if (parent_) {
    // Never towards the end: only an earlier sibling that now follows the tag can move it.
    for (THTMLParsedTag* c = parent_->children_.First(); c && c != this; c = c->nextSibling_) {
      // The children should follow the order of Tags. If siblings A, B, C stand at 3, 5, 8 and C
      // moves to 4, A stays in front, B is now at 6, and C is linked in before B.
      if (c->GetIndex() > newIndex) {
        parent_->children_.Unlink(this);
        parent_->children_.InsertBefore(this, c);
        // Unlink and InsertBefore have changed the sibling links, and one move is enough.
        break;
      }
    }
  }
}



namespace {
// The chain of the search from depth 0 with bound 32 when its answer is remembered: its
// length, and the first entries as the search leaves them in a buffer filled with ttUnknown.
bool RememberedParentChain(THTMLTagType parentType, THTMLTagType childType, int16_t& length,
                           THTMLTagParentChain& chain);
}  // namespace

void THTMLParsedTag::CalcParentChain() {
  if (!IsTag()) return;
  // A tag without a parent is judged as if it stood under ttDocType.
  const THTMLTagType parentOfTag =
      parent_ ? parent_->EffectiveTagType() : THTMLTagType(ttDocType);
  if (RememberedParentChain(parentOfTag, EffectiveTagType(), ChainLength, ParentChain)) return;
  // 32 at depth 0 is the one bound whose answers FindParentChain remembers, so the next tag with
  // the same pair of types is served by the shortcut above.
  int16_t bestDepth = 32;
  THTMLParentChain path;
  path.fill(ttUnknown);
  const THTMLTagType parentType = parent_ ? parent_->EffectiveTagType() : THTMLTagType(ttDocType);
  ChainLength = int16_t(FindParentChain(bestDepth, parentType, path, 0, EffectiveTagType()));
  // A chain is never longer than three; the entries after it are no part of it.
  for (size_t k = 0; k < MaxParentChainLength; ++k) ParentChain[k] = path[k];
}

// The tag-text parser: a small state machine over TagText that sets the type, kind, name and
// partner links and appends the attributes.
void THTMLParsedTag::ParseText() {
  enum : int { kNone = -1 };
  // States: 0 outside a tag, 3 just after the opening bracket, 2 in the tag name, 5 between
  // attributes, 4 in an attribute name, 1 after a blank behind that name, 7 after the equals sign,
  // 6 in a value, 8 after a slash.
  int state = 0;
  THTMLTagType type = ttUnknown;
  uint8_t kind = 0;
  std::string name, attrName, value, outside;
  std::string tagName;
  int quote = kNone;

  auto close = [&] {
    state = 0;
    // An end tag keeps kind 2 and gets no begin link here; any other closed tag becomes its own
    // begin partner.
    if (kind != 2) {
      kind = 1;
      SetBeginTag(this);
    }
    // Can be decided only now, when all attributes have been added.
    if (type == ttInput && detail::IsHiddenTypeValue(AttributeValue("type"))) type = ttHiddenInput;
  };
  auto endMark = [&] {
    state = 0;
    if (kind != 2) {
      kind = uint8_t(kind | 2);
      SetEndTag(this);
    }
  };
  auto setName = [&] {
    type = TagIndexOf(name);
    tagName = name;
  };
  auto addBare = [&](char c) {
    if ((c == '/' || c == '>') && !attrName.empty()) AddAttribute(attrName);
  };
  auto startAttr = [&] {
    if (!attrName.empty()) AddAttribute(attrName);
    attrName.clear();
    quote = kNone;
    state = 4;
  };
  auto startQuoted = [&](char c) {
    state = 6;
    // quote holds the character that ends the value. The opening quote is also stored in value, so
    // the attribute line keeps it as written.
    quote = static_cast<unsigned char>(c);
    value.assign(1, c);
  };
  auto addPair = [&] {
    std::string line;
    line.reserve(attrName.size() + 1 + value.size());
    line.append(attrName).append(1, '=').append(value);
    AddAttribute(std::move(line));
    quote = kNone;
    attrName.clear();
    value.clear();
    state = 5;
  };

  const std::string_view text = GetTagText();
  // Trace for an input tag with type="hidden": states 3 and 2 collect the name, the blank sets the
  // type and gives 5, t starts an attribute in 4, the equals sign gives 7, the quote 6, the second
  // quote adds the pair and returns to 5, and the closing bracket calls close.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool isQuote = c == '"' || c == '\'';
    switch (state) {
      case 0:
        if (c == '<')
          state = 3;
        else if (c != '>' && !isQuote && c != '=' && c != ' ' && c != '/')
          outside.push_back(c);
        break;
      case 1:
        if (c == '>') close();
        else if (isQuote) state = 6;
        else if (c == '=') state = 7;
        else if (c == '/') state = 8;
        break;
      case 2:
        if (c == '>') {
          setName();
          close();
        } else if (c == ' ') {
          setName();
          state = 5;
        } else if (c == '/') {
          name.clear();
        } else if (c != '<' && !isQuote && c != '=') {
          name.push_back(c);
          // Tested after each added character, so the comment is recognised at its second dash.
          // Setting i to the end stops the loop, so brackets and quotes inside the comment are
          // never read as markup.
          if (name == "!--") {
            type = ttComment;
            tagName = "!--";
            kind = 3;
            i = text.size();
          }
        }
        break;
      case 3:
        if (c == '/') {
          kind = 2;
          SetBeginTag(nullptr);
          SetEndTag(this);
          name.clear();
          state = 2;
        } else if (c != '<' && c != '>' && !isQuote && c != '=' && c != ' ') {
          name.push_back(c);
          state = 2;
        }
        break;
      case 4:
        if (c == '>') {
          addBare(c);
          close();
        } else if (isQuote) {
          state = 6;
        } else if (c == '=') {
          state = 7;
        } else if (c == ' ') {
          state = 1;
        } else if (c == '/') {
          addBare(c);
          state = 8;
        } else if (c != '<') {
          attrName.push_back(c);
        }
        break;
      case 5:
        if (c == '>') close();
        else if (c == '/') state = 8;
        else if (c != '<' && !isQuote && c != '=' && c != ' ') {
          startAttr();
          attrName.push_back(c);
        }
        break;
      case 6:
        if (c == '>') {
          // Inside quotes a closing bracket belongs to the value; after an unquoted value it ends
          // both the value and the tag.
          if (quote == kNone || quote == ' ') {
            addPair();
            close();
          } else {
            value.push_back(c);
          }
        } else if (isQuote) {
          if (quote == kNone) {
            startQuoted(c);
          } else if (static_cast<unsigned char>(c) == quote) {
            value.push_back(c);
            addPair();
          } else {
            value.push_back(c);
          }
        } else if (c == ' ') {
          if (quote == kNone || quote == ' ')
            addPair();
          else
            value.push_back(c);
        } else {
          value.push_back(c);
        }
        break;
      case 7:
        if (isQuote || c == '=') {
          startQuoted(c);
        } else if (c == '/') {
          // A blank as quote marks an unquoted value that starts with a slash, such as href=/a;
          // the next blank or closing bracket ends it.
          quote = ' ';
          value.push_back(c);
          state = 6;
        } else if (c != '<' && c != '>' && c != ' ') {
          value.push_back(c);
          state = 6;
        }
        break;
      case 8:
        if (c == '>') endMark();
        break;
    }
  }
  // outside serves only this test. Blanks are not collected, so a text of blanks alone stays
  // ttUnknown.
  if (!outside.empty() && type == ttUnknown) type = ttText;
  Kind = kind;
  TagType = type;
  SetTagName(std::move(tagName));
  // This call and the next read Kind and TagType, so both must be set by now.
  UpdateKindFlags();
  NoteStructureType();
}

// A tag is listed once and stays listed if its type changes later, so an entry tells only that the
// tag has had a structure type.
void THTMLParsedTag::NoteStructureType() {
  if (!parser_ || structureListed_ || !StructureTags.Contains(TagType)) return;
  structureListed_ = true;
  parser_->structureTags_.push_back(this);
}

// --- Parent chains --------------------------------------------------------------------------

namespace {

constexpr THTMLTagSet kEndTagKnown = EndTagRequiredTags | EndTagOptionalTags;

// Goes up from the child, trying each preferred parent in turn. If C may stand in B, B in A and A
// in P, then C under P puts B in entry 0 and A in entry 1 and returns 2.
int SearchParentChain(int16_t& bestDepth, THTMLTagType parentType, THTMLParentChain& path,
                      int depth, THTMLTagType childType) {
  // bestDepth is shared by all branches, so once a short chain is found deeper branches are cut
  // off at once.
  if (bestDepth < depth || depth > 3) return -1;
  if (childType >= HTMLTagCount) return -1;
  if (AllowedParents[childType].Contains(parentType)) {
    if (depth >= 1) path[size_t(depth - 1)] = childType;
    return depth;
  }
  THTMLParentChain w = path;
  THTMLTagSet excluded;
  // Types already in the chain are left out, so it cannot run in a circle.
  for (int k = 0; k < depth; ++k) excluded.Include(path[size_t(k)]);
  const THTMLTagSet& preferred = PreferredParents[childType];
  int result = -1;
  for (unsigned i = 0; i < HTMLTagCount; ++i) {
    if (i == ttComment || i == childType || excluded.Contains(i) || !preferred.Contains(i) ||
        !kEndTagKnown.Contains(i))
      continue;
    w[size_t(depth)] = THTMLTagType(i);
    const int r = SearchParentChain(bestDepth, parentType, w, depth + 1, THTMLTagType(i));
    // The strict comparison lets the lowest type number win among chains of equal length.
    if (r >= 0 && (result == -1 || r < result)) {
      result = r;
      if (r < bestDepth) bestDepth = int16_t(r);
      // Only r entries are copied. When a chain of two replaces one of three, entry 2 still holds
      // the old type, so readers must go by the returned length.
      for (int k = 0; k < r; ++k) path[size_t(k)] = w[size_t(k)];
    }
  }
  return result;
}

// One packed answer per (parent type, child type) for the search from depth 0 with bound 32:
// bit 63 ready, bits 0-7 result + 1, bits 8-15 the final bound, then one byte per path entry
// 0..3 (0xFF where the search wrote nothing).
std::atomic<uint64_t> gChainMemo[HTMLTagCount][HTMLTagCount];

constexpr uint64_t kReady = uint64_t(1) << 63;
// Marks an entry the search did not write: FindParentChain then keeps the caller's entry, while
// RememberedParentChain puts ttUnknown there.
constexpr THTMLTagType kUnwritten = 0xFF;

}  // namespace

namespace {
bool RememberedParentChain(THTMLTagType parentType, THTMLTagType childType, int16_t& length,
                           THTMLTagParentChain& chain) {
  if (parentType >= HTMLTagCount || childType >= HTMLTagCount) return false;
  const uint64_t packed = gChainMemo[parentType][childType].load(std::memory_order_acquire);
  // False means only that this pair has not been worked out yet; the caller then runs
  // FindParentChain, which fills the slot.
  if (!(packed & kReady)) return false;
  for (size_t k = 0; k < MaxParentChainLength; ++k) {
    const THTMLTagType v = THTMLTagType(packed >> (16 + 8 * k));
    chain[k] = v != kUnwritten ? v : THTMLTagType(ttUnknown);
  }
  // The length is stored plus one so that -1 fits an unsigned byte: 0 reads back as -1, 3 as 2.
  length = int16_t(int(uint8_t(packed)) - 1);
  return true;
}
}  // namespace

int FindParentChain(int16_t& bestDepth, THTMLTagType parentType, THTMLParentChain& path,
                    int depth, THTMLTagType childType) {
  // At depth 0 the search reads nothing the caller left in path, so with a fixed bound the answer
  // depends on the two types alone and can be shared. Any other call searches afresh.
  if (depth != 0 || bestDepth != 32 || parentType >= HTMLTagCount || childType >= HTMLTagCount)
    return SearchParentChain(bestDepth, parentType, path, depth, childType);
  std::atomic<uint64_t>& slot = gChainMemo[parentType][childType];
  uint64_t packed = slot.load(std::memory_order_acquire);
  if (!(packed & kReady)) {
    THTMLParentChain probe;
    probe.fill(kUnwritten);
    int16_t best = 32;
    const int result = SearchParentChain(best, parentType, probe, 0, childType);
    packed = kReady | uint64_t(uint8_t(result + 1)) | uint64_t(uint8_t(best)) << 8;
    for (int k = 0; k < 4; ++k) packed |= uint64_t(probe[size_t(k)]) << (16 + 8 * k);
    // No lock is needed: two threads that meet an empty slot work out the same value, and either
    // store may win. The whole answer sits in one word, so a reader never sees half of it.
    slot.store(packed, std::memory_order_release);
  }
  for (int k = 0; k < 4; ++k) {
    const THTMLTagType v = THTMLTagType(packed >> (16 + 8 * k));
    if (v != kUnwritten) path[size_t(k)] = v;
  }
  // Hands back the bound the search ended with, so a remembered answer has the same effect on the
  // caller as a fresh one.
  bestDepth = int16_t(int8_t(uint8_t(packed >> 8)));
  return int(uint8_t(packed)) - 1;
}

}  // namespace html
