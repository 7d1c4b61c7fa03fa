#include "html/elements/FormElements.h"

#include <gtest/gtest.h>

#include "ElementFixtures.h"
#include "platform/rtl/Exceptions.h"

namespace html {
namespace {

using testing::NewDocument;
using testing::Parsed;
using testing::TextRun;

TEST(FormElementsTest, ControlsJoinTheNearestOrTheLastForm) {
  auto doc = NewDocument();
  auto* before = Parsed<THTMLEditBox>(doc.get(), ttInput);
  auto* form = Parsed<THTMLForm>(doc.get(), ttForm);
  auto* div = Parsed<THTMLDiv>(form, ttDiv);
  auto* check = Parsed<THTMLCheckBox>(div, ttInput);
  auto* radio = Parsed<THTMLRadioButton>(form, ttInput);
  auto* after = Parsed<THTMLEditBox>(doc.get(), ttInput);
  EXPECT_EQ(before->GetForm(), nullptr);
  EXPECT_EQ(doc->GetFormCount(), 1);
  for (THTMLFormControl* c : {static_cast<THTMLFormControl*>(check), static_cast<THTMLFormControl*>(radio),
                              static_cast<THTMLFormControl*>(after)})
    EXPECT_EQ(c->GetForm(), form);
  ASSERT_EQ(form->Controls->GetCount(), 3);
  EXPECT_EQ(form->Controls->GetItem(2), after);
  ASSERT_EQ(form->CheckBoxes->GetCount(), 1);
  EXPECT_EQ(form->CheckBoxes->GetItem(0), check);

  Destroy(check);
  EXPECT_EQ(form->CheckBoxes->GetCount(), 0);
  EXPECT_EQ(form->Controls->GetCount(), 2);

  // The form destroys its controls wherever they stand.
  Destroy(form);
  EXPECT_EQ(doc->GetFormCount(), 0);
  ASSERT_EQ(doc->GetChildCount(), 1);
  EXPECT_EQ(doc->GetChild(0), before);
}

TEST(FormElementsTest, ValuesLiveInAttributes) {
  auto doc = NewDocument();
  auto* form = Parsed<THTMLForm>(doc.get(), ttForm);
  auto* edit = Parsed<THTMLEditBox>(form, ttInput, {"value='a b'"});
  EXPECT_EQ(edit->GetValue(), "a b");
  edit->SetValue("c");
  EXPECT_EQ(edit->GetOuterHTML(), "  <input value=\"c\">");

  auto* file = Parsed<THTMLFile>(form, ttInput, {"type=file"});
  file->SetValue("/tmp/x.txt");
  EXPECT_EQ(file->GetAttribute("value"), "/tmp/x.txt");
  EXPECT_EQ(file->FileName, "/tmp/x.txt");
  EXPECT_EQ(form->FileName, "/tmp/x.txt");
}

TEST(FormElementsTest, SelectOptions) {
  auto doc = NewDocument();
  auto* select = Parsed<THTMLSelect>(doc.get(), ttSelect);
  auto* bare = Parsed<THTMLOption>(select, ttOption, {"value=a", "selected"});
  auto* nested = Parsed<THTMLOption>(Parsed<THTMLSpan>(select, ttSpan), ttOption, {"value=B"});
  auto* twin = Parsed<THTMLOption>(select, ttOption, {"value=b"});
  EXPECT_EQ(select->GetOptionCount(), 3);
  EXPECT_EQ(nested->Select, select);
  EXPECT_FALSE(bare->GetSelected());
  EXPECT_EQ(select->GetValue(), "");

  select->SetValue("none");
  EXPECT_EQ(select->GetValue(), "");
  select->SetValue("b");
  EXPECT_TRUE(nested->GetSelected());
  EXPECT_FALSE(twin->GetSelected());
  twin->Attributes->Add("Selected=TRUE");
  EXPECT_TRUE(twin->GetSelected());
  select->SetValue("A");
  EXPECT_EQ(select->GetValue(), "a") << "the first selected option in Options order";
  EXPECT_TRUE(nested->GetSelected());
  bare->SetSelected(false);
  EXPECT_EQ(bare->GetAttribute("selected"), "false");

  try {
    (void)select->GetOption(3);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (3)");
  }
  select->SetOption(0, twin);
  EXPECT_EQ(select->GetOption(0), twin);
  EXPECT_EQ(select->RemoveOption(twin), 0);
  EXPECT_EQ(select->RemoveOption(nullptr), -1);

  Destroy(twin);
  EXPECT_EQ(select->GetOptionCount(), 1);
  Destroy(select);
  EXPECT_EQ(doc->GetChildCount(), 0);
}

TEST(FormElementsTest, TextAreaValue) {
  auto doc = NewDocument();
  auto* memo = Parsed<THTMLMemo>(doc.get(), ttTextarea);
  EXPECT_EQ(memo->GetValue(), "");
  memo->SetValue("first &amp; line");
  ASSERT_EQ(memo->GetChildCount(), 1);
  EXPECT_STREQ(memo->GetChild(0)->ClassName(), "THTMLPlainText");
  EXPECT_EQ(memo->GetValue(), "first & line");

  auto* filled = Parsed<THTMLMemo>(doc.get(), ttTextarea);
  Parsed<THTMLBold>(filled, ttB);
  THTMLPlainText* run = TextRun(filled, "old");
  filled->SetValue("new");
  EXPECT_EQ(filled->GetChildCount(), 2);
  EXPECT_EQ(run->InnerHTMLText, "new");
}

// A value given to a text area without a text run is made as a line of HTML is: markup makes
// the element it names, an end tag nothing.
TEST(FormElementsTest, TextAreaValueWithoutATextRunGoesThroughTheFactory) {
  struct Row {
    const char* value;
    const char* childClass;  // nil: no child
  };
  const Row rows[] = {
      {"plain text", "THTMLPlainText"},
      {"<b>x</b>", "THTMLBold"},
      {"<input type=checkbox>", "THTMLCheckBox"},
      {"</b>", nullptr},
  };
  auto doc = NewDocument();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    auto* memo = Parsed<THTMLMemo>(doc.get(), ttTextarea);
    memo->SetValue(row.value);
    if (!row.childClass) {
      EXPECT_EQ(memo->GetChildCount(), 0);
      continue;
    }
    ASSERT_EQ(memo->GetChildCount(), 1);
    EXPECT_STREQ(memo->GetChild(0)->ClassName(), row.childClass);
    const THTMLElement* child = memo->GetChild(0);
    EXPECT_EQ(child->GetNodeKind() == nkPlainText ? child->InnerHTMLText : child->GetTagStr(), row.value);
  }
}

}  // namespace
}  // namespace html
