#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "html/parse/Parser.h"

namespace html {
namespace {

// One token as the table states it: kind, name, type, text, leading text, line, column and
// the attribute lines joined by "|".
struct Tok {
  int kind;
  std::string name;
  int type;
  std::string text;
  std::string lead;
  int line;
  int column;
  std::string attrs;
};

std::string Attrs(const THTMLParsedTag& t) {
  std::string s;
  for (int32_t i = 0; i < t.Attributes().Count(); ++i) {
    if (i) s += '|';
    s += t.Attributes().Strings(i);
  }
  return s;
}

std::string Show(const Tok& t) {
  std::ostringstream o;
  o << "{" << t.kind << ", \"" << t.name << "\", " << t.type << ", \"" << t.text << "\", \""
    << t.lead << "\", " << t.line << ", " << t.column << ", \"" << t.attrs << "\"}";
  return o.str();
}

std::vector<Tok> Tokens(const std::string& source) {
  auto tokenized = THTMLParser::CreateTokenized(source);
  THTMLParser& parser = *tokenized;
  std::vector<Tok> out;
  for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
    const THTMLParsedTag& t = *parser.Tags.GetItem(i);
    out.push_back({t.Kind, std::string(t.GetTagName()), t.TagType, std::string(t.GetTagText()), std::string(t.GetLeadingText()), t.Line, t.Column,
                   Attrs(t)});
  }
  return out;
}

struct Case {
  const char* name;
  std::string source;
  std::vector<Tok> tokens;
};

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Tok> got = Tokens(c.source);
    std::string want, have;
    for (const Tok& t : c.tokens) want += Show(t) + "\n";
    for (const Tok& t : got) have += Show(t) + "\n";
    EXPECT_EQ(have, want);
  }
}

TEST(Tokenizer, TextRunsLinesAndLeadingText) {
  CheckCases({
      {"empty source", "", {}},
      {"tag, text, end tag",
       "<p>Hello</p>",
       {{1, "p", 10, "<p>", "", 1, 3, ""},
        {1, "", 62, "Hello", "", 1, 9, ""},
        {2, "p", 10, "</p>", "", 1, 12, ""}}},
      {"line break between words",
       "a\r\nb<br>",
       {{1, "", 62, "a", "", 2, 1, ""},
        {1, "", 62, "b", "\r\n", 2, 4, ""},
        {1, "br", 11, "<br>", "", 2, 7, ""}}},
      {"blanks before a line break shift the split",
       "  \r\nHi<b>",
       {{1, "", 62, "\r\nHi", "  ", 2, 5, ""}, {1, "b", 8, "<b>", "", 2, 7, ""}}},
      {"non-counting text is leading text",
       "<a> - <b>'=/!>\t",
       {{1, "a", 23, "<a>", "", 1, 3, ""}, {1, "b", 8, "<b>", " - ", 1, 9, ""}}},
      {"lone LF and lone CR become line breaks",
       "<a>\nx\r<b>",
       {{1, "a", 23, "<a>", "", 1, 3, ""},
        {1, "", 62, "x", "\r\n", 3, 1, ""},
        {1, "b", 8, "<b>", "\r\n", 3, 5, ""}}},
      {"a < in text starts a tag",
       "1 < 2 and 3 > 2<br>",
       {{1, "", 62, "1 ", "", 1, 3, ""},
        {1, "2", 94, "< 2 and 3 >", "", 1, 13, "and|3"},
        {1, "", 62, " 2", "", 1, 16, ""},
        {1, "br", 11, "<br>", "", 1, 19, ""}}},
      {"NUL ends the source", std::string("<a>\0<b>", 7), {{1, "a", 23, "<a>", "", 1, 3, ""}}},
  });
}

