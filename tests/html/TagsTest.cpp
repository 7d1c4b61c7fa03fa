#include "html/parse/Tags.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"

namespace html {
namespace {

TEST(Tags, EveryNameFindsItsOwnNumberInEitherCase) {
  for (size_t t = 0; t < HTMLTagCount; ++t) {
    const std::string name(HTMLTagNames[t]);
    SCOPED_TRACE(name);
    const THTMLTagType expected = t == ttHiddenInput ? THTMLTagType(ttInput) : THTMLTagType(t);
    EXPECT_EQ(TagIndexOf(name), expected);
    EXPECT_EQ(TagIndexOf(rtl::UpperCase(name)), expected);
  }
}

TEST(Tags, LookupTable) {
  struct Row {
    const char* name;
    THTMLTagType tag;
  } rows[] = {
      {"INPUT", 12},    {"input", 12},     {"H1", 29},        {"!DOCTYPE", 0},
      {"!--", 89},      {"plaintext", 62}, {"", 94},          {"inputs", 94},
      {"htmlx", 94},    {"colgroupx", 94}, {"nosuchtag", 94}, {"Col", 80},
      {"colgroup", 79}, {"xmp", 53},       {"#CrLf", 93},     {"zzz", 94},
      {"!", 94},        {"\x01", 94},      {"\xff", 94},      {"h", 94},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TagIndexOf(row.name), row.tag);
  }
}

// TagIndexOf answers through its own table; it must agree with the search of the sorted
// index over the whole index for every name, whatever its case or length.
TEST(Tags, LookupAgreesWithTheSortedIndexSearch) {
  auto literal = [](std::string_view name) {
    THTMLTagType tag = ttUnknown;
    return SearchTagIndex(name, 0, int(HTMLTagCount) - 1, tag) ? tag : THTMLTagType(ttUnknown);
  };
  std::vector<std::string> names;
  for (const std::string_view n : HTMLTagNames) {
    if (n.empty()) continue;
    const std::string name(n);
    std::string mixed = name;
    for (size_t k = 0; k < mixed.size(); k += 2) mixed[k] = rtl::AsciiUpper(mixed[k]);
    names.insert(names.end(), {name, rtl::UpperCase(name), mixed, name + "a",
                               name + std::string(1, '\0'), "a" + name,
                               name.substr(0, name.size() - 1), name.substr(1)});
  }
  std::mt19937 random(12345);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123!-#\xff";
  for (int i = 0; i < 20000; ++i) {
    std::string name(random() % 12, ' ');
    for (char& c : name) c = letters[random() % letters.size()];
    names.push_back(name);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string name(random() % 20, ' ');
    for (char& c : name) c = char(random() % 256);
    names.push_back(name);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TagIndexOf(name), literal(name));
  }
}

TEST(Tags, SortedIndexOrder) {
  const THTMLTagIndex& idx = BuildTagIndex();
  EXPECT_EQ(&idx, &BuildTagIndex());
  const char* first[] = {"", "!--", "!doctype", "#cr", "#crlf", "#lf", "#tab"};
  for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(idx.SortedTagNames[i], first[i]);
  EXPECT_EQ(idx.SortedTagNames[94], "xmp");
  EXPECT_EQ(idx.SortedTagNames[50], "input");
  EXPECT_EQ(idx.SortedTagTypes[50], 12);
  EXPECT_EQ(idx.SortedTagTypes[51], 13);
  for (size_t i = 1; i < HTMLTagCount; ++i)
    EXPECT_LE(rtl::CompareText(idx.SortedTagNames[i - 1], idx.SortedTagNames[i]), 0) << i;
  THTMLTagType tag = 0;
  EXPECT_FALSE(SearchTagIndex("html", 0, 10, tag));
}

TEST(Tags, SetSizesAndMembership) {
  EXPECT_EQ(EndTagRequiredTags.Count(), 63);
  EXPECT_EQ(StructureTags.Count(), 5);
  EXPECT_EQ(LineBreakTags.Count(), 4);
  EXPECT_TRUE(EmptyTags.Contains(ttInput) && EmptyTags.Contains(ttHiddenInput));
  for (THTMLTagType t : {ttLeft, ttText, ttComment, ttLF, ttCR, ttTab, ttCRLF, ttUnknown}) {
    EXPECT_FALSE(EndTagRequiredTags.Contains(t) || EndTagOptionalTags.Contains(t) ||
                 EmptyTags.Contains(t))
        << int(t);
  }
  THTMLTagSet all;
  for (unsigned t = 0; t < 96; ++t) all.Include(t);
  EXPECT_EQ(all.Count(), 96);
  for (unsigned t : {96u, 97u, 200u, 255u, 100000u}) {
    EXPECT_FALSE(all.Contains(t));
    all.Include(t);
    EXPECT_FALSE(all.Contains(t));
  }
}

