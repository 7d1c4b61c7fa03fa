#include "html/elements/EmbeddedElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementFixtures.h"
#include "html/Location.h"

namespace html {
namespace {

using testing::Built;
using testing::NewDocument;
using testing::Parsed;

TEST(EmbeddedElementsTest, ImagesAndAnchorsRegister) {
  auto doc = NewDocument();
  auto* body = Parsed<THTMLBody>(doc.get(), ttBody);
  auto* image = Parsed<THTMLImage>(body, ttImg);
  Parsed<THTMLImage>(Parsed<THTMLDiv>(body, ttDiv), ttImg);
  auto* anchor = Parsed<THTMLAnchor>(body, ttA, {"href=x"});
  EXPECT_EQ(doc->Images->GetCount(), 2);
  ASSERT_EQ(doc->Anchors->GetCount(), 1);
  EXPECT_EQ(doc->Anchors->GetItem(0), anchor);
  Destroy(image);
  EXPECT_EQ(doc->Images->GetCount(), 1);
}

TEST(EmbeddedElementsTest, ParamsJoinTheirDirectParentOnly) {
  auto doc = NewDocument();
  auto* object = Parsed<THTMLObject>(doc.get(), ttObject);
  auto* direct = Parsed<THTMLParam>(object, ttParam);
  Parsed<THTMLParam>(Parsed<THTMLDiv>(object, ttDiv), ttParam);
  Parsed<THTMLParam>(doc.get(), ttParam);
  auto* head = Parsed<THTMLTableHead>(doc.get(), ttThead);
  Parsed<THTMLParam>(head, ttParam);
  ASSERT_EQ(object->Params->GetCount(), 1);
  EXPECT_EQ(object->Params->GetItem(0), direct);
  EXPECT_EQ(head->Params->GetCount(), 1);
  Destroy(direct);
  EXPECT_EQ(object->Params->GetCount(), 0);
  Destroy(object);
}

TEST(EmbeddedElementsTest, FramesOwnInnerDocuments) {
  auto doc = NewDocument();
  auto* frameSet = Parsed<THTMLFrameSet>(doc.get(), ttFrameset);
  EXPECT_EQ(doc->GetFrameSet(), frameSet);
  THTMLFrame* frames[3];
  for (THTMLFrame*& f : frames) f = Parsed<THTMLFrame>(frameSet, ttFrame, {"src=a.html"});
  ASSERT_EQ(frameSet->Frames->GetCount(), 3);
  ASSERT_EQ(doc->Frames->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frameSet->Frames->GetItem(i), frames[i]);
    EXPECT_EQ(frames[i]->FrameSet, frameSet);
    ASSERT_EQ(frames[i]->GetChildCount(), 1);
    THTMLDocument* inner = frames[i]->GetDocument();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(frames[i]->GetChild(0), inner);
    EXPECT_FALSE(inner->GetAutoNavigate());
    EXPECT_FALSE(inner->GetAutoParse());
    EXPECT_EQ(inner->Frames->GetCount(), 0);
  }
  EXPECT_EQ(frames[0]->GetInnerHTML(), "");
  EXPECT_EQ(frames[0]->GetOuterHTML(), "  <frame src=a.html>\r\n");

  // An inner HTML change frees the inner document; the frame does not free it again.
  frames[1]->SetInnerHTML("");
  EXPECT_EQ(frames[1]->GetDocument(), nullptr);
  Destroy(frames[1]);
  EXPECT_EQ(doc->Frames->GetCount(), 2);
  EXPECT_EQ(frameSet->Frames->GetCount(), 2);