TEST(Tokenizer, TagsAndAttributes) {
  CheckCases({
      {"closed by />",
       "<br/><br />",
       {{3, "br", 11, "<br/>", "", 1, 5, ""}, {3, "br", 11, "<br />", "", 1, 11, ""}}},
      {"unquoted value ending in /",
       "<img src=a/>",
       {{1, "img", 22, "<img src=a/>", "", 1, 12, "src=a/"}}},
      {"quoted values keep quotes, blanks, > and line breaks",
       "<a title=\"x > y\" alt='1\r\n2'>",
       {{1, "a", 23, "<a title=\"x > y\" alt='1\r\n2'>", "", 2, 5,
         "title=\"x > y\"|alt='1\r\n2'"}}},
      {"unquoted value: TAB does not end it, a quote becomes a blank",
       "<a b=x\ty c=d\"e>",
       {{1, "a", 23, "<a b=x\ty c=d e>", "", 1, 15, "b=x\ty|c=d e"}}},
      {"bare attributes",
       "<input disabled><input disabled ><a a = b>",
       {{1, "input", 12, "<input disabled>", "", 1, 16, "disabled"},
        {1, "input", 12, "<input disabled >", "", 1, 33, "disabled"},
        {1, "a", 23, "<a a = b>", "", 1, 42, "a|b"}}},
      {"name before a line break waits for =",
       "<option selected\r\nvalue=\"1\">",
       {{1, "option", 27, "<option selected\r\nvalue=\"1\">", "", 2, 12, "selected=\"1\""}}},
      {"bare name before a line break and > is lost",
       "<input disabled\r\n>",
       {{1, "input", 12, "<input disabled\r\n>", "", 2, 3, ""}}},
      {"quote right after a name drops the attribute",
       "<a b\"c\" d=e>",
       {{1, "a", 23, "<a b\"c  d=e>", "", 1, 12, "d=e"}}},
      {"blank between < and the name",
       "< p>",
       {{1, "p", 10, "< p>", "", 1, 4, ""}}},
      {"= then > swallows the text after it",
       "<a b=>text</a> x",
       {{1, "a", 23, "<a b=>text</a>", "", 1, 14, "b=text</a"},
        {1, "", 62, " x", "", 2, 1, ""}}},
      {"value starting with = or /",
       "<a b==c d=/e>",
       {{1, "a", 23, "<a b==c d=/e>", "", 1, 13, "b==c|d=/e"}}},
      {"TAB and CR after a name, and a name-ending TAB",
       "<td\tid=1\r\n>",
       {{1, "td", 18, "<td\tid=1\r\n>", "", 2, 3, "id=1"}}},
      {"doctype forms",
       "<!DOCTYPE html><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
       {{1, "!DOCTYPE", 0, "<!DOCTYPE html>", "", 1, 15, "html"},
        {3, "!DOCTYPE", 0, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "", 1, 65,
         "html|PUBLIC"}}},
      {"hidden inputs",
       "<input type=hidden><INPUT Type=\"HIDDEN\"><input type='Hidden'><input type=text>",
       {{1, "input", 13, "<input type=hidden>", "", 1, 19, "type=hidden"},
        {1, "INPUT", 13, "<INPUT Type=\"HIDDEN\">", "", 1, 40, "Type=\"HIDDEN\""},
        {1, "input", 13, "<input type='Hidden'>", "", 1, 61, "type='Hidden'"},
        {1, "input", 12, "<input type=text>", "", 1, 78, "type=text"}}},
      {"unfinished constructs at the end give no token",
       "<p>abc<b class='x",
       {{1, "p", 10, "<p>", "", 1, 3, ""}, {1, "", 62, "abc", "", 1, 7, ""}}},
  });
}

