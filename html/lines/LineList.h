// THTMLLineList: a line list (one tag or one text run per line) with the parsed facts of
// every line kept beside it.
//
// Each line's facts (is it a tag line, its tag number, its end flag) are read once by the
// tag-line reader when the line enters the list and move with the line on every insert,
// delete and exchange; the number of begin lines and of end lines of every tag number is
// kept up to date at the same time. So the repairs that ask "how many begin lines of td" or
// "where is the first html end line" never re-read the text of a line.
//
// FindCloseLine answers the close-line question of the inner-HTML builder: from a start
// line, the first tag line of a number at which the depth count of that number (begin +1,
// end -1, starting on the start line) is 0. When the start line is a begin line of that
// number the answer comes from a bracket match of the whole list, computed on first use and
// dropped on the next change; otherwise the lines are scanned.
//
// Indexes count from 0. Insert accepts 0..Count(); every other index outside the list raises
// EListError "List index out of bounds (%d)".
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/parse/Tags.h"
#include "platform/rtl/StringList.h"

namespace html {

// What the tag-line reader says about one line.
struct THTMLLineFact {
  bool IsTag = false;
  bool IsEnd = false;
  THTMLTagType TagNo = ttUnknown;

  [[nodiscard]] bool IsBeginOf(THTMLTagType t) const { return IsTag && !IsEnd && TagNo == t; }
  [[nodiscard]] bool IsEndOf(THTMLTagType t) const { return IsTag && IsEnd && TagNo == t; }
};

class THTMLLineList {
public:
  THTMLLineList() = default;
  THTMLLineList(std::initializer_list<std::string_view> lines);
  explicit THTMLLineList(const rtl::TStrings& lines) { Assign(lines); }

  // Replaces the content by the lines of a string list, or writes the content to one.
  void Assign(const rtl::TStrings& lines);
  void AssignTo(rtl::TStrings& lines) const;

  [[nodiscard]] int32_t Count() const { return int32_t(lines_.size()); }
  [[nodiscard]] bool Empty() const { return lines_.empty(); }
  [[nodiscard]] const std::string& Line(int32_t index) const;
  [[nodiscard]] const THTMLLineFact& Fact(int32_t index) const;
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line) { Insert(Count(), std::move(line)); }
  void Insert(int32_t index, std::string line);
  void Delete(int32_t index) { DeleteRange(index, 1); }
  // Deletes count lines from index on, in one step.
  void DeleteRange(int32_t index, int32_t count);
  void Exchange(int32_t index1, int32_t index2);
  void Clear();

  // Begin lines and end lines of one tag number.
  [[nodiscard]] int32_t Begins(THTMLTagType t) const { return t < HTMLTagCount ? begins_[t] : 0; }
  [[nodiscard]] int32_t Ends(THTMLTagType t) const { return t < HTMLTagCount ? ends_[t] : 0; }

  // Index of the first tag line of that number with that end flag; -1 when there is none.
  [[nodiscard]] int32_t FindTagLine(THTMLTagType t, bool isEnd) const;
  // The close line of the line at start for tag number t (see above); -1 when there is none
  // or start is outside the list.
  [[nodiscard]] int32_t FindCloseLine(int32_t start, THTMLTagType t) const;

private:
  void CheckIndex(int32_t index) const;
  void Tally(const THTMLLineFact& f, int32_t delta);
  void Changed() { matchValid_ = false; }

  std::vector<std::string> lines_;
  std::vector<THTMLLineFact> facts_;
  std::array<int32_t, HTMLTagCount> begins_{};
  std::array<int32_t, HTMLTagCount> ends_{};
  // For every begin line, the index of its matching end line of the same number, or -1.
  mutable std::vector<int32_t> match_;
  mutable bool matchValid_ = false;
};

// THTMLLineFacts: the facts of the lines of a string list without the lines themselves, for
// a list that only grows at its end (the inner-HTML builder's Lines, to which lines pulled
// from the parent element are appended).
//
// FindCloseLine gives the same answer as THTMLLineList::FindCloseLine over the same lines, in
// constant time: the answer of a search that starts on a tag line of its own number is found
// as lines are added (an added end line closes the latest open begin line of its number; an
// added begin line brings the depth count of the latest waiting end line back to 0), and the
// first tag line at or after every index is kept, so a failed search costs the same whatever
// the length.
//
// A child element's lines are mostly a run of its parent's lines: its facts can then be a
// view of the parent's (Slice), which costs nothing per line. A view answers over its own
// lines only; the first line added to it gives it facts of its own. The facts viewed must
// outlive the view (the builder's frames are destroyed innermost first).
class THTMLLineFacts {
public:
  explicit THTMLLineFacts(const rtl::TStrings& lines);
  // A view of count lines of whole from first on.
  [[nodiscard]] static std::unique_ptr<THTMLLineFacts> Slice(const THTMLLineFacts& whole, int32_t first, int32_t count);

  void Add(std::string_view line);
  [[nodiscard]] int32_t Count() const { return base_ ? count_ : int32_t(entries_.size()); }
  [[nodiscard]] const THTMLLineFact& Fact(int32_t index) const;
  [[nodiscard]] int32_t FindCloseLine(int32_t start, THTMLTagType t) const;

private:
  THTMLLineFacts() = default;
  void AddFact(const THTMLLineFact& f);
  // A view becomes facts of its own.
  void Own();

  // One entry per line, so that a search touches one or two entries and nothing else.
  struct TEntry {
    // The first tag line at or after this one; -1 from pending_ on (no tag line follows).
    int32_t next = -1;
    // Where a search from this line for its own number ends: for a begin line its close line,
    // for an end line the begin line that brings the depth count back to 0; -1 while there is
    // none (and for a text line).
    int32_t match = -1;
    THTMLLineFact fact;
  };
  std::vector<TEntry> entries_;
  size_t pending_ = 0;
  // Per tag number: the begin lines still open, latest last, and the end lines whose search
  // waits for a begin line (each one lower in depth than the one before it, latest last).
  // Made with the first tag line (a view has none).
  struct TStacks {
    std::array<std::vector<int32_t>, HTMLTagCount> open;
    std::array<std::vector<int32_t>, HTMLTagCount> waiting;
  };
  std::unique_ptr<TStacks> stacks_;
  // For a view: the facts that own the entries, and which of their lines are this list's.
  const THTMLLineFacts* base_ = nullptr;
  int32_t offset_ = 0;
  int32_t count_ = 0;
};

}  // namespace html
