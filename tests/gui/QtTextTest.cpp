// Text at the widget boundary: which bytes show as which characters, and that a page's bytes
// come back unchanged from the controls while typed text comes back as UTF-8.
#include "platform/gui/QtText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <memory>
#include <string>

#include "platform/gui/Gui.h"
#include "tests/gui/GuiTestForm.h"

namespace {

using gui::detail::FromQString;
using gui::detail::IsValidUtf8;
using gui::detail::ToQString;

struct TTextRow {
  const char* name;
  std::string bytes;
  bool utf8;
  std::u16string shown;
};

const TTextRow kRows[] = {
    {"ascii", "Hello, world <p>", true, u"Hello, world <p>"},
    {"empty", "", true, u""},
    {"two-byte utf-8", "caf\xC3\xA9 \xC2\xA0", true, u"caf\u00E9 \u00A0"},
    {"three-byte utf-8", "\xE5\xAE\x8B\xE4\xBD\x93", true, u"\u5B8B\u4F53"},
    {"four-byte utf-8", "x\xF0\x9F\x98\x80y", true, u"x\U0001F600y"},
    {"highest code point", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
    {"latin-1 byte", "caf\xE9", false, u"caf\u00E9"},
    {"lone continuation byte", "a\xA0" "b", false, u"a\u00A0b"},
    {"cut sequence at the end", "\xE5\xAE", false, u"\u00E5\u00AE"},
    {"overlong two-byte", "\xC0\xAF", false, u"\u00C0\u00AF"},
    {"overlong three-byte", "\xE0\x80\xAF", false, u"\u00E0\u20AC\u00AF"},
    {"surrogate", "\xED\xA0\x80", false, u"\u00ED\u00A0\u20AC"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, u"\u00F4\u0090\u20AC\u20AC"},
    {"bytes 128 to 159", "\x80\x81\x8A\x8D\x8F\x90\x93\x94\x99\x9D\x9F", false,
     u"\u20AC\u0081\u0160\u008D\u008F\u0090\u201C\u201D\u2122\u009D\u0178"},
    {"bytes 160 to 255", "\xA0\xA9\xC4\xD6\xDF\xE4\xFF", false, u"\u00A0\u00A9\u00C4\u00D6\u00DF\u00E4\u00FF"},
    // One byte that is no UTF-8 makes the whole text Windows-1252.
    {"mixed page", "<p>\xE5\xAE\x8B \xE9</p>", false, u"<p>\u00E5\u00AE\u2039 \u00E9</p>"},
};

TEST(QtText, BytesShowAsUtf8WhenValidAndAsWindows1252Otherwise) {
  for (const TTextRow& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsValidUtf8(row.bytes), row.utf8);
    const QString shown = ToQString(row.bytes);
    EXPECT_EQ(shown, QString::fromStdU16String(row.shown)) << shown.toStdString();
    // What the widget shows, read back, is its UTF-8: the same bytes for UTF-8 input.
    if (row.utf8) {
      EXPECT_EQ(FromQString(shown), row.bytes);
    }
  }
}

class QtTextControlTest : public ::testing::Test {
protected:
  void SetUp() override { guitest::SetUpGui(); }
};

TEST_F(QtTextControlTest, ControlsGiveBackTheBytesTheyWereGiven) {
  gui::TEdit edit(nullptr);
  gui::TMemo memo(nullptr);
  for (const TTextRow& row : kRows) {
    SCOPED_TRACE(row.name);
    edit.SetText(row.bytes);
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->text(), QString::fromStdU16String(row.shown));
    EXPECT_EQ(edit.GetText(), row.bytes);
    const std::string page = row.bytes + "\r\n" + row.bytes;
    memo.SetText(page);
    EXPECT_EQ(memo.GetText(), page);
    ASSERT_EQ(memo.GetLines()->Count(), row.bytes.empty() ? 1 : 2);
    EXPECT_EQ(memo.GetLines()->Strings(0), row.bytes);
  }
}

TEST_F(QtTextControlTest, TypedTextComesBackAsUtf8) {
  gui::TEdit edit(nullptr);
  edit.SetText("caf\xE9");
  auto* line = static_cast<QLineEdit*>(edit.Widget());
  line->end(false);
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdU16String(u"\u5B8B"));
  QCoreApplication::sendEvent(line, &key);
  // The whole text is what the widget holds now: é and the typed character, as UTF-8.
  EXPECT_EQ(edit.GetText(), "caf\xC3\xA9\xE5\xAE\x8B");

  gui::TMemo memo(nullptr);
  memo.SetText("\x93quoted\x94\r\nsecond");
  auto* plain = static_cast<QPlainTextEdit*>(memo.Widget());
  plain->moveCursor(QTextCursor::End);
  QCoreApplication::sendEvent(plain, &key);
  EXPECT_EQ(memo.GetText(), "\xE2\x80\x9Cquoted\xE2\x80\x9D\r\nsecond\xE5\xAE\x8B");
  EXPECT_EQ(memo.GetLines()->Strings(1), "second\xE5\xAE\x8B");
}

}  // namespace
