/*
 * Checks text comparison, trimming, integer parsing, searching, formatting and the last-error code
 * against literal expected values. The tests share no fixture, so those that read the last error
 * set it first, as it outlives a single call. Bad input is checked both ways: functions that
 * report it through their result, and functions that throw EConvertError.
 */
#include "platform/rtl/Text.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/System.h"

namespace rtl {
namespace {

TEST(TextTest, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(SameText("TaBlE", "table"));
  EXPECT_FALSE(SameText("\xC4", "\xE4"));  // Latin-1 letters are not folded
  // The bytes '[', '`' and '{' sit directly beside the ranges A-Z and a-z, so an off-by-one in the
  // range check would change one of them.
  EXPECT_EQ(UpperCase("abz\xE4[`{"), "ABZ\xE4[`{");
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_GT(CompareText("_", "z"), 0);  // folds to upper case, so '_' sorts after letters
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
}

TEST(TextTest, TrimRemovesControlBytesAndBlanks) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim("   "), "");
}

TEST(TextTest, IntegerConversions) {
  struct Row {
    const char* text;
    bool ok;
    int32_t value;
  } rows[] = {
      {"0", true, 0},          {"-17", true, -17},     {"+5", true, 5},
      {"  42", true, 42},      {"42 ", false, 0},      {"", false, 0},
      {"-", false, 0},         {"$FF", true, 255},     {"0x10", true, 16},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN}, {"12a", false, 0}, {"--1", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The value is compared only when the row converts; for a failed row just the result and the
    // default of StrToIntDef count.
    int32_t v = -999;
    EXPECT_EQ(TryStrToInt(row.text, v), row.ok);
    if (row.ok) {
      EXPECT_EQ(v, row.value);
    }
    EXPECT_EQ(StrToIntDef(row.text, -1), row.ok ? row.value : -1);
  }
  try {
    (void)StrToInt("x1");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
  }
}

TEST(TextTest, PosAndStringReplace) {
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  // Positions count from 1, the start offset too: the search begins at 'c' and finds the second
  // "b" at 4. A result of 0 means not found.
  EXPECT_EQ(Pos("b", "abcb", 3), 4u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(PosText("BC", "abc"), 2u);
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc");
  // Inserted text is not searched again, so three letters become six and the call ends.
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  EXPECT_EQ(StringReplace("abc", "", "z", rfReplaceAll), "abc");
}

TEST(FormatTest, DirectivesAndWidths) {
  EXPECT_EQ(Format("List index out of bounds (%d)", -3), "List index out of bounds (-3)");
  EXPECT_EQ(Format("%s=%d%%", "x", 5), "x=5%");
  EXPECT_EQ(Format("[%5d][%-5d][%.3d]", 42, 42, 7), "[   42][42   ][007]");
  EXPECT_EQ(Format("%x %u", 255, -1), "FF 4294967295");
  EXPECT_EQ(Format("%.2s|%4s", "abcdef", "ab"), "ab|  ab");
  EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
  EXPECT_EQ(Format("%*d", 4, 1), "   1");
  // 2.25 is exact in binary, a true tie, and it rounds to the even digit: 2.2, not 2.3.
  EXPECT_EQ(Format("%.1f", 2.25), "2.2");
  EXPECT_THROW((void)Format("%d", "text"), EConvertError);
  EXPECT_THROW((void)Format("%s %s", "one"), EConvertError);
  EXPECT_THROW((void)Format("100%"), EConvertError);
}

TEST(ExceptionsTest, OSErrorMessageFollowsTheLastError) {
  SetLastError(0);
  try {
    RaiseLastOSError();
  } catch (const EOSError& e) {
    EXPECT_STREQ(e.what(), "A call to an OS function failed");
    EXPECT_EQ(e.ErrorCode, 0u);
  }
  SetLastError(87);
  try {
    RaiseLastOSError();
  } catch (const EOSError& e) {
    EXPECT_STREQ(e.what(), "System Error.  Code: 87.\r\nThe parameter is incorrect.");
    EXPECT_EQ(e.ErrorCode, 87u);
  }
}

TEST(SystemTest, LastErrorIsPerThread) {
  SetLastError(5);
  // Starts at 1 so that the expected 0 can only come from the new thread.
  uint32_t seen = 1;
  std::thread([&] { seen = GetLastError(); SetLastError(9); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

}  // namespace
}  // namespace rtl
