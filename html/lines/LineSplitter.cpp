#include "html/lines/LineSplitter.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "html/lines/LineNormaliser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Where the name of a tag line starts and ends (end excluded, start <= end).
struct NameSpan {
  size_t start;
  size_t end;
};

NameSpan TagNameSpan(std::string_view line, bool isEnd) {
  size_t end = line.find(' ');
  if (end == std::string_view::npos) end = line.find("/>");
  if (end == std::string_view::npos) end = line.find('>');
  if (end == std::string_view::npos) end = line.size();
  const size_t start = isEnd ? 2 : 1;
  return {start, end > start ? end : start};
}

// The cut lines of the walk, before TABs and glued tags are handled.
class LineCutter {
public:
  LineCutter(std::string text, bool compact) : text_(std::move(text)), compact_(compact) {}

  // Walks the whole text; raises "Error parsing tag:" for a tag cut short.
  void Run();
  std::vector<std::string>& Lines() { return lines_; }

private:
  void EmitRun();
  void EmitTag();

  std::string text_;
  bool compact_;
  std::string tag_;
  std::string run_;
  std::vector<std::string> lines_;
};

void LineCutter::EmitRun() {
  if (run_.empty()) return;
  std::string_view r = run_;
  if (compact_) r = rtl::Trim(r);
  if (!r.empty() && r.find_first_of("<>") == std::string_view::npos) lines_.emplace_back(r);
  run_.clear();
}

void LineCutter::EmitTag() {
  if (tag_.empty()) return;
  std::string t(rtl::Trim(tag_));
  tag_.clear();
  lines_.push_back(t);
  if (t.empty() || t.back() != '>') throw rtl::Exception("Error parsing tag:" + t);
}

void LineCutter::Run() {
  bool inComment = false;
  bool inTag = false;
  bool inQuote = false;
  std::string& w = text_;
  const size_t n = w.size();
  for (size_t k = 0; k < n; ++k) {
    // Runs of characters that change no state are taken in one step: the inside of a
    // comment up to its "-->", text up to the next "<", and the inside of a tag up to the
    // next character that can end a tag, open a comment or open or close a quote.
    if (inComment) {
      const size_t close = w.find("-->", k >= 3 ? k - 3 : 0);
      if (close == std::string::npos) break;
      if (close + 3 > k) {
        inTag = false;
        inQuote = false;
        k = close + 3 - 1;
        continue;
      }
    } else if (!inTag) {
      if (w[k] != '<') {
        const size_t next = std::min(w.find('<', k), n);
        run_.append(w, k, next - k);
        EmitTag();
        k = next - 1;
        continue;
      }
    } else if (k >= 1 && w[k - 1] != '>') {
      const size_t next = std::min(w.find_first_of(inQuote ? "<\"'" : "<>\"'", k), n);
      if (next > k) {
        tag_.append(w, k, next - k);
        EmitRun();
        k = next - 1;
        continue;
      }
    }

    const char c = w[k];
    // A comment ends behind its "-->"; a new one may open at that very character, so that
    // comments standing back to back all vanish.
    if (inComment && k >= 4 && w.compare(k - 3, 3, "-->") == 0) inComment = false;
    if (!inComment && c == '<' && k + 4 < n && w.compare(k + 1, 3, "!--") == 0) inComment = true;

    if (inComment) {
      inTag = false;
    } else if (!inTag) {
      if (c == '<') inTag = true;
    } else if (k >= 1 && w[k - 1] == '>' && !inQuote) {
      inTag = false;
    }

    if (inComment || !inTag) {
      inQuote = false;
    } else if (!inQuote) {
      if (IsQuote(c)) inQuote = true;
    } else if (k >= 1 && IsQuote(c)) {
      inQuote = false;
      if (n > k + 2 && IsQuote(w[k + 1])) w[k + 1] = ' ';
    }

    if (inComment) continue;
    if (inTag) {
      tag_.push_back(c);
      EmitRun();
    } else if (c == '<') {
      // A tag that starts right behind the ">" of another.
      inTag = true;
      EmitRun();
      EmitTag();
      tag_.assign(1, '<');
    } else {
      run_.push_back(c);
      EmitTag();
    }
  }
}

}  // namespace

namespace detail {

THTMLLineFact ReadLineFact(std::string_view line) noexcept {
  THTMLLineFact f;
  const std::string_view trimmed = rtl::TrimLeft(line);
  if (trimmed.empty() || trimmed.front() != '<') return f;
  f.IsTag = true;
  f.IsEnd = line.size() > 2 && line[0] == '<' && line[1] == '/';
  const NameSpan s = TagNameSpan(line, f.IsEnd);
  f.TagNo = s.end > s.start ? TagIndexOf(line.substr(s.start, s.end - s.start)) : THTMLTagType(ttUnknown);
  return f;
}

}  // namespace detail

