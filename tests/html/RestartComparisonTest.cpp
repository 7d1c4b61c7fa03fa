// The restarts of the tree-building walk: a parse that may take the quicker restart path gives
// exactly what a parse that makes every restart in full gives, for every input of the corpus,
// and the comparison that proves it sees a difference in any part of the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "html/parse/Parser.h"
#include "tests/support/CorpusFiles.h"

namespace html::test {
namespace {

namespace fs = std::filesystem;

// Records every report a parse makes: problems with their sender's position, code, line,
// column and text, phase timings by name (the figure changes from run to run) and progress
// with its text and counts.
class RecordingHost : public THTMLParserHost {
public:
  explicit RecordingHost(bool comments) : comments_(comments) {}
  void ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode,
                          int32_t line, int32_t column, bool&) override {
    if (!sender && errCode == 0 && errorMsg.ends_with(" msec(s)")) {
      log.push_back("time " + errorMsg.substr(0, errorMsg.find(" : ")));
      return;
    }
    log.push_back("report " + std::to_string(errCode) + " @" +
                  (sender ? std::to_string(sender->GetIndex()) + " " + std::string(sender->GetTagText())
                          : std::string("-")) +
                  " " + std::to_string(line) + ":" + std::to_string(column) + " " + errorMsg);
  }
  bool GetAddParsingErrorComments() const override { return comments_; }
  void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override {
    log.push_back("progress " + text + " " + std::to_string(progress) + "/" + std::to_string(maximum));
  }
  std::vector<std::string> log;

private:
  bool comments_;
};

std::string Position(const THTMLParsedTag* t) { return t ? std::to_string(t->GetIndex()) : "-"; }

// Everything a parse leaves to be seen, one line per item: the reports in order, then per tag
// its text, name, type, kind and flags, parent, partners, children, line and column, leading
// text, chain and attribute lines, then the root, the tag texts and the source lines.
std::vector<std::string> RecordParse(const std::string& source, bool comments,
                                     THTMLParserChecks& checks) {
  RecordingHost host(comments);
  std::vector<std::string> out;
  try {
    THTMLParser parser(source, false, nullptr, &host, &checks);
    out = std::move(host.log);
    for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
      const THTMLParsedTag* t = parser.Tags.GetItem(i);
      std::string line = "tag " + std::to_string(i) + " [" + std::string(t->GetTagText()) + "] n[" +
                         std::string(t->GetTagName()) + "] t" + std::to_string(t->TagType) + " k" +
                         std::to_string(t->Kind) + " f" + std::to_string(t->IsBegin) +
                         std::to_string(t->IsEnd) + std::to_string(t->EndTagRequired) +
                         std::to_string(t->EndTagOptional) + std::to_string(t->IsEmptyTag) + " p" +
                         Position(t->GetParent()) + " b" + Position(t->GetBeginTag()) + " e" +
                         Position(t->GetEndTag()) + " L" + std::to_string(t->Line) + ":" +
                         std::to_string(t->Column) + " lead[" + std::string(t->GetLeadingText()) +
                         "] chain" + std::to_string(t->ChainLength) + " c";
      for (const THTMLParsedTag* c = t->Children().First(); c; c = c->GetNextSibling())
        line += " " + Position(c);
      const rtl::TStringList& attributes = t->Attributes();
      for (int32_t a = 0; a < attributes.Count(); ++a) line += " a[" + attributes.Strings(a) + "]";
      out.push_back(std::move(line));
    }
    out.push_back("root " + Position(parser.Root));
    for (int32_t k = 0; k < parser.TagTexts.Count(); ++k)
      out.push_back("tagtext " + std::string(parser.TagTexts.Strings(k)));
    const rtl::TStringList& lines = parser.Lines();
    for (int32_t k = 0; k < lines.Count(); ++k) out.push_back("line " + lines.Strings(k));
  } catch (const std::exception& e) {
    for (std::string& l : host.log) out.push_back(std::move(l));
    out.push_back(std::string("exception ") + e.what());
  }
  return out;
}

