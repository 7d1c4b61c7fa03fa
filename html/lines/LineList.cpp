/*
 * Keeps parsed tag facts in step with a list of lines and answers from them where a tag line is
 * closed. THTMLLineList can be edited anywhere: its edits update lines, facts and tallies together
 * and drop the cached bracket match, which the next search from a begin line of the wanted number
 * rebuilds. THTMLLineFacts only grows at its end, so AddFact settles the matches as lines arrive
 * and a search merely looks them up. A view made by Slice reads the entries of its base until its
 * first Add, when Own builds entries of its own.
 */
#include "html/lines/LineList.h"

#include <utility>

#include "html/lines/LineSplitter.h"
#include "platform/rtl/Exceptions.h"

namespace html {

THTMLLineList::THTMLLineList(std::initializer_list<std::string_view> lines) {
  lines_.reserve(lines.size());
  facts_.reserve(lines.size());
  for (std::string_view l : lines) Add(std::string(l));
}

void THTMLLineList::Assign(const rtl::TStrings& lines) {
  Clear();
  const int32_t n = lines.Count();
  lines_.reserve(size_t(n));
  facts_.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    // Pushes straight to both vectors instead of going through Insert; the Clear above has already
    // dropped the bracket match, so no further Changed is needed.
    lines_.push_back(lines.Strings(i));
    facts_.push_back(detail::ReadLineFact(lines_.back()));
    Tally(facts_.back(), 1);
  }
}

void THTMLLineList::AssignTo(rtl::TStrings& lines) const {
  lines.BeginUpdate();
  try {
    lines.Clear();
    for (const std::string& l : lines_) lines.Add(l);
  } catch (...) {
    // EndUpdate has to pair with BeginUpdate on the failing path too; the target may then hold
    // only some of the lines.
    lines.EndUpdate();
    throw;
  }
  lines.EndUpdate();
}

void THTMLLineList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
}

const std::string& THTMLLineList::Line(int32_t index) const {
  CheckIndex(index);
  return lines_[size_t(index)];
}

const THTMLLineFact& THTMLLineList::Fact(int32_t index) const {
  CheckIndex(index);
  return facts_[size_t(index)];
}

// Delta is 1 for a line that enters and -1 for one that leaves. Text lines are not counted. The
// tag number indexes the arrays directly, so it must be below HTMLTagCount.
void THTMLLineList::Tally(const THTMLLineFact& f, int32_t delta) {
  if (!f.IsTag) return;
  (f.IsEnd ? ends_ : begins_)[f.TagNo] += delta;
}

void THTMLLineList::Insert(int32_t index, std::string line) {
  if (index < 0 || index > Count()) rtl::RaiseListIndexError(index);
  // Read before the line is moved into the list, since the moved-from string no longer holds its
  // text.
  const THTMLLineFact f = detail::ReadLineFact(line);
  lines_.insert(lines_.begin() + index, std::move(line));
  facts_.insert(facts_.begin() + index, f);
  Tally(f, 1);
  Changed();
}

void THTMLLineList::DeleteRange(int32_t index, int32_t count) {
  // A count of 0 or less returns before the index checks, so it raises nothing whatever the index.
  if (count <= 0) return;
  CheckIndex(index);
  CheckIndex(index + count - 1);
  // The tallies need the facts, so they are lowered before the erase.
  for (int32_t i = index; i < index + count; ++i) Tally(facts_[size_t(i)], -1);
  lines_.erase(lines_.begin() + index, lines_.begin() + index + count);
  facts_.erase(facts_.begin() + index, facts_.begin() + index + count);
  Changed();
}

void THTMLLineList::Exchange(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(lines_[size_t(index1)], lines_[size_t(index2)]);
  std::swap(facts_[size_t(index1)], facts_[size_t(index2)]);
  // The tallies stay right because the same lines remain, but their order, and so the bracket
  // match, may differ.
  Changed();
}

void THTMLLineList::Clear() {
  lines_.clear();
  facts_.clear();
  begins_.fill(0);
  ends_.fill(0);
  Changed();
}

int32_t THTMLLineList::FindTagLine(THTMLTagType t, bool isEnd) const {
  // The tallies answer for an absent tag without a scan.
  if ((isEnd ? Ends(t) : Begins(t)) == 0) return -1;
  for (size_t i = 0; i < facts_.size(); ++i) {
    const THTMLLineFact& f = facts_[i];
    if (f.IsTag && f.IsEnd == isEnd && f.TagNo == t) return int32_t(i);
  }
  return -1;
}

