#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ParseTrace.h"
#include "platform/rtl/Exceptions.h"

namespace html::test {
namespace {

const std::string kHead = "<html><head><base></head><body>";
const std::string kTail = "</body></html>";

bool Holds(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

struct Row {
  const char* name;
  std::string source;
  std::vector<std::string> lines;  // lines the tag trace must hold
  std::vector<std::string> log;    // lines the report log must hold
};

void CheckRows(const std::vector<Row>& rows, bool comments = true) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TraceHost host;
    host.comments = comments;
    const ParseResult got = Parse(r.source, host);
    for (const std::string& l : r.lines) EXPECT_TRUE(Holds(got.tags, l)) << l << "\n" << got.tags;
    for (const std::string& l : r.log) EXPECT_TRUE(Holds(got.log, l)) << l << "\n" << got.log;
  }
}

TEST(TreeBuilding, Repairs) {
  CheckRows({
      {"a missing div end tag goes in front of the body end tag",
       kHead + "<div>x" + kTail,
       {"5 <!-- there is no end tag for the start tag {div} {#1} --> t89 k3 p4 b- e- 8:0",
        "6 <div> t17 k1 p4 b6 e8 1:36", "8 </div> t17 k2 p4 b6 e8 1:0",
        "9 <!-- required end tag {/div} has been placed to solve problem #1  --> t89 k3 p4 b- e- "
        "10:0"},
       {"4097 @5 1:36 there is no end tag for the start tag {div} {#1}",
        "4097 @6 1:36 required end tag {/div} has been placed to solve problem #1 "}},
      {"a top-level html end tag goes to the end of the list",
       "<html><head><base></head><body>x</body>",
       {"9 </html> t1 k2 p- b1 e9 7:0"},
       {"4097 @0 1:6 there is no end tag for the start tag {html} {#1}",
        "4097 @1 1:6  required end tag {/html} has been placed to solve problem #1"}},
      {"a head end tag in front of the head begin tag",
       "<html></head><head><base><body>x</body></html>",
       {"2 <head> t2 k1 p0 b2 e4 1:12"},
       {"4098 @1 1:13 there is no begin tag for the closing tag {/head} {#1}",
        "4098 @3 1:13 required begin tag {head} has been placed to solve problem #1 ",
        "4096 @6 1:19 Unable to calculate a position to close current block tag <head>"}},
      {"a td under a tbody gets a row",
       kHead + "<table><tbody><td>x</td></tbody></table>" + kTail,
       {"10 <tr title=\"a valid parent tag tr has been added to solve problem #1\"> t20 k1 p6 b10 "
        "e14 1:0",
        "11 <td> t18 k1 p10 b11 e13 1:49"},
       {"4099 @7 1:49 current parent {tbody} is invalid for this tag {td} {#1}",
        "4099 @9 1:49 a valid parent tag tr has been added to solve problem #1"}},
      {"a body end tag without its begin tag gets one behind the html begin tag",
       "<html><head><base></head></body></html>",
       {"3 <body> t3 k1 p0 b3 e135 1:12"},
       {"4098 @4 1:32 there is no begin tag for the closing tag {/body} {#1}"}},
      {"script content", kHead + "<script><b>x</b></script>" + kTail,
       {"6 <b> t8 k1 p5 b6 e- 1:42", "7 x t89 k1 p5 b7 e- 1:44"}, {}},
      {"an end tag at the top level is destroyed and the walk starts over", "</html>x",
       {"13 x t62 k1 p12 b13 e- 2:1"},
       {"4098 @0 1:7 there is no begin tag for the closing tag {/html} {#1}"}},
  });
}

TEST(TreeBuilding, CellInACellIsClosedWithoutAReport) {
  TraceHost host;
  const ParseResult got =
      Parse(kHead + "<table><tr><td>a<td>b</td></tr></table>" + kTail, host);
  EXPECT_TRUE(Holds(got.tags, "12 <td> t18 k1 p6 b12 e14 1:51")) << got.tags;
  EXPECT_EQ(got.log.find("4099"), std::string::npos) << got.log;
}

TEST(TreeBuilding, CommentsOffStillRepairs) {
  TraceHost host;
  host.comments = false;
  const ParseResult got = Parse(kHead + "<div>x" + kTail, host);
  EXPECT_EQ(got.tags.find("<!--"), std::string::npos) << got.tags;
  EXPECT_TRUE(Holds(got.tags, "7 </div> t17 k2 p4 b5 e7 1:0")) << got.tags;
  EXPECT_EQ(got.log,
            "4097 @5 1:36 there is no end tag for the start tag {div} {#1}\n"
            "4097 @5 1:36 required end tag {/div} has been placed to solve problem #1 \n");
}

TEST(TreeBuilding, ProblemLimitPerPass) {
  // The second pass (for the base tag under the root) counts from 1 again.
  TraceHost host;
  const ParseResult got = Parse("<html><head><base></head></body></html>", host);
  int first = 0, last = 0;
  for (const std::string& l : host.log) {
    if (l.find("{#64}") != std::string::npos) ++last;
    if (l.find("{#65}") != std::string::npos) ++first;
  }
  EXPECT_EQ(last, 2) << got.log;
  EXPECT_EQ(first, 0) << got.log;
  EXPECT_TRUE(Holds(got.log, "4099 @1 1:0 current parent {html} is invalid for this tag {base} {#1}"));
}

TEST(TreeBuilding, ProgressReports) {
  struct Case {
    const char* name;
    std::string source;
    std::string log;
  };
  const std::vector<Case> cases{
      {"fifteen tags or more", kHead + "<title>t</title><p>a</p><p>b</p><p>c</p>" + kTail,
       "progress Parsing Document... 1/0 30/100\nprogress Parsing Document... 100/100\n"},
      {"nine tags: 70 div 45", kHead + "<div>x</div>" + kTail,
       "progress Parsing Document... 1/0 31/100\nprogress Parsing Document... 100/100\n"},
      {"a base tag under the root: two series (70 div 25, 70 div 30)",
       "<html><body>x</body></html>",
       "progress Parsing Document... 1/0 32/100\nprogress Parsing Document... 100/100\n"
       "progress Parsing Document... 1/0 32/100\nprogress Parsing Document... 100/100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceHost host;
    host.comments = false;
    host.logProgress = true;
    host.cancel = [](int32_t) { return false; };
    THTMLParser parser(c.source, false, nullptr, &host);
    std::string progress;
    for (const std::string& l : host.log)
      if (l.rfind("progress ", 0) == 0) progress += l + "\n";
    EXPECT_EQ(progress, c.log);
  }
}

TEST(TreeBuilding, CancelOnlyEndsTheParseForACaughtException) {
  {
    TraceHost host;
    host.cancel = [](int32_t code) { return code == 4096; };
    EXPECT_THROW(THTMLParser("<html></head><head><base><body>x</body></html>", false, nullptr,
                             &host),
                 rtl::Exception);
  }
  {
    TraceHost host;
    host.cancel = [](int32_t code) { return code != 0; };
    THTMLParser parser(kHead + "<div>x" + kTail, false, nullptr, &host);
    EXPECT_EQ(host.log.size(), 2u);
  }
}

TEST(TreeBuilding, BaseTagForTheHead) {
  TraceHost host;
  const ParseResult got = Parse("<html><head><title>t</title></head><body>x</body></html>", host);
  EXPECT_TRUE(Holds(got.tags, "2 <base> t77 k1 p1 b2 e- 2:0")) << got.tags;
  EXPECT_EQ(got.log, "");
}

TEST(TreeBuilding, CorpusPagesParse) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TESSEL_CORPUS_DIR) / "pages";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    TraceHost host;
    THTMLParser parser(source, false, nullptr, &host);
    ASSERT_NE(parser.Root, nullptr);
    for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
      const THTMLParsedTag* t = parser.Tags.GetItem(i);
      ASSERT_EQ(t->GetIndex(), i);
      if (t->GetParent()) {
        ASSERT_GE(t->GetParent()->Children().IndexOf(t), 0);
      }
    }
    for (const std::string& l : host.log)
      EXPECT_EQ(l.find("List index out of bounds"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace html::test

namespace html::test {
namespace {

// After the parse its bookkeeping is gone: destroying a tag must not touch it, and running
// the phases again builds it anew (the sanitizer build sees any stale entry) and leaves a
// repaired tree as it is.
TEST(TreeBuilding, PhasesRunAgainAfterTheParse) {
  THTMLParser parser(
      kHead + "<table><td>a</td></table><ul><li>x<li>y</ul><p>1<p>2<b>3</p><i>4" + kTail, false,
      nullptr, nullptr);
  THTMLParsedTag* text = nullptr;
  for (int32_t i = 0; i < parser.Tags.Count() && !text; ++i)
    if (parser.Tags.GetItem(i)->GetTagText() == "4") text = parser.Tags.GetItem(i);
  ASSERT_NE(text, nullptr);
  delete text;
  parser.MatchTags();
  parser.BuildTree();
  const std::string once = TraceTags(parser);
  EXPECT_EQ(once.find(" 4 "), std::string::npos) << once;
  parser.MatchTags();
  parser.BuildTree();
  EXPECT_EQ(TraceTags(parser), once);
}

}  // namespace
}  // namespace html::test