TEST(Tokenizer, CommentsAndRawContent) {
  CheckCases({
      {"empty comment and -- inside a comment",
       "<!----><!-- a -- b --><!-- c -- >",
       {{3, "!--", 89, "<!---->", "", 1, 7, ""},
        {3, "!--", 89, "<!-- a -- b -->", "", 1, 22, ""},
        {3, "!--", 89, "<!-- c -- >", "", 1, 33, ""}}},
      {"unfinished comment", "<!-- x -", {}},
      {"script body up to its end tag",
       "<script>\r\nvar a = '<b>';\r\n</script>",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {1, "", 89, "\r\nvar a = '<b>';\r\n", "", 3, 3, ""},
        {2, "script", 15, "</script>", "", 3, 11, ""}}},
      {"script starting with a comment",
       "<script><!-- x --></script>",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {3, "!--", 89, "<!-- x -->", "", 1, 18, ""},
        {2, "script", 15, "</script>", "", 1, 27, ""}}},
      {"script closed by /> still has raw content",
       "<script/>x</script>",
       {{3, "script", 15, "<script/>", "", 1, 9, ""},
        {1, "", 89, "x", "", 1, 11, ""},
        {2, "script", 15, "</script>", "", 1, 19, ""}}},
      {"end tag in capitals, and a longer name",
       "<script>a</SCRIPT><style>b</styles>c",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {1, "", 89, "a", "", 1, 10, ""},
        {2, "SCRIPT", 15, "</SCRIPT>", "", 1, 18, ""},
        {1, "style", 26, "<style>", "", 1, 25, ""},
        {1, "", 89, "b", "", 1, 27, ""},
        {2, "styles", 94, "</styles>", "", 1, 35, ""},
        {1, "", 62, "c", "", 2, 1, ""}}},
      {"stray style end tag after a script starts raw content",
       "<script>a</script></style>b</script></style>",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {1, "", 89, "a", "", 1, 10, ""},
        {2, "script", 15, "</script>", "", 1, 18, ""},
        {2, "style", 26, "</style>", "", 1, 26, ""},
        {1, "", 89, "b</script>", "", 1, 37, ""},
        {2, "style", 26, "</style>", "", 1, 44, ""}}},
      {"a single - after a script tag is leading text of the content",
       "<script>-x</script>",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {1, "", 89, "x", "-", 1, 11, ""},
        {2, "script", 15, "</script>", "", 1, 19, ""}}},
      {"</ that is not the end tag stays in the content",
       "<script>a</b>c</script>",
       {{1, "script", 15, "<script>", "", 1, 8, ""},
        {1, "", 89, "a</b>c", "", 1, 15, ""},
        {2, "script", 15, "</script>", "", 1, 23, ""}}},
      {"unfinished raw content", "<script>abc</scr", {{1, "script", 15, "<script>", "", 1, 8, ""}}},
  });
}

TEST(Tokenizer, WideInputs) {
  {
    SCOPED_TRACE("1 MB inline script");
    std::string body;
    while (body.size() < (1u << 20)) body += "var s = '<b>' + x; // <-- </b>\n";
    const std::vector<Tok> t = Tokens("<script>" + body + "</script><p>");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].type, 89);
    std::string expected;
    for (char c : body) {
      if (c == '\n') expected += "\r\n";
      else expected += c;
    }
    EXPECT_EQ(t[1].text, expected);
    EXPECT_EQ(t[2].text, "</script>");
    EXPECT_EQ(t[3].name, "p");
  }
  {
    SCOPED_TRACE("200 KB data URL");
    const std::string data = "data:image/png;base64," + std::string(200 * 1024, 'A');
    const std::vector<Tok> t = Tokens("<img src=\"" + data + "\" alt=x>");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].attrs, "src=\"" + data + "\"|alt=x");
    EXPECT_EQ(t[0].column, int(data.size() + 18));
  }
  {
    SCOPED_TRACE("minified page on one line");
    std::string page;
    for (int i = 0; i < 20000; ++i) page += "<b>x</b>";
    auto tokenized = THTMLParser::CreateTokenized(page);
    THTMLParser& parser = *tokenized;
    ASSERT_EQ(parser.Tags.Count(), 60000);
    const THTMLParsedTag& last = *parser.Tags.Last();
    EXPECT_EQ(last.GetTagText(), "</b>");
    EXPECT_EQ(last.Line, 1);
    EXPECT_EQ(last.Column, int(page.size()));
  }
  {
    SCOPED_TRACE("300 blanks between two tags");
    const std::string blanks(300, ' ');
    const std::vector<Tok> t = Tokens("<a>" + blanks + "<b>");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].lead, blanks);
    EXPECT_EQ(t[1].text, "<b>");
    EXPECT_EQ(t[1].column, 306);
  }
}