int32_t THTMLLineList::FindCloseLine(int32_t start, THTMLTagType t) const {
  if (start < 0 || start >= Count()) return -1;
  if (facts_[size_t(start)].IsBeginOf(t)) {
    if (!matchValid_) {
      // One pass with a stack of open begin lines per tag number: an end line closes the
      // latest open begin line of its number, which is where that line's depth count
      // returns to 0.
      match_.assign(facts_.size(), -1);
      std::array<std::vector<int32_t>, HTMLTagCount> open;
      for (size_t i = 0; i < facts_.size(); ++i) {
        const THTMLLineFact& f = facts_[i];
        if (!f.IsTag) continue;
        std::vector<int32_t>& stack = open[f.TagNo];
        if (!f.IsEnd) {
          stack.push_back(int32_t(i));
        } else if (!stack.empty()) {
          match_[size_t(stack.back())] = int32_t(i);
          stack.pop_back();
        }
      }
      matchValid_ = true;
    }
    return match_[size_t(start)];
  }
  // Reached when start is not a begin line of t. A tag line of another number leaves the depth at
  // 0 and is its own answer; an end line of t starts at -1 and needs a begin line to get back to
  // 0; a text line is passed over.
  int32_t depth = 0;
  for (size_t a = size_t(start); a < facts_.size(); ++a) {
    const THTMLLineFact& f = facts_[a];
    if (!f.IsTag) continue;
    if (f.TagNo == t) depth += f.IsEnd ? -1 : 1;
    if (depth == 0) return int32_t(a);
  }
  return -1;
}

THTMLLineFacts::THTMLLineFacts(const rtl::TStrings& lines) {
  const int32_t n = lines.Count();
  entries_.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) AddFact(detail::ReadLineFact(lines.Strings(i)));
}

std::unique_ptr<THTMLLineFacts> THTMLLineFacts::Slice(const THTMLLineFacts& whole, int32_t first, int32_t count) {
  // Added in 64 bits so that a large first and count cannot overflow past the check.
  if (first < 0 || count < 0 || int64_t(first) + count > whole.Count()) rtl::RaiseListIndexError(first);
  std::unique_ptr<THTMLLineFacts> view(new THTMLLineFacts());
  view->base_ = whole.base_ ? whole.base_ : &whole;
  view->offset_ = (whole.base_ ? whole.offset_ : 0) + first;
  view->count_ = count;
  return view;
}

void THTMLLineFacts::Own() {
  const THTMLLineFacts* base = base_;
  const size_t from = size_t(offset_);
  const size_t to = from + size_t(count_);
  base_ = nullptr;
  offset_ = count_ = 0;
  entries_.reserve(to - from);
  // Facts are added again rather than entries copied, because next and match in the base are base
  // indexes and may lie beyond this view's end.
  for (size_t k = from; k < to; ++k) AddFact(base->entries_[k].fact);
}

void THTMLLineFacts::Add(std::string_view line) {
  if (base_) Own();
  AddFact(detail::ReadLineFact(line));
}

void THTMLLineFacts::AddFact(const THTMLLineFact& f) {
  const int32_t index = int32_t(entries_.size());
  entries_.push_back({-1, -1, f});
  if (!f.IsTag) return;
  // Gives each waiting entry its next tag line, this line included, so a tag line's next is
  // itself. After two text lines and a "<td>", entries 0 to 2 all have next 2.
  for (size_t k = pending_; k < entries_.size(); ++k) entries_[k].next = index;
  pending_ = entries_.size();
  if (!stacks_) stacks_ = std::make_unique<TStacks>();
  std::vector<int32_t>& open = stacks_->open[f.TagNo];
  std::vector<int32_t>& waiting = stacks_->waiting[f.TagNo];
  if (!f.IsEnd) {
    // The latest waiting end line stands at the present depth, one below this begin line.
    if (!waiting.empty()) {
      entries_[size_t(waiting.back())].match = index;
      waiting.pop_back();
    }
    open.push_back(index);
  } else {
    if (!open.empty()) {
      entries_[size_t(open.back())].match = index;
      open.pop_back();
    }
    // An end line that closed a begin line still waits, as a search may start on it too.
    waiting.push_back(index);
  }
}

const THTMLLineFact& THTMLLineFacts::Fact(int32_t index) const {
  if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
  return base_ ? base_->entries_[size_t(offset_ + index)].fact : entries_[size_t(index)].fact;
}

int32_t THTMLLineFacts::FindCloseLine(int32_t start, THTMLTagType t) const {
  if (start < 0 || start >= Count()) return -1;
  // The entries and the part of them that is this list: a view answers as its own lines
  // would, so a line found past its end counts as none.
  const std::vector<TEntry>& entries = base_ ? base_->entries_ : entries_;
  const int32_t offset = base_ ? offset_ : 0;
  const int32_t end = offset + Count();
  // Lines that are no tag lines leave the depth count alone and answer nothing: the search
  // is the one from the first tag line on.
  const TEntry& e = entries[size_t(offset + start)];
  const int32_t next = e.next;
  if (next == -1 || next >= end) return -1;
  const TEntry& first = entries[size_t(next)];
  // A first tag line of another number leaves the depth at 0 and is itself the answer.
  if (first.fact.TagNo != t) return next - offset;
  // Back from base indexes to the view's: with offset 10 and 5 lines, a match at 14 gives 4, and
  // one at 15 gives -1.
  return first.match == -1 || first.match >= end ? -1 : first.match - offset;
}

}  // namespace html
