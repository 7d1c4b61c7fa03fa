/*
 * Checks single parsed tags and their links: how text becomes type, name, attributes and flags,
 * how partners and parents are tied, and which parents a misplaced tag lacks. Tags made with a
 * null parser stand alone on the stack, while those made with a parser join the end of its Tags
 * and are freed with it unless deleted earlier. The later tests tokenize a source without building
 * a tree, set the parents by hand, then move or delete tags and check that every remaining tag
 * still reports its true position. The last one does this for a chain deep enough to rule out
 * recursion.
 */
#include "html/parse/ParsedTag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/parse/Parser.h"

namespace html {
namespace {

// Joins the attributes with a bar, so one literal checks their number, order and text, as in
// href=x|title="a b".
std::string Attrs(const THTMLParsedTag& t) {
  std::string s;
  for (int32_t i = 0; i < t.Attributes().Count(); ++i) {
    if (i) s += '|';
    s += t.Attributes().Strings(i);
  }
  return s;
}

TEST(ParsedTag, TagTextParser) {
  struct Row {
    const char* text;
    int type;
    // In these rows 1 is an opening tag, 2 a closing one or one that ends itself like <br />, 3 a
    // comment, and 0 plain text or text that gave no complete tag.
    int kind;
    const char* name;
    const char* attrs;
    // Tells whether the tag is its own partner. This is separate from the flags below: a comment
    // and plain text are both begin and end, yet have no partner link to themselves.
    bool beginIsSelf;
    bool endIsSelf;
    bool isBegin;
    bool isEnd;
  } rows[] = {
      {"<html>", 1, 1, "html", "", true, false, true, false},
      {"</html>", 1, 2, "html", "", false, true, false, true},
      {"<br />", 11, 2, "br", "", false, true, false, true},
      {"<br/>", 94, 1, "", "", true, false, true, false},
      {"<input type=\"HIDDEN\">", 13, 1, "input", "type=\"HIDDEN\"", true, false, true, false},
      {"<input type='hidden'>", 13, 1, "input", "type='hidden'", true, false, true, false},
      {"<input type=Hidden>", 13, 1, "input", "type=Hidden", true, false, true, false},
      {"<input type=text>", 12, 1, "input", "type=text", true, false, true, false},
      {"<a href=x title=\"a b\">", 23, 1, "a", "href=x|title=\"a b\"", true, false, true, false},
      {"<input disabled>", 12, 1, "input", "disabled", true, false, true, false},
      {"<input disabled >", 12, 1, "input", "", true, false, true, false},
      {"<p a b=c>", 10, 1, "p", "a=c", true, false, true, false},
      {"<tr title=\"created by parser\">", 20, 1, "tr", "title=\"created by parser\"", true,
       false, true, false},
      {"<!-- <b> -->", 89, 3, "!--", "", false, false, true, true},
      {"just text", 62, 0, "", "", false, false, true, true},
      {"   ", 94, 0, "", "", false, false, false, false},
      {"", 94, 0, "", "", false, false, false, false},
      {"<a b=>", 23, 0, "a", "", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Line and column are plain inputs here, so the same 4 and 5 must come back whatever the text
    // holds.
    THTMLParsedTag tag(nullptr, row.text, 4, 5);
    EXPECT_EQ(tag.TagType, row.type);
    EXPECT_EQ(tag.Kind, row.kind);
    EXPECT_EQ(tag.GetTagName(), row.name);
    EXPECT_EQ(Attrs(tag), row.attrs);
    EXPECT_EQ(tag.GetBeginTag() == &tag, row.beginIsSelf);
    EXPECT_EQ(tag.GetEndTag() == &tag, row.endIsSelf);
    EXPECT_EQ(tag.IsBegin, row.isBegin);
    EXPECT_EQ(tag.IsEnd, row.isEnd);
    EXPECT_EQ(tag.Line, 4);
    EXPECT_EQ(tag.Column, 5);
  }
}

TEST(ParsedTag, SetTextAddsAttributesAndSetsFlags) {
  THTMLParsedTag tag(nullptr, "<td id=1>", 0, 0);
  EXPECT_TRUE(tag.EndTagRequired);
  // New text does not start from a clean tag: attributes from the old text stay and the new ones
  // follow, while the type and the end tag flags are replaced.
  tag.SetText("<option value=2>");
  EXPECT_EQ(Attrs(tag), "id=1|value=2");
  EXPECT_EQ(tag.TagType, ttOption);
  EXPECT_TRUE(tag.EndTagOptional);
  EXPECT_FALSE(tag.EndTagRequired);
  tag.SetText("<img>");
  EXPECT_TRUE(tag.IsEmptyTag);
}

TEST(ParsedTag, PartnerLinks) {
  THTMLParsedTag b(nullptr, "<b>", 0, 0), e(nullptr, "</b>", 0, 0), other(nullptr, "</b>", 0, 0);
  // Sets both sides of the link at once.
  b.SetEndTag(&e);
  EXPECT_EQ(e.GetBeginTag(), &b);
  // Taking a new partner must also clear the old partner's link back, or e would still point at b.
  b.SetEndTag(&other);
  EXPECT_EQ(e.GetBeginTag(), nullptr);
  EXPECT_EQ(other.GetBeginTag(), &b);
  // Clearing with null works on one side only, so b keeps its link to other, as checked below.
  other.SetBeginTag(nullptr);
  EXPECT_EQ(other.GetBeginTag(), nullptr);
  EXPECT_EQ(b.GetEndTag(), &other);
  // Clearing a link leaves the partner's own link; drop it before other goes out of scope.
  b.SetEndTag(nullptr);
}

TEST(ParsedTag, ParentsChildrenAndEffectiveType) {
  // The tags below are created with new and never deleted here, because the parser owns them.
  auto parser = std::make_unique<THTMLParser>("", false, nullptr);
  auto* script = new THTMLParsedTag(parser.get(), "<script>", 0, 0);
  auto* text = new THTMLParsedTag(parser.get(), "x = 1", 0, 0);
  auto* nested = new THTMLParsedTag(parser.get(), "<script>", 0, 0);
  text->SetParent(script);
  // Setting the same parent again must not list the child twice; the count of 2 below is text and
  // nested.
  text->SetParent(script);
  nested->SetParent(script);
  EXPECT_EQ(script->Children().Count(), 2);
  // Text inside a script counts as a comment and not as a tag. This follows from the parent alone:
  // once unlinked, the same object is text again.
  EXPECT_EQ(text->EffectiveTagType(), ttComment);
  EXPECT_FALSE(text->IsTag());
  EXPECT_EQ(nested->EffectiveTagType(), ttScript);
  EXPECT_TRUE(nested->IsValidPosition());
  text->SetParent(nullptr);
  EXPECT_EQ(script->Children().Count(), 1);
  EXPECT_EQ(script->Children().GetItem(0), nested);
  EXPECT_EQ(text->EffectiveTagType(), ttText);
  EXPECT_TRUE(text->IsTag());

  auto* table = new THTMLParsedTag(parser.get(), "<table>", 0, 0);
  // Blanks and line breaks in front do not stop the text from being read as a tag.
  auto* td = new THTMLParsedTag(parser.get(), " \r\n<td>", 0, 0);
  td->SetParent(table);
  EXPECT_TRUE(td->IsTag());
  // This call also fills in the chain of missing parents that the next lines read: a cell straight
  // under a table lacks one row.
  EXPECT_FALSE(td->IsValidPosition());
  ASSERT_EQ(td->ChainLength, 1);
  EXPECT_EQ(td->ParentChain[0], ttTr);
  // A tag cannot be its own parent: the call leaves it with none, and it still leaves the table's
  // children.
  td->SetParent(td);
  EXPECT_EQ(td->GetParent(), nullptr);
  EXPECT_EQ(table->Children().Count(), 0);
}

TEST(ParsedTag, ChainExamples) {
  struct Row {
    const char* name;
    int parent;
    int child;
    int length;
    // The missing parents from the inside out: b under a table needs td, then tr around it, giving
    // table, tr, td, b. A length of -1 means that no chain exists.
    std::vector<int> chain;
  } rows[] = {
      {"td under table", ttTable, ttTd, 1, {ttTr}},
      {"body at the top", ttDocType, ttBody, 1, {ttHtml}},
      {"html under body", ttBody, ttHtml, -1, {}},
      {"li under body", ttBody, ttLi, 1, {ttUl}},
      {"td under body: the shorter chain wins", ttBody, ttTd, 2, {ttTr, ttTable}},
      {"b under table", ttTable, ttB, 2, {ttTd, ttTr}},
      {"b under html", ttHtml, ttB, 1, {ttBody}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An upper bound that the search can lower when it finds a chain, so it is set anew for each
    // row.
    int16_t best = 32;
    THTMLParentChain path;
    path.fill(ttUnknown);
    EXPECT_EQ(FindParentChain(best, THTMLTagType(row.parent), path, 0, THTMLTagType(row.child)),
              row.length);
    // Only the slots that belong to the chain are compared; the rest of the buffer is not looked
    // at here.
    for (size_t i = 0; i < row.chain.size(); ++i) EXPECT_EQ(path[i], row.chain[i]) << i;
  }
}

TEST(ParsedTag, RememberedChainsMatchTheSearchForEveryPair) {
  for (unsigned p = 0; p < HTMLTagCount; ++p) {
    for (unsigned c = 0; c < HTMLTagCount; ++c) {
      // A bound of 33 takes the uncached search and finds the same chains (they are never
      // longer than 3); the caller's buffer must end up the same, writes and leftovers alike.
      int16_t bestA = 32, bestB = 33;
      THTMLParentChain a, b;
      // Both buffers start with the same filler, so a slot written by only one of the two searches
      // shows up as a difference.
      a.fill(77);
      b.fill(77);
      const int ra = FindParentChain(bestA, THTMLTagType(p), a, 0, THTMLTagType(c));
      const int rb = FindParentChain(bestB, THTMLTagType(p), b, 0, THTMLTagType(c));
      ASSERT_EQ(ra, rb) << p << " " << c;
      ASSERT_EQ(a, b) << p << " " << c;
      // Without a chain the two bounds may keep their different starting values, so they are
      // compared only after a find.
      if (ra > 0) {
        ASSERT_EQ(bestA, bestB) << p << " " << c;
      }
      ASSERT_LE(ra, 3);
      // A chain must not name a type twice or contain a comment.
      THTMLTagSet seen;
      for (int i = 0; i < ra; ++i) {
        ASSERT_NE(a[size_t(i)], ttComment);
        ASSERT_FALSE(seen.Contains(a[size_t(i)]));
        seen.Include(a[size_t(i)]);
      }
      // Repeats the first search for the same pair, so an answer remembered by that call is
      // checked against the one it gave.
      int16_t again = 32;
      THTMLParentChain c2;
      c2.fill(77);
      ASSERT_EQ(FindParentChain(again, THTMLTagType(p), c2, 0, THTMLTagType(c)), ra);
      ASSERT_EQ(c2, a);
    }
  }
}

TEST(ParsedTag, IndexesAndMoves) {
  auto tokenized = THTMLParser::CreateTokenized("<div><a><b><i></i></b></a></div>");
  THTMLParser& parser = *tokenized;
  // Four opening and four closing tags, at positions 0 to 7.
  ASSERT_EQ(parser.Tags.Count(), 8);
  // Looks up by current position, so after a move the same number can give another tag.
  auto tag = [&](int i) { return parser.Tags.GetItem(i); };
  THTMLParsedTag* div = tag(0);
  // Puts a, b and i side by side under the div, whatever their nesting in the source.
  for (int i = 1; i < 4; ++i) tag(i)->SetParent(div);
  EXPECT_EQ(div->Children().Count(), 3);

  // i (index 3) moves in front of a: among the children it takes a's place.
  THTMLParsedTag* i3 = tag(3);
  i3->MoveTo(1);
  EXPECT_EQ(i3->GetIndex(), 1);
  EXPECT_EQ(div->Children().GetItem(0), i3);
  EXPECT_EQ(div->Children().IndexOf(i3), 0);
  // Moving it towards the end changes Tags but never its place among the children.
  i3->MoveTo(6);
  EXPECT_EQ(i3->GetIndex(), 6);
  EXPECT_EQ(div->Children().GetItem(0), i3);
  // The tags that were passed over have shifted as well, so every position is checked.
  for (int32_t k = 0; k < parser.Tags.Count(); ++k) EXPECT_EQ(tag(k)->GetIndex(), k);

  // A tag made by a phase joins the end of Tags and can be placed anywhere.
  auto* extra = new THTMLParsedTag(&parser, "<base>", 0, 0);
  EXPECT_EQ(extra->GetIndex(), 8);
  extra->MoveTo(0);
  for (int32_t k = 0; k < parser.Tags.Count(); ++k) EXPECT_EQ(tag(k)->GetIndex(), k);
  // A tag without a parser is in no list and so has no position.
  THTMLParsedTag loose(nullptr, "<p>", 0, 0);
  EXPECT_EQ(loose.GetIndex(), -1);
}

TEST(ParsedTag, IndexesStayRightAsTagsDriftFromTheirCachedPositions) {
  // Inserts and removals in front shift every tag behind them, by a few places or by more
  // than any nearby look-up covers; each tag must still report its place, asked in any order.
  std::string source;
  // Makes 1600 tags, two for each round.
  for (int i = 0; i < 800; ++i) source += "<i></i>";
  auto tokenized = THTMLParser::CreateTokenized(source);
  THTMLParser& parser = *tokenized;
  auto checkAll = [&](bool backwards) {
    const int32_t n = parser.Tags.Count();
    for (int32_t j = 0; j < n; ++j) {
      // The forward case jumps about: 7919 is prime and larger than the number of tags, so the
      // products modulo n reach each position exactly once. For 1600 tags the order starts 0,
      // 1519, 1438.
      const int32_t k = backwards ? n - 1 - j : (j * 7919) % n;
      ASSERT_EQ(parser.Tags.GetItem(k)->GetIndex(), k) << "at " << k;
    }
  };
  checkAll(false);
  for (int32_t extra : {1, 3, 700}) {
    SCOPED_TRACE(extra);
    // Each new tag joins the end and then moves to one of the first five places, pushing back
    // nearly the whole list. The three rounds add up, to a shift of 704 places.
    for (int32_t n = 0; n < extra; ++n) (new THTMLParsedTag(&parser, "<b>", 0, 0))->MoveTo(n % 5);
    checkAll(extra == 3);
  }
  // The list closes up after each deletion, so this removes the tags that stood at 10, 12 and 14,
  // not three neighbours.
  for (int32_t n = 0; n < 3; ++n) delete parser.Tags.GetItem(10 + n);
  checkAll(true);
  // Shifts the tags in between without changing their number.
  parser.Tags.GetItem(parser.Tags.Count() - 1)->MoveTo(2);
  checkAll(false);
}

TEST(ParsedTag, DestroyTakesTheSubtreeAndUnlinksPartners) {
  auto tokenized = THTMLParser::CreateTokenized("<div><b>x</b><i>y</i></div><p>");
  THTMLParser& parser = *tokenized;
  ASSERT_EQ(parser.Tags.Count(), 9);
  auto tag = [&](int i) { return parser.Tags.GetItem(i); };
  // Pointers are taken before the deletion, since the positions mean other tags afterwards.
  THTMLParsedTag *div = tag(0), *b = tag(1), *x = tag(2), *bEnd = tag(3), *divEnd = tag(7),
                 *p = tag(8);
  b->SetEndTag(bEnd);
  div->SetEndTag(divEnd);
  b->SetParent(div);
  x->SetParent(b);
  // The end tag of b is a child of the div and so dies with it, partner link and all.
  bEnd->SetParent(div);
  tag(4)->SetParent(div);
  // The div's own end tag hangs under p, so it outlives its partner and must lose its link to it.
  divEnd->SetParent(p);
  delete div;
  EXPECT_EQ(divEnd->GetBeginTag(), nullptr);
  EXPECT_EQ(p->Children().Count(), 1);
  // div, b, x, </b> and <i> went; "y", "</i>", "</div>" and "<p>" stay, with fresh positions.
  ASSERT_EQ(parser.Tags.Count(), 4);
  EXPECT_EQ(tag(0)->GetTagText(), "y");
  for (int32_t k = 0; k < parser.Tags.Count(); ++k) EXPECT_EQ(tag(k)->GetIndex(), k);
}

TEST(ParsedTag, DeepTreesAreDestroyedWithoutRecursion) {
  std::string source;
  for (int i = 0; i < 100000; ++i) source += "<div>";
  // Tokenizing sets no parents, so the loop below builds the nesting itself.
  auto parser = THTMLParser::CreateTokenized(source);
  ASSERT_EQ(parser->Tags.Count(), 100000);
  // Hangs each tag under the one before, which gives a single chain 100000 levels deep.
  for (int32_t i = 1; i < parser->Tags.Count(); ++i)
    parser->Tags.GetItem(i)->SetParent(parser->Tags.GetItem(i - 1));
  THTMLParsedTag* second = parser->Tags.GetItem(1);
  // Frees 99999 tags in one call and must also unlink the second tag from the first, which stays.
  delete second;
  EXPECT_EQ(parser->Tags.Count(), 1);
  EXPECT_EQ(parser->Tags.GetItem(0)->Children().Count(), 0);
  // The rest goes with the parser, which frees its tags without unlinking them.
  for (int i = 0; i < 1000; ++i) (void)new THTMLParsedTag(parser.get(), "<b>", 0, 0);
  parser.reset();
}

}  // namespace
}  // namespace html