class StandInHost : public THTMLParserHost {
public:
  void ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode,
                          int32_t line, int32_t column, bool&) override {
    reports.push_back(errorMsg);
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(errCode, 0);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
  }
  bool GetAddParsingErrorComments() const override { return true; }
  void DoProgress(const std::string&, int64_t, int64_t) override {}
  std::vector<std::string> reports;
};

TEST(Tokenizer, ParserSetUpAndPhaseReport) {
  StandInHost host;
  auto tokenized = THTMLParser::CreateTokenized("<p>a\r\nb", true, &host);
  THTMLParser& parser = *tokenized;
  EXPECT_EQ(parser.Lines().Count(), 2);
  EXPECT_EQ(parser.TagTexts.Count(), 3);
  EXPECT_EQ(parser.TagTexts.Strings(0), "<p>");
  EXPECT_TRUE(parser.DumpSource);
  EXPECT_EQ(parser.Root, nullptr);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].rfind("inital SGML Parsing : ", 0), 0u) << host.reports[0];
  EXPECT_NE(host.reports[0].find(" msec(s)"), std::string::npos);
  for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
    THTMLParsedTag* t = parser.Tags.GetItem(i);
    EXPECT_EQ(t->GetParser(), &parser);
    EXPECT_EQ(t->GetIndex(), i);
  }
}

// A token's attributes are read in place until they are changed or asked for as a list; every
// way of reading them gives the lines the list holds, and changes keep their order.
TEST(Tokenizer, AttributesReadInPlaceAgreeWithTheList) {
  auto tokenized = THTMLParser::CreateTokenized(
      "<input Type='Hidden' disabled value=a=b\tid = x><a a b=c>\r\n<br>");
  THTMLParser& parser = *tokenized;
  ASSERT_EQ(parser.Tags.Count(), 3);
  THTMLParsedTag& input = *parser.Tags.GetItem(0);
  EXPECT_EQ(input.TagType, ttHiddenInput);
  EXPECT_EQ(input.AttributeCount(), 4);
  EXPECT_EQ(input.AttributeValue("TYPE"), "'Hidden'");
  EXPECT_EQ(input.AttributeValue("value"), "a=b\tid");
  EXPECT_EQ(input.AttributeValue("disabled"), "");
  EXPECT_EQ(input.AttributeValue("src"), "");
  rtl::TStringList copy;
  copy.Add("stale");
  input.CopyAttributesTo(copy);
  EXPECT_EQ(copy.GetText(), "Type='Hidden'\r\ndisabled\r\nvalue=a=b\tid\r\nx\r\n");
  EXPECT_TRUE(copy.Equals(input.Attributes()));
  EXPECT_EQ(input.AttributeValue("type"), "'Hidden'");

  THTMLParsedTag& a = *parser.Tags.GetItem(1);
  a.AddAttribute("title=\"t\"");
  a.SetText("<a c=d>");
  EXPECT_EQ(a.GetTagName(), "a");
  EXPECT_EQ(a.Attributes().GetText(), "a\r\nb=c\r\ntitle=\"t\"\r\nc=d\r\n");
  THTMLParsedTag& br = *parser.Tags.GetItem(2);
  EXPECT_EQ(br.AttributeCount(), 0);
  br.CopyAttributesTo(copy);
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(br.GetLeadingText(), "\r\n");
  br.AssignTagText("<hr>");
  EXPECT_EQ(br.GetLeadingText(), "\r\n");
  EXPECT_EQ(br.GetTagName(), "br");
  br.SetText("</p>");
  EXPECT_EQ(br.GetLeadingText(), "\r\n");
  EXPECT_EQ(br.GetTagName(), "p");
}