  Destroy(frameSet);
  EXPECT_EQ(doc->GetFrameSet(), nullptr);
  EXPECT_EQ(doc->Frames->GetCount(), 0);
}

// A frame's inner document reports through the handler its outer document had when the frame
// was made.
TEST(EmbeddedElementsTest, FrameInnerDocumentTakesTheOuterProgressHandler) {
  auto doc = NewDocument();
  auto* bare = Parsed<THTMLFrame>(doc.get(), ttFrame);
  EXPECT_FALSE(bare->GetDocument()->GetOnProgress());

  std::vector<rtl::TObject*> senders;
  std::vector<std::string> texts;
  doc->SetOnProgress([&](rtl::TObject* sender, inet::HINTERNET, uint32_t, uint32_t, uint32_t status,
                         const std::string& text, rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
    EXPECT_EQ(status, DocumentProgressStatus);
    senders.push_back(sender);
    texts.push_back(text);
  });
  auto* frame = Parsed<THTMLFrame>(doc.get(), ttFrame);
  auto* iframe = Parsed<THTMLIFrame>(Parsed<THTMLDiv>(doc.get(), ttDiv), ttIframe);
  for (THTMLFrame* f : {frame, static_cast<THTMLFrame*>(iframe)}) {
    ASSERT_TRUE(f->GetDocument()->GetOnProgress());
    f->GetDocument()->DoProgress("inner", 1, 2);
  }
  EXPECT_EQ(senders, (std::vector<rtl::TObject*>{frame->GetDocument(), iframe->GetDocument()}));
  EXPECT_EQ(texts, (std::vector<std::string>{"inner", "inner"}));
  EXPECT_FALSE(bare->GetDocument()->GetOnProgress());
}

TEST(EmbeddedElementsTest, FrameSetLinkAndInlineFrames) {
  TNodePtr<THTMLDocument> doc = CreateRoot<THTMLDocument>();
  // A new document's only child is its initial frameset, written as an empty frameset.
  ASSERT_EQ(doc->GetChildCount(), 1);
  auto* initial = doc->GetChild(0);
  EXPECT_STREQ(initial->ClassName(), "THTMLFrameSet");
  EXPECT_EQ(doc->GetFrameSet(), initial);
  EXPECT_EQ(initial->GetTagName(), "frameset");
  auto* outer = Parsed<THTMLFrameSet>(doc.get(), ttFrameset);
  auto* nested = Parsed<THTMLFrameSet>(outer, ttFrameset);
  EXPECT_EQ(doc->GetFrameSet(), nested);
  Destroy(outer);
  EXPECT_EQ(doc->GetFrameSet(), nullptr);

  auto* iframe = Parsed<THTMLIFrame>(Parsed<THTMLDiv>(doc.get(), ttDiv), ttIframe);
  EXPECT_EQ(iframe->FrameSet, nullptr);
  EXPECT_EQ(doc->Frames->GetItem(0), iframe);
  EXPECT_NE(iframe->GetDocument(), nullptr);
}

TEST(EmbeddedElementsTest, DocumentWithEverythingIsFreedCleanly) {
  // Under the sanitizers: registries, links and inner documents leave nothing behind.
  TNodePtr<THTMLDocument> doc = CreateRoot<THTMLDocument>();  // with its initial frameset
  auto* html = Parsed<THTMLhtml>(doc.get(), ttHtml);
  auto* head = Parsed<THTMLHeader>(html, ttHead);
  Parsed<THTMLMeta>(head, ttMeta, {"http-equiv=refresh", "content=1"});
  auto* body = Parsed<THTMLBody>(html, ttBody);
  auto* form = Parsed<THTMLForm>(body, ttForm);
  auto* select = Parsed<THTMLSelect>(form, ttSelect);
  Parsed<THTMLOption>(select, ttOption);
  Parsed<THTMLCheckBox>(body, ttInput);
  auto* table = Parsed<THTMLTable>(body, ttTable);
  Built<THTMLCell>(table);
  Parsed<THTMLImage>(table, ttImg);
  Parsed<THTMLAnchor>(form, ttA);
  auto* set = Parsed<THTMLFrameSet>(body, ttFrameset);
  Parsed<THTMLFrame>(set, ttFrame);
  Parsed<THTMLParam>(Parsed<THTMLApplet>(body, ttApplet), ttParam);
  EXPECT_EQ(doc->GetFormCount(), 1);
  doc.reset();
}

}  // namespace
}  // namespace html
