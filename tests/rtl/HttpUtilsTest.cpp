/*
 * Checks URL encoding and decoding and the splitting of header lines into fields, mostly through
 * tables of input and expected output. Encoding and decoding are tested apart and then against
 * each other, and the field tests go through a helper that turns the resulting list into one
 * string.
 */
#include "platform/rtl/HttpUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

// A blank becomes + and other bytes outside the kept set become % with two uppercase digits, so a
// literal + has to be written as %2B.
TEST(HttpUtilsTest, EncodeKeepsOnlyTheUnreservedBytes) {
  struct Row {
    // Views with an explicit length carry a NUL byte, at which a plain literal would end.
    std::string_view in, out;
  } rows[] = {
      {"", ""},
      {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
      {"a b", "a+b"},
      {"a+b=c;d%", "a%2Bb%3Dc%3Bd%25"},
      {"~/?#&,:\"", "%7E%2F%3F%23%26%2C%3A%22"},
      {std::string_view("\0\x7f\x80\xff", 4), "%00%7F%80%FF"},
      {"\r\n\t", "%0D%0A%09"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.in));
    EXPECT_EQ(HTTPEncode(row.in), row.out);
  }
}

// Hexadecimal digits count in either case. A doubled %% gives one % and is used up as a pair, so
// %%41 gives %41 and not %A.
TEST(HttpUtilsTest, DecodeTable) {
  struct Row {
    std::string_view in, out;
  } rows[] = {
      {"", ""},          {"a+b", "a b"},         {"%41%62", "Ab"},   {"%%", "%"},
      {"100%%+", "100% "}, {"%2b%2B", "++"},     {"%00", std::string_view("\0", 1)},
      {"%ff%FE", "\xff\xfe"}, {"plain", "plain"}, {"%%41", "%41"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.in));
    EXPECT_EQ(HTTPDecode(row.in), row.out);
  }
}

// Two bytes also cover neighbours that could be misread together, such as % followed by a digit.
TEST(HttpUtilsTest, EveryTwoByteTextRoundTrips) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char pair[2] = {char(a), char(b)};
      std::string_view text(pair, 2);
      ASSERT_EQ(HTTPDecode(HTTPEncode(text)), text) << a << " " << b;
    }
  }
}

// Positions count from 1 and point at the % sign. In ok%41%-1 the valid escape fills 3 to 5, so
// the bad one is at 6.
TEST(HttpUtilsTest, BadEscapeRaisesConversionError) {
  struct Row {
    std::string_view in, message;
  } rows[] = {
      {"%", "Invalid URL encoded character (%) at position 1"},
      {"ab%4", "Invalid URL encoded character (%4) at position 3"},
      {"x%G1y", "Invalid URL encoded character (%G1) at position 2"},
      {"%1 ", "Invalid URL encoded character (%1 ) at position 1"},
      {"ok%41%-1", "Invalid URL encoded character (%-1) at position 6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.in));
    try {
      (void)HTTPDecode(row.in);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, row.message);
    }
  }
}

// The brackets make kept blanks and field limits visible, and the returned count is checked
// against the list on each call.
std::string Fields(std::string_view content, bool decode = true, bool strip = false,
                   std::string_view separators = ";", std::string_view white = " ") {
  TStringList list;
  int32_t added = ExtractHeaderFields(separators, white, content, list, decode, strip);
  EXPECT_EQ(added, list.Count());
  std::string joined;
  for (int32_t i = 0; i < list.Count(); ++i) joined += "[" + list.Strings(i) + "]";
  return joined;
}

TEST(HttpUtilsTest, HeaderFieldsSeparatorsBlanksAndQuotes) {
  struct Row {
    const char* name;
    std::string_view in, out;
  } rows[] = {
      {"cookie line", "a=1; path=/; expires=Wed, 09 Jun 2021 10:18:14 GMT; secure",
       "[a=1][path=/][expires=Wed, 09 Jun 2021 10:18:14 GMT][secure]"},
      {"only separators and blanks", " ; ;; \r\n ", ""},
      {"empty", "", ""},
      {"blanks before a field only", "  a=1 ;b", "[a=1 ][b]"},
      {"CR and LF end a field", "a=1\r\nb=2\rc", "[a=1][b=2][c]"},
      {"separator inside quotes", "a=\"x;y\";b", "[a=\"x;y\"][b]"},
      {"leading quote dropped with its partner", "\"x;y\"z;b", "[x;yz][b]"},
      {"inner quotes stay", "a=\"q\" \"r\"", "[a=\"q\" \"r\"]"},
      {"unclosed quote runs to the end", "\"x;y", "[x;y]"},
      {"a quoted empty field is dropped", "\"\";a", "[a]"},
      {"decoded", "n=a%20b+c;%3B", "[n=a b c][;]"},
      {"NUL ends the text", std::string_view("a;b\0c", 5), "[a][b]"},
      {"tab is no blank here", "\ta", "[\ta]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Fields(row.in), row.out);
  }
  // With strip on, quotes inside a field go too: a="1" becomes a=1.
  EXPECT_EQ(Fields("a=\"1\"; \"b\"", true, true), "[a=1][b]");
  // Without decoding the bad escape is plain text and raises nothing.
  EXPECT_EQ(Fields("a%zz", false), "[a%zz]");
  // Each character of the separators argument separates by itself.
  EXPECT_EQ(Fields("a, b;c", false, false, ",;", " "), "[a][b][c]");
}

// Fields are added one by one, so a=1 is already in the list when %x fails, and c is never
// reached.
TEST(HttpUtilsTest, HeaderFieldBadEscapeKeepsEarlierFields) {
  TStringList list;
  EXPECT_THROW(ExtractHeaderFields(";", " ", "a=1;b=%x;c", list, true), EConvertError);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Strings(0), "a=1");
}

}  // namespace
}  // namespace rtl
