#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ParseTrace.h"
#include "platform/rtl/Exceptions.h"

namespace html::test {
namespace {

// A well-formed frame, so that the rows below show only what matching did.
const std::string kHead = "<html><head><base></head><body>";
const std::string kTail = "</body></html>";

struct Row {
  const char* name;
  std::string source;
  std::vector<std::string> lines;  // lines the tag trace must hold
  const char* log;                 // the whole report log; not checked when null
};

void CheckRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TraceHost host;
    const ParseResult got = Parse(r.source, host);
    for (const std::string& line : r.lines)
      EXPECT_NE(got.tags.find(line + "\n"), std::string::npos) << line << "\n" << got.tags;
    if (r.log) {
      EXPECT_EQ(got.log, r.log);
    }
  }
}

TEST(TagMatching, PhasesReportTheirTimesInOrder) {
  TraceHost host;
  host.logTimes = true;
  const ParseResult got = Parse(kHead + kTail, host);
  EXPECT_EQ(got.log,
            "time inital SGML Parsing\ntime SGML Tag Prop Calc\ntime SGML Tag Matching\n"
            "time SGML Tree Building and Err Fixing\ntime HTML min Requirements Control\n"
            "time Missing HTML tags Fixing\n");
}

// The tag property lists a parse has right after that phase, each tag named by its position
// in Tags, against those the phase's own pass over the tokens fills.
TEST(TagMatching, PropertyListsGatheredWhileCuttingMatchThePropertyPass) {
  using TLists = std::vector<std::vector<int32_t>>;
  auto listsOf = [](const THTMLParser& parser) {
    TLists lists;
    for (const auto* group : {&parser.BeginTags, &parser.EndTags})
      for (const THTMLParsedTagCollection& list : *group) {
        std::vector<int32_t>& at = lists.emplace_back();
        for (int32_t n = 0; n < list.Count(); ++n) at.push_back(parser.Tags.IndexOf(list.GetItem(n)));
      }
    return lists;
  };
  const std::vector<std::string> sources = {
      kHead + "<p>a<b>b</b><br><img src=x></p><!-- c --><p>d" + kTail,
      "<script>if (a < b) { x = '</p>'; }</script><style>p { }</style></script><p></p>",
      "<form><input type=hidden><INPUT TYPE=\"HIDDEN\"><input></form></form>",
      "text only, no tags at all",
      "</a></b><a><b><c></c></x><tr></td><td></table></html>",
      "<!DOCTYPE html><html><body><ul><li>1<li>2</ul><p>x</P></BODY></HTML>",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    TLists gathered;
    THTMLParserChecks checks;
    checks.AfterTagProperties = [&](const THTMLParser& parser) { gathered = listsOf(parser); };
    THTMLParser parsed(source, false, nullptr, nullptr, &checks);
    auto tokenized = THTMLParser::CreateTokenized(source);
    tokenized->CalcTagProperties();
    const TLists passed = listsOf(*tokenized);
    EXPECT_EQ(gathered, passed);
    size_t filled = 0;
    for (const auto& list : passed) filled += list.size();
    if (source.find('<') != std::string::npos) {
      EXPECT_GT(filled, 0u);
    }
  }
}

TEST(TagMatching, OuterBounds) {
  CheckRows({
      {"no html tag at all", "<p>x</p>",
       {"0 <html> t1 k1 p- b0 e17 0:0", "17 </html> t1 k2 p- b0 e17 0:0"}, nullptr},
      {"tags after the last html end tag become comments, text unchanged",
       kHead + "x" + kTail + "<b>y</b>",
       {"8 <b> t89 k1 p- b8 e10 1:49", "9 y t89 k1 p- b9 e- 1:51"},
       ""},
      {"tags before the first html begin tag become comments, but a doctype",
       "<!DOCTYPE html><p>" + kHead + kTail,
       {"0 <!DOCTYPE html> t0 k1 p- b0 e- 1:15", "1 <p> t89 k1 p- b1 e- 1:18"}, ""},
      {"of three html end tags the first two are commented out",
       kHead + kTail + "</html></html>",
       {"6 <!-- </html>--> t89 k3 p0 b- e6 1:45", "7 <!-- </html>--> t89 k3 p0 b- e7 1:52",
        "8 </html> t1 k2 p- b0 e8 1:59"},
       ""},
  });
}

TEST(TagMatching, StructureTagsAndPairs) {
  CheckRows({
      {"a second body begin tag and the first of two body end tags",
       kHead + "<body></body>" + kTail,
       {"5 <body> t89 k1 p4 b5 e- 1:37", "6 <!--</body> --> t89 k3 p4 b- e6 1:44",
        "7 </body> t3 k2 p0 b4 e7 1:51"},
       ""},
      {"of forty more body begin tags, too many to look up one by one, none stays",
       kHead + [] {
         std::string bodies;
         for (int n = 0; n < 40; ++n) bodies += "<body>";
         return bodies;
       }() + kTail,
       {"5 <body> t89 k1 p4 b5 e- 1:37", "44 <body> t89 k1 p4 b44 e- 1:271",
        "45 </body> t3 k2 p0 b4 e45 1:278"},
       ""},
      {"end tags pair with the nearest open begin tag",
       kHead + "<div><div>x</div></div>" + kTail,
       {"5 <div> t17 k1 p4 b5 e9 1:36", "6 <div> t17 k1 p5 b6 e8 1:41"}, ""},
      {"a td directly followed by a td is commented out; two p stay",
       kHead + "<table><tr><td><td>x</td></tr></table><p><p>y</p></p>" + kTail,
       {"7 <!-- <td> --> t89 k3 p6 b7 e- 1:46", "13 <p> t10 k1 p4 b13 e17 1:72",
        "14 <p> t10 k1 p13 b14 e16 1:75"},
       ""},
      {"an end tag without a begin tag is reported and removed",
       kHead + "</b>" + kTail,
       {"5 </body> t3 k2 p0 b4 e5 1:42"},
       "0 @5 1:35 there is no sutiable begin tag for this type of closing tag b\n"},
      {"a structure end tag without a begin tag stays unreported",
       "<html><head><base></head>x</body></html>",
       {},
       "4099 @4 1:27 current parent {html} is invalid for this tag x {#1}\n"
       "4099 @6 1:27 a valid parent tag body has been added to solve problem #1\n"},
      {"a cell directly in a table gets a row in front of it",
       kHead + "<table><td>x</td></table>" + kTail,
       {"7 <tr title=\"created by parser\"> t20 k1 p5 b7 e11 1:42",
        "8 <td> t18 k1 p7 b8 e10 1:42"},
       "4097 @6 1:42 there is no end tag for the start tag {tr title=\"created by parser\"} {#1}\n"
       "4097 @7 1:42 required end tag {/tr} has been placed to solve problem #1 \n"},
  });
}

