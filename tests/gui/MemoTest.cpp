// A memo's lines over the widget's text: text in and out, the list's own edits, and what the
// user types.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <memory>

#include "platform/rtl/StringList.h"
#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;

class MemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::SetUpGui();
    memo = std::make_unique<TMemo>(nullptr);
  }

  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(memo->Widget()); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < memo->GetLines()->Count(); ++i) out.push_back(memo->GetLines()->Strings(i));
    return out;
  }

  // The lines as the widget holds them, read afresh.
  std::vector<std::string> WidgetLines() const {
    rtl::TStringList list;
    list.SetText(memo->GetText());
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }

  std::unique_ptr<TMemo> memo;
};

TEST_F(MemoTest, TextSplitsIntoLinesAndComesBackAsItStood) {
  struct Row {
    const char* name;
    std::string in;
    std::vector<std::string> lines;
    std::string text;  // the memo's Text afterwards
  };
  const Row rows[] = {
      {"crlf", "a\r\nb", {"a", "b"}, "a\r\nb"},
      {"lf with final break", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
      {"lone cr", "a\rb", {"a", "b"}, "a\r\nb"},
      {"empty line kept", "a\r\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb"},
      {"only a break", "\r\n", {""}, "\r\n"},
      {"empty", "", {}, ""},
      {"nul ends the text", std::string("a\0b", 3), {"a"}, "a"},
      {"every high byte survives", "x\xA0y\xFF\x80", {"x\xA0y\xFF\x80"}, "x\xA0y\xFF\x80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo->SetText(row.in);
    EXPECT_EQ(Lines(), row.lines);
    EXPECT_EQ(memo->GetText(), row.text);
    // The list's text is every line with its break.
    std::string joined;
    for (const std::string& l : row.lines) joined += l + "\r\n";
    EXPECT_EQ(memo->GetLines()->GetText(), joined);
  }
}

TEST_F(MemoTest, ListEditsChangeTheWidgetAsTheyChangeAStringList) {
  rtl::TStringList expected;
  rtl::TStrings& lines = *memo->GetLines();
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    std::vector<std::string> want;
    for (int32_t i = 0; i < expected.Count(); ++i) want.push_back(expected.Strings(i));
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(WidgetLines(), want);
  };
  auto both = [&](auto&& op) {
    op(static_cast<rtl::TStrings&>(expected));
    op(lines);
  };
  both([](rtl::TStrings& l) { l.Add("one"); });
  check("add to empty");
  both([](rtl::TStrings& l) { l.Add("three"); });
  both([](rtl::TStrings& l) { l.Insert(1, "two"); });
  both([](rtl::TStrings& l) { l.Insert(0, "zero"); });
  check("insert");
  both([](rtl::TStrings& l) { l.SetStrings(2, "TWO"); });
  both([](rtl::TStrings& l) { l.SetStrings(0, ""); });
  check("replace");
  both([](rtl::TStrings& l) { l.Delete(3); });
  check("delete last");
  both([](rtl::TStrings& l) { l.Delete(0); });
  check("delete first");
  both([](rtl::TStrings& l) { l.Clear(); });
  both([](rtl::TStrings& l) { l.Add("again"); });
  check("clear and add");

  // Text that ends without a break still gets the next line after its last one.
  memo->SetText("p\r\nq");
  expected.SetText("p\r\nq");
  both([](rtl::TStrings& l) { l.Add("r"); });
  both([](rtl::TStrings& l) { l.Insert(3, "s"); });
  check("add after unbroken end");
  both([](rtl::TStrings& l) { l.Delete(3); });
  both([](rtl::TStrings& l) { l.Delete(0); });
  check("delete around");

  for (int i = 0; i < 2000; ++i) both([i](rtl::TStrings& l) { l.Add("line " + std::to_string(i)); });
  check("many adds");
}

TEST_F(MemoTest, ALineWithBreaksBecomesSeveralLines) {
  memo->GetLines()->Add("a");
  memo->GetLines()->Add("b\r\nc");
  memo->GetLines()->SetStrings(0, "x\ny");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"x", "y", "b", "c"}));
}

TEST_F(MemoTest, TypedTextIsWhatTheLinesRead) {
  memo->SetText("abc\r\ndef");
  ASSERT_EQ(memo->GetLines()->Strings(1), "def");
  Edit()->moveCursor(QTextCursor::End);
  for (const char* key : {"!", "\r", "g"}) {
    int code = key[0] == '\r' ? Qt::Key_Return : int(key[0]);
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString::fromLatin1(key));
    QCoreApplication::sendEvent(Edit(), &press);
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abc", "def!", "g"}));
  EXPECT_EQ(memo->GetText(), "abc\r\ndef!\r\ng");
}

TEST_F(MemoTest, IndexOutsideTheLinesRaises) {
  memo->SetText("only");
  rtl::TStrings& lines = *memo->GetLines();
  try {
    (void)lines.Strings(1);
    FAIL() << "no exception";
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (1)");
  }
  EXPECT_THROW(lines.Delete(-1), rtl::EListError);
  EXPECT_THROW(lines.Insert(2, "x"), rtl::EListError);
  EXPECT_THROW(lines.SetStrings(1, "x"), rtl::EListError);
  EXPECT_EQ(lines.Objects(0), nullptr);
  EXPECT_EQ(memo->GetText(), "only");
}

TEST_F(MemoTest, OptionsReachTheWidget) {
  EXPECT_EQ(Edit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  memo->SetScrollBars(ssVertical);
  EXPECT_EQ(Edit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Edit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  memo->SetReadOnly(true);
  EXPECT_TRUE(Edit()->isReadOnly());
  memo->SetWordWrap(false);
  EXPECT_EQ(Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

}  // namespace
