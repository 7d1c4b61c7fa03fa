#include "html/elements/ElementClasses.h"

#include <gtest/gtest.h>

#include <string>

#include "ElementFixtures.h"

namespace html {
namespace {

// Users see these names, so they are written out here rather than taken from the table.
constexpr const char* kClassOfTag[HTMLTagCount] = {
    "THTMLDocument", "THTMLhtml", "THTMLHeader", "THTMLBody", "THTMLMeta", "THTMLTitle", "THTMLLink",
    "THTMLFont", "THTMLBold", "THTMLForm", "THTMLParagraph", "THTMLBreak", "THTMLInputControl",
    "THTMLHiddenFormVar", "THTMLMemo", "THTMLScript", "THTMLNoScript", "THTMLDiv", "THTMLCell",
    "THTMLTableBody", "THTMLRow", "THTMLTable", "THTMLImage", "THTMLAnchor", "THTMLSpan", "THTMLCenter",
    "THTMLStyleElement", "THTMLOption", "THTMLSelect", "THTMLh1", "THTMLh2", "THTMLh3", "THTMLh4",
    "THTMLh5", "THTMLh6", "THTMLSup", "THTMLArea", "THTMLMap", "THTMLNoBr", "THTMLth", "THTMLLabel",
    "THTMLi", "THTMLblockquote", "THTMLCite", "THTMLDel", "THTMLLegend", "THTMLQ", "THTMLKbd",
    "THTMLDfn", "THTMLStrike", "THTMLIns", "THTMLSamp", "THTMLAcronym", "THTMLXMP", "THTMLAddress",
    "THTMLSmall", "THTMLStrong", "THTMLPre", "THTMLLeft", "THTMLu", "THTMLli", "THTMLul", "THTMLText",
    "THTMLNoFrames", "THTMLFrameSet", "THTMLFrame", "THTMLCode", "THTMLHR", "THTMLEm", "THTMLIFrame",
    "THTMLBgSound", "THTMLDl", "THTMLDd", "THTMLDt", "THTMLTableFoot", "THTMLTableHead", "THTMLWbr",
    "THTMLBase", "THTMLBaseFont", "THTMLColGroup", "THTMLCol", "THTMLCaption", "THTMLDir", "THTMLMenu",
    "THTMLOl", "THTMLObject", "THTMLEmbed", "THTMLApplet", "THTMLParam", "THTMLComment", "THTMLElement",
    "THTMLElement", "THTMLElement", "THTMLElement", "THTMLElement",
};

TEST(ElementClassesTest, ClassOfEveryTagNumber) {
  auto doc = testing::NewDocument();
  auto* parent = testing::Built<THTMLDiv>(doc.get());
  for (size_t tag = 0; tag < HTMLTagCount; ++tag) {
    SCOPED_TRACE(tag);
    THTMLElement* e = TagElementClasses[tag](doc.get(), parent->ChildNodes.get(), eoConstruction);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ClassName(), kClassOfTag[tag]);
    EXPECT_EQ(e->GetParentNode(), parent);
  }
  // Everything made above leaves every registry when it goes, in whatever order.
  Destroy(parent->GetChild(21));
  Destroy(parent->GetChild(9));
  Destroy(parent);
  EXPECT_EQ(doc->GetFormCount() + doc->GetTableCount() + doc->Images->GetCount() +
                doc->Anchors->GetCount() + doc->Frames->GetCount(),
            0);
  EXPECT_EQ(doc->GetFrameSet(), nullptr);
}

TEST(ElementClassesTest, InputClassByType) {
  struct Row {
    const char* type;
    const char* className;
  } rows[] = {
      {"button", "THTMLButton"},          {"CheckBox", "THTMLCheckBox"},
      {"file", "THTMLFile"},              {"hidden", "THTMLHiddenFormVar"},
      {"image", "THTMLImageControl"},     {"\"PASSWORD\"", "THTMLPasswordEdit"},
      {"'password'", "THTMLPasswordEdit"}, {"radio", "THTMLRadioButton"},
      {"reset", "THTMLResetButton"},      {"submit", "THTMLSubmitButton"},
      {"text", "THTMLEditBox"},           {"", "THTMLEditBox"},
      {"\"\"", "THTMLEditBox"},           {"range", "THTMLInputControl"},
      {"pass word", "THTMLInputControl"},
  };
  auto doc = testing::NewDocument();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    THTMLElement* e = InputElementClass(row.type)(doc.get(), doc->ChildNodes.get(), eoConstruction);
    EXPECT_STREQ(e->ClassName(), row.className);
    EXPECT_NE(dynamic_cast<THTMLFormControl*>(e), nullptr);
  }
}

TEST(ElementClassesTest, InheritanceCarriesBehaviour) {
  auto doc = testing::NewDocument();
  auto* caption = testing::Built<THTMLCaption>(doc.get());
  EXPECT_NE(dynamic_cast<THTMLParametricObject*>(caption), nullptr);
  EXPECT_NE(dynamic_cast<THTMLFont*>(testing::Built<THTMLBold>(doc.get())), nullptr);
  EXPECT_NE(dynamic_cast<THTMLEditBox*>(testing::Built<THTMLPasswordEdit>(doc.get())), nullptr);
  EXPECT_NE(dynamic_cast<THTMLCustomButton*>(testing::Built<THTMLSubmitButton>(doc.get())), nullptr);
  EXPECT_NE(dynamic_cast<THTMLLoadableElement*>(testing::Built<THTMLImage>(doc.get())), nullptr);
}

}  // namespace
}  // namespace html