TEST(TagMatching, ScriptsOutsideTheBoundsBecomeCommentsAfterTheHtmlEndTagsAreJudged) {
  // An html end tag inside a script counts as script text while the html end tags are
  // judged; a script outside the bounds becomes a comment only afterwards. In front of the
  // html begin tag the end tag then just becomes a comment itself; before a script behind
  // the last html end tag it is taken out as a repeated structure end tag.
  struct Case {
    const char* source;
    int32_t script;
    const char* text;
  };
  for (const Case& c : {Case{"<b></html><html><head></head></html>", 0, "</html>"},
                        Case{"<html></html><head></head></html><b>", 5, "<!--</html> -->"}}) {
    SCOPED_TRACE(c.source);
    auto parser = THTMLParser::CreateTokenized(c.source);
    THTMLParsedTag* script = parser->Tags.GetItem(c.script);
    THTMLParsedTag* inner = parser->Tags.GetItem(1);
    script->TagType = ttScript;
    inner->SetParent(script);
    parser->MatchTags();
    EXPECT_EQ(inner->GetTagText(), c.text);
    EXPECT_EQ(inner->TagType, ttComment);
    EXPECT_EQ(script->TagType, ttComment);
  }
}

TEST(TagMatching, CancelOfAnUnmatchedEndTagEndsTheParseSilently) {
  TraceHost host;
  host.cancel = [](int32_t) { return true; };
  EXPECT_THROW(THTMLParser(kHead + "</b>" + kTail, false, nullptr, &host), rtl::EAbort);
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0].rfind("0 @5 1:35 there is no sutiable", 0), 0u);
}

TEST(TagMatching, ClosedInnerTagsDoNotPairWithLaterEndTags) {
  // The font inside the closed div waits for no end tag any more: the later font end tag has
  // no begin tag and is removed (tree building then places one for the font).
  TraceHost host;
  const ParseResult got = Parse(kHead + "<div><font>a</div></font>" + kTail, host);
  EXPECT_NE(got.log.find("there is no sutiable begin tag for this type of closing tag font"),
            std::string::npos)
      << got.log;
}

TEST(TagMatching, DeeplyRepeatedCellsInTablesKeepEveryLinkInPlace) {
  // Each cell directly in a table gets a row moved in front of it and each repair moves tags
  // about: at any size every parent and partner index must still name the tag it links to.
  constexpr int kRepeats = 150;
  TraceHost host;
  std::string body;
  for (int i = 0; i < kRepeats; ++i) body += "<tr><td><table>";
  const ParseResult got = Parse(kHead + body + kTail, host);

  struct Line {
    std::string text;
    int parent = -1, begin = -1, end = -1;
  };
  std::vector<Line> lines;
  std::istringstream in(got.tags);
  for (std::string row; std::getline(in, row);) {
    Line l;
    const size_t open = row.find(' ') + 1;
    const size_t close = row.find("> t", open) + 1;
    l.text = row.substr(open, close - open);
    std::istringstream fields(row.substr(close));
    for (std::string f; fields >> f;) {
      int* slot = f[0] == 'p' ? &l.parent : f[0] == 'b' ? &l.begin : f[0] == 'e' ? &l.end : nullptr;
      if (slot && f.size() > 1 && f[1] != '-') *slot = std::stoi(f.substr(1));
    }
    lines.push_back(l);
  }
  auto name = [](const std::string& text) {
    const size_t from = text.find_first_not_of("</");
    return text.substr(from, text.find_first_of(" >", from) - from);
  };
  int cells = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    SCOPED_TRACE(std::to_string(k) + " " + l.text);
    if (l.text == "<td>") ++cells;
    if (l.parent >= 0) {
      EXPECT_LT(l.parent, int(k));
      EXPECT_EQ(lines[size_t(l.parent)].text.rfind("<", 0), 0u);
      EXPECT_NE(lines[size_t(l.parent)].text.rfind("</", 0), 0u);
    }
    if (l.begin >= 0) {
      EXPECT_EQ(name(lines[size_t(l.begin)].text), name(l.text));
      EXPECT_LE(l.begin, int(k));
    }
    if (l.end >= 0) {
      EXPECT_EQ(lines[size_t(l.end)].text, "</" + name(l.text) + ">");
      EXPECT_GE(l.end, int(k));
    }
  }
  EXPECT_EQ(cells, kRepeats);
}

}  // namespace
}  // namespace html::test