// Parses source once with every restart made in full and once with the quicker path allowed
// (the hook, when given, runs after each of its restarts), and describes the first line
// where the two records differ; empty when they are the same. restarts gets the restarts
// of the full parse.
std::string CompareRestartPaths(
    const std::string& source, bool comments,
    std::function<void(THTMLParser&, THTMLBuildRestart)> hook = {},
    std::array<int64_t, HTMLBuildRestartCount>* restarts = nullptr, int64_t* shortened = nullptr,
    int64_t* deltas = nullptr) {
  THTMLParserChecks full;
  full.FullRestartsOnly = true;
  const std::vector<std::string> a = RecordParse(source, comments, full);
  THTMLParserChecks quick;
  quick.AfterQuickPath = std::move(hook);
  const std::vector<std::string> b = RecordParse(source, comments, quick);
  if (restarts)
    for (size_t k = 0; k < HTMLBuildRestartCount; ++k) (*restarts)[k] += full.Restarts[k];
  if (shortened) *shortened += quick.ShortenedMatchRuns;
  if (deltas) *deltas += quick.DeltaMatchRuns;
  // The full path never shortens a matching run.
  if (full.ShortenedMatchRuns != 0) return "the full path shortened a matching run";
  for (size_t k = 0; k < a.size() || k < b.size(); ++k) {
    const std::string none = "(nothing)";
    const std::string& x = k < a.size() ? a[k] : none;
    const std::string& y = k < b.size() ? b[k] : none;
    if (x != y) return "line " + std::to_string(k) + ": full [" + x + "] quick [" + y + "]";
  }
  return {};
}

using testsupport::ReadCorpusFile;

const std::string kHead = "<html><head><title>t</title></head><body>";
const std::string kTail = "</body></html>";

// One input per kind of restart.
const struct {
  THTMLBuildRestart restart;
  std::string source;
} kRestartCases[] = {
    {THTMLBuildRestart::DroppedEndTag, "</html>x"},
    {THTMLBuildRestart::ClosedCellOrRow, "<table><tr><td><svg><desc><td></desc><circle>"},
    {THTMLBuildRestart::AddedParent, kHead + "<table><tbody><td>a</td></tbody></table>" + kTail},
    {THTMLBuildRestart::PlacedBeginTag, "<html><head><base></head></body></html>"},
};

TEST(RestartComparison, EachKindOfRestartGivesTheSameResultBothWays) {
  for (const auto& c : kRestartCases) {
    SCOPED_TRACE(c.source);
    for (bool comments : {true, false}) {
      std::array<int64_t, HTMLBuildRestartCount> restarts{};
      EXPECT_EQ(CompareRestartPaths(c.source, comments, {}, &restarts), "");
      EXPECT_GT(restarts[size_t(c.restart)], 0);
    }
  }
}

// A change made on the quicker path in any part of the result fails the comparison.
TEST(RestartComparison, ADifferenceOnTheQuickPathIsSeen) {
  const struct {
    const char* what;
    std::function<void(THTMLParser&, THTMLBuildRestart)> change;
  } changes[] = {
      // The walk gives every tag its parent again after a restart, so the tree is changed
      // through a tag more.
      {"tree", [](THTMLParser& p, THTMLBuildRestart) { new THTMLParsedTag(&p, "<b>", 0, 0); }},
      {"text", [](THTMLParser& p, THTMLBuildRestart) { p.Tags.Last()->SetLeadingText("changed"); }},
      {"attribute", [](THTMLParser& p, THTMLBuildRestart) { p.Tags.Last()->AddAttribute("x=\"1\""); }},
      {"line", [](THTMLParser& p, THTMLBuildRestart) { ++p.Tags.Last()->Line; }},
      {"report",
       [](THTMLParser& p, THTMLBuildRestart) {
         bool cancel = false;
         p.Host->ReportParseProblem(nullptr, "extra", 4099, 0, 0, cancel);
       }},
      {"progress", [](THTMLParser& p, THTMLBuildRestart) { p.Host->DoProgress("Parsing Document...", 30, 100); }},
      {"tag text", [](THTMLParser& p, THTMLBuildRestart) { p.TagTexts.Add("<extra>"); }},
  };
  for (const auto& c : kRestartCases) {
    for (const auto& change : changes) {
      SCOPED_TRACE(c.source + " / " + change.what);
      EXPECT_NE(CompareRestartPaths(c.source, true, change.change), "");
    }
  }
}

