/*
 * Covers TStringList as plain text, as name=value pairs, as an indexed list and as a file. SetText
 * and GetText are not exact opposites: any kind of line break is accepted on the way in, but CR LF
 * is written on the way out, so round trips compare lines instead of text. Invalid indexes and
 * failed loads must raise and leave the list unchanged.
 */
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TempDir.h"

namespace rtl {
namespace {

// Copies the lines into a vector, which the test library can compare and print as a whole.
std::vector<std::string> Lines(const TStrings& s) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < s.Count(); ++i) v.push_back(s.Strings(i));
  return v;
}

TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak) {
  // A break ends a line and does not start a new one, so a trailing break adds nothing. CR LF
  // counts as one break, but LF CR as two. The rows with a NUL pass their length, since the
  // literal alone would be cut there.
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"empty", "", {}},
      {"one line, no break", "a", {"a"}},
      {"trailing CR LF adds no line", "a\r\n", {"a"}},
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"blank lines kept", "\r\n\r\nx", {"", "", "x"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL ends the text", std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"NUL first", std::string("\0abc", 4), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.SetText(row.text);
    EXPECT_EQ(Lines(list), row.lines);
  }
}

TEST(StringListTest, TextJoinsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.GetText(), "");
  list.Add("a");
  list.Add("");
  list.Add("b");
  // The last line gets a break too. SetText adds no line for it, so this text would give the same
  // three lines again.
  EXPECT_EQ(list.GetText(), "a\r\n\r\nb\r\n");
}

TEST(StringListTest, NameValueLookupIgnoresCaseAndUsesFirstEquals) {
  TStringList list;
  // Gives five lines, 0 to 4. The first splits into href and a=b, because later equals signs
  // belong to the value.
  list.SetText("href=a=b\nHREF=second\nnovalue\nAlt=\n=x");
  EXPECT_EQ(list.IndexOfName("Href"), 0);
  EXPECT_EQ(list.Values("HREF"), "a=b");
  EXPECT_EQ(list.Names(1), "HREF");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.IndexOfName("novalue"), -1);
  EXPECT_EQ(list.IndexOfName("alt"), 3);
  EXPECT_EQ(list.Values("alt"), "");
  EXPECT_EQ(list.IndexOfName(""), 4);
  EXPECT_EQ(list.IndexOf("NOVALUE"), 2);

  // The line is found despite its capital A and rewritten with the caller's spelling.
  list.SetValues("alt", "text");
  EXPECT_EQ(list.Strings(3), "alt=text");
  list.SetValues("new", "1");
  EXPECT_EQ(list.Strings(list.Count() - 1), "new=1");
  // Setting an empty value deletes the first matching line, so the second href moves up to index
  // 0.
  list.SetValues("href", "");
  EXPECT_EQ(list.Strings(0), "HREF=second");
}

TEST(StringListTest, IndexOutsideTheListRaisesListError) {
  TStringList list;
  list.Add("x");
  // The calls are stored, not run, so each one raises inside the try block below. None changes the
  // list, which keeps the indexes valid for the following rows.
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* message;
  } rows[] = {
      {"read past end", [&] { (void)list.Strings(1); }, "List index out of bounds (1)"},
      {"read negative", [&] { (void)list.Strings(-1); }, "List index out of bounds (-1)"},
      {"delete past end", [&] { list.Delete(5); }, "List index out of bounds (5)"},
      {"insert past end", [&] { list.Insert(2, "y"); }, "List index out of bounds (2)"},
      {"object past end", [&] { (void)list.Objects(1); }, "List index out of bounds (1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
  list.Insert(1, "end");  // inserting at Count appends
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringListTest, AssignCopiesLinesAndObjects) {
  TStringList a, b;
  // The list copies the pointer, not the object. The marker lives on the stack, so a list must
  // refer to it without deleting it.
  TObject marker;
  a.AddObject("one", &marker);
  a.Add("two");
  b.Add("old");
  b.Assign(&a);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(b.Objects(0), &marker);
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

TEST(StringListTest, FilesRoundTripAndFailuresRaise) {
  testsupport::TempDir dir;
  TStringList out, in;
  // Reads as one, two, an empty line and four: the CR LF is one break and the CR after it another.
  out.SetText("one\ntwo\r\n\rfour");
  out.SaveToFile(dir / "lines.txt");
  in.LoadFromFile(dir / "lines.txt");
  // The saved file may use other breaks than the text above, so the lines are compared.
  EXPECT_EQ(Lines(in), Lines(out));
  EXPECT_THROW(out.SaveToFile(dir / "missing/lines.txt"), EFCreateError);
  EXPECT_THROW(in.LoadFromFile(dir / "absent.txt"), EFOpenError);
  EXPECT_EQ(in.Count(), 4);  // a failed load leaves the list as it was
}

}  // namespace
}  // namespace rtl
