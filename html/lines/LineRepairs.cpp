#include "html/lines/LineRepairs.h"

#include <string>
#include <vector>

namespace html {

namespace {

std::string BeginLine(THTMLTagType t) {
  std::string s = "<";
  s += HTMLTagNames[t];
  s += '>';
  return s;
}

std::string EndLine(THTMLTagType t) {
  std::string s = "</";
  s += HTMLTagNames[t];
  s += '>';
  return s;
}

bool IsBeginIn(const THTMLLineFact& f, const THTMLTagSet& set) {
  return f.IsTag && !f.IsEnd && set.Contains(f.TagNo);
}

bool IsCell(THTMLTagType t) { return t == ttTd || t == ttTh; }

bool IsTableEnd(THTMLTagType t) {
  return t == ttTr || t == ttTbody || t == ttThead || t == ttTfoot || t == ttTable;
}

}  // namespace

void FixTableLevel(THTMLLineList& lines, THTMLTagType container, const THTMLTagSet& containers,
                   THTMLTagType child, const THTMLTagSet& childLevel) {
  const int32_t n = lines.Count();
  for (int32_t i = 0; i < n; ++i) {
    const THTMLLineFact f = lines.Fact(i);
    if (!f.IsTag || f.IsEnd) continue;
    const THTMLTagType t = f.TagNo;

    if (childLevel.Contains(t) && i > 0 && lines.Fact(i - 1).IsTag) {
      const THTMLLineFact prev = lines.Fact(i - 1);
      if (!prev.IsEnd && !containers.Contains(prev.TagNo)) {
        if (i > 1 && IsBeginIn(lines.Fact(i - 2), containers))
          lines.Exchange(i - 1, i - 2);
        else
          lines.Insert(i, BeginLine(container));
      } else if (prev.IsEnd && !childLevel.Contains(prev.TagNo)) {
        lines.Insert(i, BeginLine(container));
      }
    }

    if (t == container) {
      bool fitting = false;
      if (i + 1 < lines.Count()) {
        const THTMLLineFact next = lines.Fact(i + 1);
        if (IsBeginIn(next, childLevel)) {
          fitting = true;
        } else if (next.IsBeginOf(ttForm) && i + 2 < lines.Count() &&
                   IsBeginIn(lines.Fact(i + 2), childLevel)) {
          fitting = true;
          lines.Exchange(i, i + 1);
        }
      }
      if (!fitting) {
        THTMLTagType name = child;
        for (int32_t j = i + 1; j < lines.Count(); ++j) {
          const THTMLLineFact& g = lines.Fact(j);
          if (!g.IsTag || !g.IsEnd) continue;
          if (g.TagNo == container) break;
          if (childLevel.Contains(g.TagNo)) {
            name = g.TagNo;
            break;
          }
        }
        lines.Insert(i + 1, BeginLine(name));
      }
    }
  }
}

void FixTableLines(THTMLLineList& lines) {
  FixTableLevel(lines, ttTable, TableContainerTags, ttTr, TableSectionTags);
  FixTableLevel(lines, ttTr, THTMLTagSet{ttTr}, ttTd, CellTags);

  const int32_t n = lines.Count();
  for (int32_t i = 0; i < n; ++i) {
    const THTMLLineFact f = lines.Fact(i);
    const bool cellEnd = f.IsTag && f.IsEnd && IsCell(f.TagNo);
    const bool rowBegin = f.IsBeginOf(ttTr);
    if ((!cellEnd && !rowBegin) || i + 1 >= lines.Count() || !lines.Fact(i + 1).IsTag) continue;
    const THTMLLineFact next = lines.Fact(i + 1);
    if (!next.IsEnd) {
      const THTMLTagType u = next.TagNo;
      if (IsCell(u)) continue;
      // A stray element before the next cell: it gets a cell of its own when it closes before
      // its row (or section, or table) ends. One that does not close is left alone.
      for (int32_t j = i + 1; j < lines.Count(); ++j) {
        const THTMLLineFact& g = lines.Fact(j);
        if (!g.IsTag || !g.IsEnd) continue;
        if (g.TagNo == ttTbody || g.TagNo == ttTr || g.TagNo == ttTable || g.TagNo == ttTfoot) break;
        if (g.TagNo == u) {
          lines.Insert(i + 1, "<td>");
          break;
        }
      }
    } else if (cellEnd) {
      // A cell end line moves behind the end line of an element inside the cell; the end of
      // a row, a section or the table already stands behind the cell.
      if (!IsTableEnd(next.TagNo)) lines.Exchange(i, i + 1);
    } else {
      lines.Insert(i + 1, "<td>");
      lines.Insert(i + 2, "</td>");
    }
  }
}

void FixTableLines(rtl::TStrings& lines) {
  THTMLLineList list(lines);
  FixTableLines(list);
  list.AssignTo(lines);
}

namespace {

// What the forward scan found for one line.
struct LineNestingRecord {
  THTMLTagType Tag = ttUnknown;
  THTMLTagType ParentTag = ttUnknown;
  int32_t ParentLine = 0;
  bool ParentAllowed = false;
};

class NestingAnalysis {
public:
  NestingAnalysis(THTMLLineList& lines, uint32_t repairCount) : lines_(lines), repairCount_(repairCount) {}

