/*
 * Tests the way from HTML text to lines and the operations on those lines. detail::CutHTMLToLines
 * gives the raw cut, and SplitHTMLToLines cuts and then normalises, so expected results differ
 * between the two. ParseTagLine reads one line, and the counts, searches and close-line matches of
 * THTMLLineList are compared with answers worked out afresh from the lines. CheckSplit holds the
 * rules for any input and is run over corpus files, malformed markup and generated texts; the
 * corpus tests skip when their folder is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "html/lines/LineList.h"
#include "html/lines/LineSplitter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/CorpusFiles.h"

namespace html {
namespace {

using Lines = std::vector<std::string>;

// Returns the lines before any structure or nesting repair, so a row shows the cutting rules
// alone.
Lines Cut(const std::string& source, bool compact) {
  THTMLLineList list;
  detail::CutHTMLToLines(source, compact, list);
  return list.Lines();
}

// Copies the list into a vector, so it can be compared in one step and printed whole on a
// mismatch.
Lines ToLines(const rtl::TStrings& s) {
  Lines out;
  for (int32_t i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
  return out;
}

TEST(LineSplitter, CutsTagsAndTextRuns) {
  struct Row {
    const char* name;
    // A std::string rather than a char pointer, because one row carries a NUL inside its text.
    std::string source;
    bool compact;
    Lines lines;
  };
  // Text counts once a tag follows it, which is why a trailing run disappears. The NUL row passes
  // length 12, eight characters up to the p end, the NUL and the b tag, so the splitter itself has
  // to stop at the NUL. In the apostrophe row the apostrophe closes the quoted value and the next
  // double quote opens another that runs to the end of the text; the tag is then unterminated and
  // yields nothing.
  const Row rows[] = {
      {"compact trims runs", "<p>Hello <b>world</b></p>", true,
       {"<p>", "Hello", "<b>", "world", "</b>", "</p>"}},
      {"without compact runs keep blanks", "<p> Hello <b>world</b></p>", false,
       {"<p>", " Hello ", "<b>", "world", "</b>", "</p>"}},
      {"blank run vanishes in compact", "<p> <b>", true, {"<p>", "<b>"}},
      {"blank run stays without compact", "<p> <b>", false, {"<p>", " ", "<b>"}},
      {"text after the last tag is dropped", "<p>tail", true, {"<p>"}},
      {"text without a tag gives nothing", "just text", true, {}},
      {"run holding > is dropped", "<p>a > b</p>", true, {"<p>", "</p>"}},
      {"line breaks become blanks", "<p>a\r\nb\nc\rd</p>", true, {"<p>", "a b c d", "</p>"}},
      {"NUL ends the text", std::string("<p>a</p>\0<b>", 12), true, {"<p>", "a", "</p>"}},
      {"comment vanishes, text around joins", "<p>one<!-- x -->two</p>", true,
       {"<p>", "onetwo", "</p>"}},
      {"comments back to back vanish", "<p><!-- a --><!-- b -->x</p>", true, {"<p>", "x", "</p>"}},
      {"comment between tags glues, then splits", "<b><!-- c --><i>x", true, {"<b>", "<i>"}},
      {"quoted > does not end a tag", "<a title=\"x>y\">z</a>", true,
       {"<a title=\"x>y\">", "z", "</a>"}},
      {"apostrophe ends a double quote", "<a title=\"don't\">text</a><p>", true, {}},
      {"quote behind a closing quote becomes a blank", "<input value=\"\"\">", true,
       {"<input value=\"\" >"}},
      {"TABs become blanks", "<p\tclass=x>a\tb</p>", true, {"<p class=x>", "a b", "</p>"}},
      {"unterminated tag is dropped", "<p>x<b", true, {"<p>", "x"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Cut(r.source, r.compact), r.lines);
  }
}

TEST(LineSplitter, CommentInsideTagRaisesAndKeepsLinesMadeSoFar) {
  rtl::TStringList lines;
  // An earlier entry, to show that the split replaces the list's contents instead of appending to
  // them.
  lines.Add("old");
  try {
    SplitHTMLToLines("<p>ok</p><a href=\"x<!-- c -->\">t</a>", lines, true);
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "Error parsing tag:<a href=\"x");
  }
  // The tag is cut where the comment starts and is kept as the last line, matching the end of the
  // message. No html or body line appears, so the lines were not normalised before the exception
  // left.
  EXPECT_EQ(ToLines(lines), (Lines{"<p>", "ok", "</p>", "<a href=\"x"}));
}

TEST(LineSplitter, SplitNormalisesTheLines) {
  rtl::TStringList lines;
  SplitHTMLToLines("<p>Hello <b>world</b></p>", lines, true);
  // The compact cut of this same source gives the six inner lines; the html and body pairs come
  // from normalising.
  EXPECT_EQ(ToLines(lines), (Lines{"<html>", "<body>", "<p>", "Hello", "<b>", "world", "</b>", "</p>",
                                   "</body>", "</html>"}));
}

// Joins the pieces with a bar between them, so a leading bar means the first piece is empty: a td
// with a class gives an empty piece and then the attribute. An empty result stands for no pieces
// or for a single empty one.
std::string Pieces(const rtl::TStrings& s) {
  std::string out;
  for (int32_t i = 0; i < s.Count(); ++i) out += (i ? "|" : "") + s.Strings(i);
  return out;
}

TEST(ParseTagLine, ReadsNameEndFlagAndAttributePieces) {
  struct Row {
    const char* line;
    bool ok;
    int tag;
    bool isEnd;
    const char* attrs;
  };
  // Names match in any letter case, and the closing bracket may be missing. A slash before the
  // name makes an end line, whereas one behind it, as in a br, is just an attribute piece. Unknown
  // names and lines without a name both give 94. Blank and plain text lines are refused.
  const Row rows[] = {
      {"</td>", true, 18, true, "/"},
      {"<br/>", true, 11, false, "/"},
      {"<br />", true, 11, false, "|/"},
      {"<!-- x -->", true, 89, false, "|x|--"},
      {"<TD CLASS=x>", true, 18, false, "|CLASS=x"},
      {"<img src=a.png alt=x>", true, 22, false, "|src=a.png|alt=x"},
      {"<p", true, 10, false, ""},
      {"<unknowntag x>", true, 94, false, "|x"},
      {"</", true, 94, false, ""},
      {"</>", true, 94, true, "/"},
      {"< x>", true, 94, false, "x"},
      {"<p p>", true, 10, false, ""},
      {"text", false, 0, false, ""},
      {"", false, 0, false, ""},
      {"   ", false, 0, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Both outputs start with values that no accepted row expects. A call that returns true
    // without writing them fails, and a refused line can be checked for having left them alone.
    THTMLTagType tag = 77;
    bool isEnd = !r.isEnd;
    rtl::TStringList attrs;
    // Must be gone after a successful parse and still be there after a refused one.
    attrs.Add("before");
    EXPECT_EQ(ParseTagLine(r.line, tag, isEnd, &attrs), r.ok);
    if (r.ok) {
      EXPECT_EQ(int(tag), r.tag);
      EXPECT_EQ(isEnd, r.isEnd);
      EXPECT_EQ(Pieces(attrs), r.attrs);
    } else {
      EXPECT_EQ(int(tag), 77);
      EXPECT_EQ(isEnd, !r.isEnd);
      EXPECT_EQ(Pieces(attrs), "before");
    }
    THTMLTagType bare = 77;
    bool bareEnd = false;
    // The attribute list is optional; leaving it out must change neither the result nor the tag
    // number.
    EXPECT_EQ(ParseTagLine(r.line, bare, bareEnd, nullptr), r.ok);
    if (r.ok) {
      EXPECT_EQ(int(bare), r.tag);
    }
  }
}

// Taking the tag name out of the line must not touch the same letters in the attributes.
TEST(ParseTagLine, KeepsTheNameLettersInsideAttributes) {
  THTMLTagType tag = 0;
  // Starts as true so that the check below proves the flag was written.
  bool isEnd = true;
  rtl::TStringList attrs;
  ASSERT_TRUE(ParseTagLine("<a href=\"http://a.example/about\">", tag, isEnd, &attrs));
  EXPECT_EQ(tag, ttA);
  EXPECT_FALSE(isEnd);
  // The value keeps its surrounding quotes, and the letters equal to the tag name are still in it.
  EXPECT_EQ(attrs.Values("href"), "\"http://a.example/about\"");
  // Reuses the filled list: just the pieces of this second line may remain.
  ASSERT_TRUE(ParseTagLine("<b class=bold>", tag, isEnd, &attrs));
  EXPECT_EQ(Pieces(attrs), "|class=bold");
}

TEST(LineOperations, CountFindAndJoin) {
  rtl::TStringList s;
  for (const char* l : {"<td>", "x", "</td>", "<TD a=1>", "</td>", "<tr>"}) s.Add(l);
  int32_t begins = -1, ends = -1;
  CountTagLines(s, ttTd, begins, ends);
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  CountTagLines(s, ttTable, begins, ends);
  EXPECT_EQ(begins + ends, 0);
  // The flag selects end lines, and the first match wins: 2, not 4. A tag without such a line
  // gives -1.
  EXPECT_EQ(FindTagLine(s, ttTd, true), 2);
  EXPECT_EQ(FindTagLine(s, ttTr, false), 5);
  EXPECT_EQ(FindTagLine(s, ttTr, true), -1);

  struct Row {
    int first, last;
    const char* text;
  };
  const Row rows[] = {{1, 2, "x\r\n</td>\r\n"}, {4, 99, "</td>\r\n<tr>\r\n"}, {3, 2, ""},
                      {-5, 0, "<td>\r\n"},     {6, 9, ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
    EXPECT_EQ(JoinLines(s, r.first, r.last), r.text);
    // The overload for THTMLLineList must give the same text as the one for a plain string list.
    EXPECT_EQ(JoinLines(THTMLLineList(s), r.first, r.last), r.text);
  }
}

// The kept facts and counts must match a fresh reading after any mix of changes.
TEST(LineList, FactsFollowEveryChange) {
  // The changes insert at the front, middle and end, swap a td begin with a td end, and delete
  // both singly and by range, so kept counts and line positions both have to be updated.
  THTMLLineList list{"<p>", "text", "</p>"};
  list.Insert(0, "<td>");
  list.Add("</td>");
  list.Insert(2, "<TD class=x>");
  list.Exchange(0, 5);
  list.Delete(1);
  list.DeleteRange(0, 2);
  list.Insert(list.Count(), "</b>");
  rtl::TStringList fresh;
  list.AssignTo(fresh);
  // Runs over all tag numbers, so a count changed for the wrong tag shows up as well.
  for (unsigned t = 0; t < HTMLTagCount; ++t) {
    int32_t begins, ends;
    CountTagLines(fresh, THTMLTagType(t), begins, ends);
    EXPECT_EQ(list.Begins(THTMLTagType(t)), begins) << t;
    EXPECT_EQ(list.Ends(THTMLTagType(t)), ends) << t;
    EXPECT_EQ(list.FindTagLine(THTMLTagType(t), false), FindTagLine(fresh, THTMLTagType(t), false));
    EXPECT_EQ(list.FindTagLine(THTMLTagType(t), true), FindTagLine(fresh, THTMLTagType(t), true));
  }
  // Inserting at Count() appends, as done above; one position further is out of range and raises.
  EXPECT_THROW(list.Insert(list.Count() + 1, "x"), rtl::EListError);
  EXPECT_THROW((void)list.Line(-1), rtl::EListError);
}

// The depth scan of the inner-HTML builder, line by line, as the reference for the bracket
// match.
int32_t ScanCloseLine(const THTMLLineList& l, int32_t start, THTMLTagType t) {
  int32_t depth = 0;
  for (int32_t a = start; a < l.Count(); ++a) {
    THTMLTagType no = 0;
    bool isEnd = false;
    // Text lines are passed over before the depth test. Otherwise a start on text would return
    // itself, as the depth is still 0.
    if (!ParseTagLine(l.Line(a), no, isEnd, nullptr)) continue;
    if (no == t) depth += isEnd ? -1 : 1;
    // Tested after every tag line, not just those of the searched tag. A start on a b while
    // searching for a div therefore returns the start itself, and a start on a div end goes to -1
    // and needs a later div begin to get back to 0.
    if (depth == 0) return a;
  }
  return -1;
}

TEST(LineList, CloseLineMatchesTheDepthScan) {
  // Both div lines appear twice, which makes nested and unbalanced divs more frequent.
  const char* pool[] = {"<div>", "</div>", "<b>", "</b>", "text", "<br>", "</div>", "<div>"};
  THTMLLineList list;
  uint32_t seed = 7;
  for (int i = 0; i < 200; ++i) {
    // The unsigned arithmetic wraps, so the fixed seed gives the same list on each run. The upper
    // bits are used because the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    list.Add(pool[(seed >> 16) % 8]);
  }
  // The second round compares again after an insert and an exchange, so matches remembered from
  // the first round would be caught if they had gone stale.
  for (int round = 0; round < 2; ++round) {
    for (int32_t s = 0; s < list.Count(); ++s)
      for (THTMLTagType t : {ttDiv, ttB, ttBr})
        ASSERT_EQ(list.FindCloseLine(s, t), ScanCloseLine(list, s, t)) << s << " " << int(t);
    list.Insert(50, "</div>");
    list.Exchange(10, 120);
  }
  // Starts outside the list give -1 here, unlike Line, which raises for a bad index.
  EXPECT_EQ(list.FindCloseLine(-1, ttDiv), -1);
  EXPECT_EQ(list.FindCloseLine(list.Count(), ttDiv), -1);
}

using testsupport::ReadCorpusFile;

// Splits one text and checks what every split must give: either the lines, each a whole tag
// or a clean text run, or the one error of a tag cut short with that tag as the last line.
void CheckSplit(const std::string& text) {
  rtl::TStringList lines;
  try {
    SplitHTMLToLines(text, lines, true);
  } catch (const rtl::Exception& x) {
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    ASSERT_EQ(x.Message.rfind("Error parsing tag:", 0), 0u) << x.Message;
    // Has to stop here on an empty list, because the next check reads the last line.
    ASSERT_GT(lines.Count(), 0);
    EXPECT_EQ(x.Message, "Error parsing tag:" + lines.Strings(lines.Count() - 1));
    return;
  }
  THTMLLineList cut;
  // A second cut without repairs gives the line count against which the growth is measured.
  detail::CutHTMLToLines(text, true, cut);
  // The structure repairs add a handful of lines, the nesting repair at most 41.
  EXPECT_LE(lines.Count(), cut.Count() + 60);
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::string& l = lines.Strings(i);
    // Must come before the reads of the first and last character below, which need a non-empty
    // line.
    ASSERT_FALSE(l.empty());
    ASSERT_EQ(l.find_first_of("\t\r\n"), std::string::npos) << l;
    // A tag line has to be whole, from opening to closing bracket; a text line may hold neither
    // bracket.
    if (l[0] == '<')
      ASSERT_EQ(l.back(), '>') << l;
    else
      ASSERT_EQ(l.find_first_of("<>"), std::string::npos) << l;
  }
}

TEST(LineSplitter, CorpusPagesAndFragmentsFinish) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(TESSEL_CORPUS_DIR);
  if (!fs::is_directory(root / "pages")) GTEST_SKIP() << "no corpus at " << root;
  int files = 0;
  for (const char* folder : {"pages", "fragments"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(root / folder)) {
      SCOPED_TRACE(e.path().string());
      CheckSplit(ReadCorpusFile(e.path()));
      ++files;
    }
  }
  // Without this, folders that exist but hold no files would pass with nothing checked.
  EXPECT_GT(files, 0);
}

// Every input of the malformed-markup collection (the "#data" sections).
TEST(LineSplitter, MalformedMarkupFinishes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TESSEL_CORPUS_DIR) / "html5lib-tree-construction";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int inputs = 0;
  for (const testsupport::TCorpusInput& input : testsupport::TreeConstructionInputs(dir)) {
    // The trace is limited to the first 80 characters to keep a failure message readable.
    SCOPED_TRACE(input.File + ": " + input.Data.substr(0, 80));
    CheckSplit(input.Data);
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

// Small texts from the characters the splitter cares about, in every mix.
TEST(LineSplitter, HostileTextsFinish) {
  const char* pieces[] = {"<", ">", "/", "!--", "-->", "\"", "'", " ", "\t", "\r\n", "\n",
                          "p", "td", "tr", "table", "body", "html", "head", "title", "b", "form",
                          "x", "=", "</", "/>", "<!--"};
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Lengths cycle from 1 to 40 pieces, so the 3000 rounds try each length 75 times.
    const int n = 1 + round % 40;
    for (int k = 0; k < n; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    // Prints the generated text with a failure, so the case can be repeated without running the
    // generator.
    SCOPED_TRACE(text);
    CheckSplit(text);
    // A fatal assertion inside CheckSplit leaves just that function, so the loop has to stop
    // itself; otherwise later rounds would go on reporting.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace html