bool ParseTagLine(std::string_view line, THTMLTagType& tagNo, bool& isEnd, rtl::TStrings* attrs) {
  const THTMLLineFact f = detail::ReadLineFact(line);
  if (!f.IsTag) return false;
  try {
    if (attrs) {
      const NameSpan s = TagNameSpan(line, f.IsEnd);
      const std::string_view name =
          s.end > s.start ? line.substr(s.start, s.end - s.start) : std::string_view();
      std::string rest;
      rest.reserve(line.size() * 2);
      for (size_t i = 0; i < line.size(); ++i) {
        if (i == s.start && s.end > s.start) {
          i = s.end - 1;
          continue;
        }
        const char c = line[i];
        if (c == '<' || c == '>') continue;
        if (c == ' ')
          rest += "\r\n";
        else
          rest.push_back(c);
      }
      attrs->SetText(rest);
      for (int32_t i = 0; i < attrs->Count(); ++i) {
        if (rtl::SameText(attrs->Strings(i), name)) {
          attrs->Delete(i);
          break;
        }
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  isEnd = f.IsEnd;
  tagNo = f.TagNo;
  return true;
}

void CountTagLines(const rtl::TStrings& lines, THTMLTagType tagNo, int32_t& begins, int32_t& ends) {
  begins = 0;
  ends = 0;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const THTMLLineFact f = detail::ReadLineFact(lines.Strings(i));
    if (f.IsTag && f.TagNo == tagNo) ++(f.IsEnd ? ends : begins);
  }
}

int32_t FindTagLine(const rtl::TStrings& lines, THTMLTagType tagNo, bool isEnd) {
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const THTMLLineFact f = detail::ReadLineFact(lines.Strings(i));
    if (f.IsTag && f.TagNo == tagNo && f.IsEnd == isEnd) return i;
  }
  return -1;
}

namespace {
template <class List>
std::string JoinSome(const List& lines, int32_t first, int32_t last) {
  if (last > lines.Count() - 1) last = lines.Count() - 1;
  if (first < 0) first = 0;
  std::string text;
  if (last < first) return text;
  size_t size = 0;
  for (int32_t i = first; i <= last; ++i) size += lines.Line(i).size() + 2;
  text.reserve(size);
  for (int32_t i = first; i <= last; ++i) {
    text += lines.Line(i);
    text += "\r\n";
  }
  return text;
}

// Gives a string list the Line accessor the joiner uses.
struct StringsView {
  const rtl::TStrings& s;
  [[nodiscard]] int32_t Count() const { return s.Count(); }
  [[nodiscard]] const std::string& Line(int32_t i) const { return s.Strings(i); }
};
}  // namespace

std::string JoinLines(const rtl::TStrings& lines, int32_t first, int32_t last) {
  return JoinSome(StringsView{lines}, first, last);
}

std::string JoinLines(const THTMLLineList& lines, int32_t first, int32_t last) {
  return JoinSome(lines, first, last);
}

namespace detail {

void CutHTMLToLines(std::string_view html, bool compact, THTMLLineList& lines) {
  // The working text: every source line followed by one blank, then CR LF at the very end.
  std::string text;
  text.reserve(html.size() + 3);
  rtl::detail::ForEachLine(html, [&](std::string_view l) {
    text.append(l);
    text.push_back(' ');
  });
  text.append("\r\n");

  lines.Clear();
  LineCutter cutter(std::move(text), compact);
  try {
    cutter.Run();
  } catch (const rtl::Exception&) {
    for (std::string& l : cutter.Lines()) lines.Add(std::move(l));
    throw;
  }
  for (std::string& l : cutter.Lines()) {
    for (char& c : l)
      if (c == '\t') c = ' ';
    // A tag line that took in a following tag splits at every "><".
    size_t from = 0;
    for (size_t at = l.find("><"); at != std::string::npos; at = l.find("><", at + 1)) {
      lines.Add(l.substr(from, at + 1 - from));
      from = at + 1;
    }
    if (from == 0)
      lines.Add(std::move(l));
    else
      lines.Add(l.substr(from));
  }
}

}  // namespace detail

void SplitHTMLToLines(std::string_view html, rtl::TStrings& lines, bool compact) {
  THTMLLineList list;
  try {
    detail::CutHTMLToLines(html, compact, list);
  } catch (const rtl::Exception&) {
    list.AssignTo(lines);
    throw;
  }
  NormaliseHTMLLines(list);
  list.AssignTo(lines);
}

}  // namespace html