TEST(RestartComparison, CorpusPagesAndFragments) {
  const fs::path root = fs::path(TESSEL_CORPUS_DIR);
  if (!fs::is_directory(root / "pages")) GTEST_SKIP() << "no corpus at " << root;
  int files = 0;
  std::array<int64_t, HTMLBuildRestartCount> restarts{};
  int64_t shortened = 0;
  int64_t deltas = 0;
  for (const char* folder : {"pages", "fragments"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(root / folder)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      const std::string source = ReadCorpusFile(e.path());
      for (bool comments : {true, false})
        EXPECT_EQ(CompareRestartPaths(source, comments, {}, &restarts, &shortened, &deltas), "");
      ++files;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(restarts[size_t(THTMLBuildRestart::AddedParent)], 0);
  // The quicker path was taken, so the comparison compared something, and so was the path
  // for a state with a block of open tags more or less than recorded.
  EXPECT_GT(shortened, 0);
  EXPECT_GT(deltas, 0);
}

TEST(RestartComparison, TreeConstructionCases) {
  const fs::path dir = fs::path(TESSEL_CORPUS_DIR) / "html5lib-tree-construction";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const std::vector<testsupport::TCorpusInput> inputs = testsupport::TreeConstructionInputs(dir);
  ASSERT_FALSE(inputs.empty());
  std::array<int64_t, HTMLBuildRestartCount> restarts{};
  for (const testsupport::TCorpusInput& input : inputs) {
    const std::string& source = input.Data;
    SCOPED_TRACE(input.File + ": " + source.substr(0, 80));
    for (bool comments : {true, false}) EXPECT_EQ(CompareRestartPaths(source, comments, {}, &restarts), "");
  }
  // The cases are short; the generated pages below are the ones long enough to shorten runs.
  // The cases reach every kind of restart.
  for (size_t k = 0; k < HTMLBuildRestartCount; ++k) EXPECT_GT(restarts[k], 0) << "restart kind " << k;
}

// Pages made to restart the walk again and again: repairs at the start, in the middle and at
// the end of a long list of tags, up to and past the limit of 64 problems, repairs inside
// repaired parts, cells and rows, and lists whose items close and stay open in every way.
TEST(RestartComparison, GeneratedRestartHeavyPages) {
  std::string filler;
  for (int i = 0; i < 150; ++i)
    filler += "<p>text " + std::to_string(i) + " <a href=\"#" + std::to_string(i) + "\">link</a> <img src=x></p>\n";
  const std::string items = "<ul>x<li>a</li>y<li>b<li>c</ul>";
  const std::string rows = "<table><caption>c<tr><td>1</td></tr></caption><tr><td>2</td></tr></table>";
  const std::string nested = "<ul><li>q<ul>z<li><table><td>n</td><tr><td>m</table></li></ul>w</ul>";
  const std::string openItems = "<ol><li>o<li>p</li></li></ol><dl><dt>t<dd>d</dl>";
  auto repeat = [](const std::string& piece, int n, const std::string& between = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece + between;
    return out;
  };
  const std::string shortFiller = filler.substr(0, 600);
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"start", kHead + repeat(items, 5) + filler + kTail},
      {"middle", kHead + filler + repeat(items, 5) + filler + kTail},
      {"end", kHead + filler + repeat(items, 5) + kTail},
      {"near the limit", kHead + repeat(items, 20, shortFiller) + filler + kTail},
      {"past the limit", kHead + repeat(items + rows, 40, shortFiller) + filler + kTail},
      {"nested", kHead + repeat(nested, 12, shortFiller) + filler + kTail},
      {"rows", kHead + repeat(rows, 15, shortFiller) + filler + kTail},
      {"open items", kHead + repeat(openItems + items, 15, shortFiller) + filler + "</li></li>" + kTail},
      {"no bounds", repeat(items + "<div>" + shortFiller, 10) + "</li>"},
      // Top-level end tags that the walk drops, each a restart of its own kind.
      {"dropped end tags", "</html>" + items + filler + "</body>" + filler},
      {"dropped end tags 2", "</body>" + repeat(items, 10, shortFiller)},
      {"dropped end tags 3", "</head></body>" + items + filler + "</html>" + items + filler},
  };
  int64_t shortened = 0;
  for (const auto& [name, source] : pages) {
    SCOPED_TRACE(name);
    std::array<int64_t, HTMLBuildRestartCount> restarts{};
    for (bool comments : {true, false})
      EXPECT_EQ(CompareRestartPaths(source, comments, {}, &restarts, &shortened), "");
    EXPECT_GT(restarts[size_t(THTMLBuildRestart::AddedParent)], 0);
  }
  EXPECT_GT(shortened, 0);
}