TEST(Tags, RuleTableRows) {
  // The recurring parent list is 43 types; the recurring child list 61.
  EXPECT_EQ(AllowedParents[ttFont].Count(), 43);
  EXPECT_EQ(AllowedChildren[ttFont].Count(), 61);
  EXPECT_TRUE(AllowedParents[ttFont].Contains(ttLi) && AllowedParents[ttFont].Contains(ttObject));
  EXPECT_EQ(AllowedParents[ttUnknown].Count(), 41);
  EXPECT_FALSE(AllowedParents[ttUnknown].Contains(ttLi));
  EXPECT_EQ(AllowedParents[ttForm].Count(), 44);
  EXPECT_EQ(AllowedParents[ttScript].Count(), 53);
  EXPECT_TRUE(AllowedParents[ttA].Contains(ttDd));
  for (THTMLTagType t : {ttDocType, ttHiddenInput, ttComment, ttLF, ttCRLF})
    EXPECT_TRUE(AllowedParents[t].Empty()) << int(t);

  EXPECT_EQ(AllowedChildren[ttBody].Count(), 61);
  EXPECT_TRUE(AllowedChildren[ttBody].Contains(ttFrameset));
  EXPECT_FALSE(AllowedChildren[ttBody].Contains(ttComment));
  EXPECT_EQ(AllowedChildren[ttObject].Count(), 62);
  EXPECT_EQ(AllowedChildren[ttEmbed].Count(), 61);
  EXPECT_FALSE(AllowedChildren[ttApplet].Contains(ttObject));
  EXPECT_EQ(AllowedChildren[ttUnknown].Count(), 59);
  for (THTMLTagType t : {ttMeta, ttStyle, ttLabel, ttLi, ttText, ttCaption, ttComment, ttTab})
    EXPECT_TRUE(AllowedChildren[t].Empty()) << int(t);

  EXPECT_EQ(PreferredParents[ttScript].Count(), 47);
  EXPECT_FALSE(PreferredParents[ttScript].Contains(ttLi));
  EXPECT_EQ(PreferredParents[ttHiddenInput], (THTMLTagSet{ttBody, ttForm, ttTd, ttLi}));
  EXPECT_EQ(PreferredParents[ttUnknown], (THTMLTagSet{ttBody, ttTd, ttLi}));
  EXPECT_TRUE(PreferredParents[ttComment].Empty());
}

TEST(Tags, DecodeEntities) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"named", "a&amp;b&lt;c&gt;d&quot;e", "a&b<c>d\"e"},
      {"numeric", "x&#65;y", "xAy"},
      {"nbsp both ways", "&#160;&nbsp;", "\xa0\xa0"},
      {"case-sensitive names", "&Agrave;&agrave;&AGRAVE;", "\xc0\xe0 "},
      {"brkbar not brvbar", "&brkbar;&brvbar;", "\xa6 "},
      {"single digit", "&#9;", " "},
      {"leading zero", "&#065;", " "},
      {"hexadecimal", "&#x41;", " "},
      {"above 255", "&#256;", " "},
      {"unknown name", "&bogus;", " "},
      {"two-digit tab", "&#09;", "\t"},
      {"code zero", "&#00;", " "},
      {"single pass", "&amp;lt;", "&lt;"},
      {"reference across blanks", "&T rocks;", " "},
      {"ten characters after the &", "&123456789;", " "},
      {"eleven characters after the &", "&1234567890;", "&1234567890;"},
      {"no semicolon", "a & b", "a & b"},
      {"ampersand at the end", "x&", "x&"},
      {"placeholder is no entity", "&---;", " "},
      {"NUL ends the text", std::string("a&amp;\0&amp;", 11), "a&"},
      {"NUL inside a candidate", std::string("&am\0p;", 6), "&am"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeHTMLEntities(row.in), row.out);
  }
  EXPECT_EQ(DecodeHTMLEntity("---"), ' ');
  EXPECT_EQ(NumericEntities[7], "&#07;");
  EXPECT_EQ(NumericEntities[255], "&#255;");
  EXPECT_EQ(NamedEntities[255], "&yuml;");
}

// A name typed twice, or a reference too long to be recognised, would leave a code that no
// reference reaches.
TEST(Tags, EveryEntityDecodesToItsOwnCode) {
  for (int i = 1; i < 256; ++i) {
    const std::string expected(1, char(i));
    EXPECT_EQ(DecodeHTMLEntities(NumericEntities[size_t(i)]), expected) << i;
    if (i == '"' || i == '&' || i == '<' || i == '>' || i >= 160)
      EXPECT_EQ(DecodeHTMLEntities(NamedEntities[size_t(i)]), expected) << i;
    else
      EXPECT_EQ(NamedEntities[size_t(i)], "---") << i;
  }
}

TEST(Tags, TagLine) {
  EXPECT_FALSE(IsHTMLTagLine("<"));
  EXPECT_TRUE(IsHTMLTagLine("<a"));
  EXPECT_FALSE(IsHTMLTagLine(" <a>"));
  EXPECT_FALSE(IsHTMLTagLine(""));
}

}  // namespace
}  // namespace html