  // Scans afresh after every repair, until a scan makes none or the limit is reached.
  void Run();
  [[nodiscard]] uint32_t RepairCount() const { return repairCount_; }

private:
  // Scans that start with more repairs than this make no change.
  static constexpr uint32_t kRepairLimit = 40;

  // One forward scan from line 0; true when it made a repair (and stopped there).
  bool Scan();
  bool EndTagRepair(int32_t i, THTMLTagType t);
  bool ParentRepair(int32_t i);
  LineNestingRecord& Rec(int32_t i) { return records_[size_t(i)]; }
  static bool Allowed(const LineNestingRecord& r) { return AllowedParents[r.Tag].Contains(r.ParentTag); }

  THTMLLineList& lines_;
  uint32_t repairCount_;
  THTMLTagType currentParentTag_ = ttUnknown;
  int32_t currentParentLine_ = 0;
  // One record per line, by index.
  std::vector<LineNestingRecord> records_;
};

bool NestingAnalysis::EndTagRepair(int32_t i, THTMLTagType t) {
  if (!EndTagRequiredTags.Contains(t) || t == currentParentTag_ || t == ttForm) return false;
  if (t == Rec(currentParentLine_).ParentTag) {
    // The end tag closes the element around the current one, which is still open.
    lines_.Insert(i, EndLine(currentParentTag_));
    return true;
  }
  if (AllowedParents[t].Contains(currentParentTag_)) {
    // The end tag has no begin tag.
    lines_.Insert(currentParentLine_ + 1, BeginLine(t));
    return true;
  }
  return false;
}

bool NestingAnalysis::ParentRepair(int32_t i) {
  LineNestingRecord& r = Rec(i);
  const int32_t climbs = r.ParentLine + 1;
  for (int32_t k = 0; k < climbs; ++k) {
    const LineNestingRecord& up = Rec(r.ParentLine);
    if (r.ParentLine == up.ParentLine || r.Tag == ttForm) break;
    r.ParentTag = up.ParentTag;
    r.ParentLine = up.ParentLine;
    r.ParentAllowed = Allowed(r);
    if (r.ParentAllowed) {
      // The tag may stand under an ancestor: the current element ends before it.
      lines_.Insert(i, EndLine(currentParentTag_));
      return true;
    }
  }
  // No ancestor fits: open the lowest allowed parent where it may stand. A form is never
  // chosen: form lines take no part in the scan, so the new parent would not be seen and the
  // same repair would be made again. A tag that fits nowhere is left where it is.
  const THTMLTagSet& parents = AllowedParents[r.Tag];
  int p = -1;
  for (unsigned t = 0; t < HTMLTagCount; ++t)
    if (t != ttForm && parents.Contains(t)) {
      p = int(t);
      break;
    }
  if (p <= 0) return false;
  // Tag number 94 stands for "no element" here (above the top, or nothing open), not for an
  // element of unknown name: nothing can be opened under it.
  const auto parent = THTMLTagType(p);
  if (currentParentTag_ != ttUnknown && AllowedChildren[currentParentTag_].Contains(parent)) {
    lines_.Insert(currentParentLine_ + 1, BeginLine(parent));
    return true;
  }
  const THTMLTagType above = Rec(r.ParentLine).ParentTag;
  if (above != ttUnknown && AllowedChildren[above].Contains(parent)) {
    lines_.Insert(currentParentLine_, BeginLine(parent));
    return true;
  }
  return false;
}

bool NestingAnalysis::Scan() {
  records_.assign(size_t(lines_.Count()), LineNestingRecord{});
  const int32_t n = lines_.Count();
  for (int32_t i = 0; i < n; ++i) {
    const THTMLLineFact f = lines_.Fact(i);
    if (!f.IsTag || f.TagNo == ttForm) continue;
    const THTMLTagType t = f.TagNo;
    LineNestingRecord& r = Rec(i);
    r.Tag = t;
    if (f.IsEnd) {
      if (EndTagRepair(i, t)) return true;
      const LineNestingRecord& cur = Rec(currentParentLine_);
      r.ParentTag = cur.ParentTag;
      r.ParentLine = cur.ParentLine;
    } else {
      r.ParentTag = currentParentTag_;
      r.ParentLine = currentParentLine_;
    }
    r.ParentAllowed = Allowed(r);
    // Where an element may stand is a question for its begin line. An end line's record holds
    // the parent of the element that the current one closes, so for the end of an element
    // that never became current it names a level too high.
    if (!r.ParentAllowed && !f.IsEnd && ParentRepair(i)) return true;
    if (f.IsEnd) {
      if (currentParentTag_ == t) {
        const LineNestingRecord& cur = Rec(currentParentLine_);
        currentParentTag_ = cur.ParentTag;
        currentParentLine_ = cur.ParentLine;
      }
    } else if (EndTagRequiredTags.Contains(t)) {
      currentParentTag_ = t;
      currentParentLine_ = i;
    }
  }
  return false;
}

void NestingAnalysis::Run() {
  for (;;) {
    currentParentTag_ = ttUnknown;
    currentParentLine_ = 0;
    if (repairCount_ > kRepairLimit || !Scan()) return;
    ++repairCount_;
  }
}

// The start of a document above a first line that begins another tag than html.
void InsertDocumentStart(THTMLLineList& lines) {
  if (lines.Empty()) return;
  const THTMLLineFact f = lines.Fact(0);
  if (!f.IsTag || f.IsEnd || f.TagNo == ttHtml) return;
  switch (f.TagNo) {
    case ttBody:
      lines.Insert(0, "</head>");
      lines.Insert(0, "<head>");
      break;
    case ttMeta:
    case ttTitle:
      lines.Insert(0, "<head>");
      break;
    default:
      break;
  }
  lines.Insert(0, "<html>");
}

}  // namespace

namespace detail {
uint32_t AnalyseLineNesting(THTMLLineList& lines, uint32_t repairCount) {
  NestingAnalysis a(lines, repairCount);
  a.Run();
  return a.RepairCount();
}
}  // namespace detail

void FixLineNesting(THTMLLineList& lines) {
  int32_t text = 0;
  while (text < lines.Count() && !lines.Fact(text).IsTag) ++text;
  lines.DeleteRange(0, text);
  InsertDocumentStart(lines);
  NestingAnalysis a(lines, 0);
  a.Run();
}

void FixLineNesting(rtl::TStrings& lines) {
  THTMLLineList list(lines);
  FixLineNesting(list);
  list.AssignTo(lines);
}

}  // namespace html