// Pages where text straight in a table caption near the start gets parent tags that stay
// open to the end of the page, so that the runs after that repair meet every checkpoint with
// a block of open tags more than recorded; and pages where a later repair takes such a block
// out again, with it nested, under open tags that close before the end, with cells and open
// tags met at its depth, and up to and past the limit of 64 problems.
TEST(RestartComparison, BlockOfOpenTagsAddedOrTakenOut) {
  std::string filler;
  for (int i = 0; i < 150; ++i)
    filler += "<p>text " + std::to_string(i) + " <a href=\"#" + std::to_string(i) + "\">link</a> <img src=x></p>\n";
  const std::string shortFiller = filler.substr(0, 600);
  const std::string caption = "<table><caption>c</caption><tr><td>1</td></tr></table>";
  const std::string list = "<ul>x<li>a</ul>";
  auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const struct {
    const char* name;
    std::string source;
  } pages[] = {
      {"open to the end", kHead + "<div>" + caption + filler + "</div>" + kTail},
      {"under two open tags", kHead + "<div><div>" + caption + filler + "</div>" + filler + "</div>" + kTail},
      {"nested", kHead + "<div>" + caption + "<div>" + caption + filler + "</div>" + filler + "</div>" + kTail},
      {"taken out by a later repair", kHead + "<div>" + caption + list + filler + "</div>" + kTail},
      {"taken out, then tags closed below", kHead + "<div><div>" + caption + list + filler + "</div>" + filler +
                                                "</div>" + list + filler + kTail},
      {"closed by end tags", kHead + "<div>" + caption + shortFiller + "</td></tr>" + filler + "</div>" + kTail},
      {"a table at its depth", kHead + "<div>" + caption + filler + "<table><td>n</td></table>" + filler + "</div>" + kTail},
      {"cells at its depth", kHead + "<div>" + caption + shortFiller + "<td>x</td><tr>y" + filler + "</div>" + kTail},
      {"an open tag of its type", kHead + "<div>" + caption + shortFiller + "<td>z<b>" + list + filler + "</div>" + kTail},
      {"taken out far behind", kHead + "<div>" + caption + filler + list + filler + "</div>" + kTail},
      {"taken out far behind, twice", kHead + "<div>" + caption + filler + list + filler + caption + filler + list + filler + "</div>" + kTail},
      {"added and taken out in turns", kHead + repeat("<div>" + caption + filler + "</div>" + list + filler, 3) + kTail},
      {"up to the limit", kHead + repeat("<div>" + caption + shortFiller + "</div>", 30) + list + filler + kTail},
      {"past the limit", kHead + repeat("<div>" + caption + list + shortFiller + "</div>", 70) + filler + kTail},
  };
  int64_t deltas = 0;
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    int64_t here = 0;
    for (bool comments : {true, false})
      EXPECT_EQ(CompareRestartPaths(page.source, comments, {}, nullptr, nullptr, &here), "");
    deltas += here;
  }
  EXPECT_GT(deltas, 0);
}

// Random pages of the pieces that make the walk restart (text straight in a list or a table,
// items and rows that close in every way, stray and missing end tags) among plain content, so
// that restarts and the open lists meet in many orders; the seed is fixed.
TEST(RestartComparison, RandomRestartHeavyPages) {
  const char* pieces[] = {
      "<ul>x", "<li>", "</li>", "</ul>", "<ol>", "</ol>", "y", "<table>", "<caption>c",
      "</caption>", "<tr>", "<td>", "</td>", "</tr>", "</table>", "<option>o", "</option>",
      "<select>", "</select>", "<dl><dt>t", "<dd>d", "</dl>", "<p>p", "</p>", "<div>", "</div>",
      "<b>", "</b>", "<i>", "</i>", "<span>s</span>", "<a href=#>a</a>", "<img src=x>", "<br>",
      "</li></li>", "<li><ul>z", "</body>", "<script>1<2</script>", "<!-- c -->", "\n",
  };
  std::mt19937 random(20270101);
  int64_t shortened = 0;
  for (int page = 0; page < 60; ++page) {
    std::string source = page % 3 ? kHead : "";
    const int count = 300 + int(random() % 1500);
    for (int n = 0; n < count; ++n) source += pieces[random() % std::size(pieces)];
    if (page % 3) source += kTail;
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(CompareRestartPaths(source, page % 2 == 0, {}, nullptr, &shortened), "");
  }
  EXPECT_GT(shortened, 0);
}

// Random pages of tables with text straight in their caption (whose added parents stay open or
// are closed again), cells, rows and lists out of place, open and closed containers, scripts
// and options among plain content, so that blocks of open tags are added and taken out at
// many depths and in many orders; the seed is fixed.
TEST(RestartComparison, RandomPagesWithBlocksOfOpenTags) {
  std::string filler;
  for (int i = 0; i < 40; ++i) filler += "<p>text " + std::to_string(i) + " <a href=#>l</a></p>\n";
  const char* pieces[] = {
      "<table><caption>c</caption><tr><td>1</td></tr></table>", "<caption>c", "<td>x", "</td>",
      "</tr>", "<ul>x<li>a</ul>", "<div>", "</div>", "<tr>", "<table>", "</table>", "<b>", "</b>",
      "<li>", "</caption>", "<script>1<2</script>", "<select><option>o</select>", "<th>h",
      "<dl><dt>t<dd>d</dl>", "</body>", "<span>", "</span>", "<p>p", "</li>",
  };
  std::mt19937 random(11);
  int64_t deltas = 0;
  for (int page = 0; page < 100; ++page) {
    std::string source = kHead;
    const int count = 5 + int(random() % 25);
    for (int n = 0; n < count; ++n) {
      source += pieces[random() % std::size(pieces)];
      if (random() % 3 == 0) source += filler;
    }
    source += kTail;
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(CompareRestartPaths(source, page % 2 == 0, {}, nullptr, nullptr, &deltas), "");
  }
  EXPECT_GT(deltas, 0);
}

}  // namespace
}  // namespace html::test