// The lines are the source's, with the quotes that the tokens read as blanks.
TEST(Tokenizer, LinesKeepTheSource) {
  static constexpr char kSource[] = "<a href=x\"y>t\nu\r\n\rv\0w";
  auto tokenized = THTMLParser::CreateTokenized(std::string_view(kSource, sizeof(kSource) - 1));
  THTMLParser& parser = *tokenized;
  EXPECT_EQ(parser.Tags.GetItem(0)->GetTagText(), "<a href=x y>");
  EXPECT_EQ(parser.Lines().GetText(), "<a href=x\"y>t\r\nu\r\n\r\nv\r\n");
  EXPECT_EQ(parser.Lines().Count(), 4);
}

// The tokenizer's text ends every line of the source with CR LF, whichever break ended it,
// the last line too, and stops at a NUL.
TEST(Tokenizer, SourceTextEndsEveryLineWithCRLF) {
  struct Case {
    std::string source;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"a\n\n", "a\r\n\r\n"},
      {std::string("a\nb\0c\nd", 7), "a\r\nb\r\n"},
      {std::string("\0a", 2), ""},
  };
  for (const Case& c : cases) {
    auto tokenized = THTMLParser::CreateTokenized(c.source);
    EXPECT_EQ(tokenized->SourceText(), c.text) << testing::PrintToString(c.source);
  }
}

// The tag-text list is made when first read: the token texts (a quote read as a blank
// included) in creation order, with the texts the phases put in where they put them.
TEST(Tokenizer, TagTextsOfAParseAreMadeOnFirstRead) {
  THTMLParser parser("<head><title>t</title></head><div><a href=x\"y>t</div></td><p>q", false,
                     nullptr);
  ASSERT_EQ(parser.TagTexts.Count(), 14);
  const std::vector<std::string> expected = {
      "<head>", "<title>", "<base>", "t", "</title>", "</head>", "<div>", "<a href=x y>",
      "<body title=\"a valid parent tag body has been added to solve problem #1\">", "t",
      "</div>", "</td>", "<p>", "q"};
  for (int32_t i = 0; i < parser.TagTexts.Count(); ++i)
    EXPECT_EQ(parser.TagTexts.Strings(i), expected[size_t(i)]) << i;
  parser.TagTexts.Insert(1, "<x>");
  parser.TagTexts.Add("<y>");
  EXPECT_EQ(parser.TagTexts.Count(), 16);
  EXPECT_EQ(parser.TagTexts.Strings(1), "<x>");
  EXPECT_EQ(parser.TagTexts.Strings(2), "<title>");
  EXPECT_EQ(parser.TagTexts.Strings(15), "<y>");
  EXPECT_THROW((void)parser.TagTexts.Strings(16), rtl::EListError);
}

TEST(Tokenizer, CorpusPagesTokenize) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TESSEL_CORPUS_DIR) / "pages";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    auto tokenized = THTMLParser::CreateTokenized(source);
    THTMLParser& parser = *tokenized;
    ASSERT_GT(parser.Tags.Count(), 0);
    int32_t line = 1;
    size_t chars = 0;
    for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
      const THTMLParsedTag& t = *parser.Tags.GetItem(i);
      ASSERT_GE(t.Line, line) << i;
      line = t.Line;
      ASSERT_FALSE(t.GetTagText().empty()) << i;
      chars += t.GetLeadingText().size() + t.GetTagText().size();
    }
    // Tokens and their leading texts never overlap, so they never add up to more than the text.
    EXPECT_LE(chars, parser.Lines().GetText().size());
    ++pages;
  }
  EXPECT_GT(pages, 0);
}

}  // namespace
}  // namespace html

namespace html {
namespace {

TEST(Tokenizer, PhaseTimesAcrossMidnightAreNeverNegative) {
  struct Row {
    const char* name;
    double start, end;
    int64_t ms;
  } rows[] = {
      {"same day", 0.5, 0.5 + 250.0 / 86400000.0, 250},
      {"no time passed", 0.25, 0.25, 0},
      {"across midnight", 1.0 - 100.0 / 86400000.0, 50.0 / 86400000.0, 150},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::ElapsedMilliseconds(row.start, row.end), row.ms);
  }
}

}  // namespace
}  // namespace html
