#include "html/elements/TextElements.h"

#include <gtest/gtest.h>

#include "ElementFixtures.h"
#include "platform/rtl/Exceptions.h"

namespace html {
namespace {

using testing::Built;
using testing::NewDocument;
using testing::Parsed;
using testing::TextRun;

TEST(TextElementsTest, TextRunFront) {
  auto doc = NewDocument();
  auto* body = Parsed<THTMLBody>(Parsed<THTMLhtml>(doc.get(), ttHtml), ttBody);
  THTMLPlainText* run = TextRun(body, "abc", "\r\n");
  EXPECT_EQ(run->GetOuterHTML(), "    abc");
  doc->ReFormatOutputHTML = false;
  EXPECT_EQ(run->GetOuterHTML(), "\r\nabc");
  EXPECT_EQ(body->GetOuterHTML(), "<body>\r\nabc</body>");

  auto loose = CreateRoot<THTMLPlainText>();
  loose->SetInnerHTML("x");
  loose->LeadingText = "\t";
  EXPECT_EQ(loose->GetOuterHTML(), "\tx");
  loose->SetInnerHTML("");
  EXPECT_EQ(loose->GetOuterHTML(), "");
}

TEST(TextElementsTest, TextRunTexts) {
  auto doc = NewDocument();
  THTMLPlainText* run = TextRun(doc.get(), "a &amp; b");
  run->TagType = ttB;
  EXPECT_EQ(run->GetTagType(), ttText);
  EXPECT_EQ(run->GetInnerText(), "a & b");
  EXPECT_EQ(run->GetText(), "a & b");
  EXPECT_EQ(run->GetInnerHTML(), "a &amp; b");
  EXPECT_EQ(run->GetChildrenText(), "");
  EXPECT_EQ(run->GetChildCount(), 0);
  run->SetText("");
  try {
    run->SetText("new");
    FAIL() << "SetText with a text must raise";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "not implemented yet.");
  }
  EXPECT_EQ(run->InnerHTMLText, "a &amp; b");
}

TEST(TextElementsTest, CommentMarkersAndReferences) {
  struct Row {
    const char* tagStr;
    const char* outer;
    const char* inner;
  } rows[] = {
      {"a<#tab>b&#13;c", "  a\tb&#13;c", "a\tb\rc"},
      {"<#CRLF><#Cr><#lf>", "  \r\n\r\n", "\r\n\r\n"},
      {"&#09;&#10;", "  &#09;&#10;", "\t\n"},
      {"", "", ""},
  };
  auto doc = NewDocument();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tagStr);
    auto* comment = Parsed<THTMLComment>(doc.get(), ttDiv, {}, row.tagStr);
    EXPECT_EQ(comment->GetTagType(), ttComment);
    EXPECT_EQ(comment->GetOuterHTML(), row.outer);
    EXPECT_EQ(comment->GetInnerHTML(), row.inner);
    EXPECT_EQ(comment->GetInnerText(), "");
    Destroy(comment);
  }
}

TEST(TextElementsTest, ScriptAndStyleDropCommentMarkers) {
  auto doc = NewDocument();
  auto* script = Parsed<THTMLScript>(doc.get(), ttScript, {"type=text/javascript"});
  Parsed<THTMLComment>(script, ttComment, {}, "<!-- var a = 1; -->");
  EXPECT_EQ(script->GetInnerHTML(), "    var a = 1; \r\n");
  EXPECT_EQ(script->GetOuterHTML(), " <script type=text/javascript>\r\n    var a = 1; \r\n </script>\r\n");

  auto* style = Parsed<THTMLStyleElement>(doc.get(), ttStyle, {"title=\"a-->b\""});
  Parsed<THTMLComment>(style, ttComment, {}, "p {}");
  EXPECT_EQ(style->GetOuterHTML(), " <style title=\"ab\">\r\n   p {}\r\n </style>\r\n");

  // Inside a parent the script's segment alone is cleaned.
  auto* div = Parsed<THTMLDiv>(doc.get(), ttDiv);
  TextRun(div, "<!--kept");
  auto* inner = Parsed<THTMLScript>(div, ttScript);
  Parsed<THTMLComment>(inner, ttComment, {}, "-->x");
  EXPECT_EQ(div->GetInnerHTML(), "   <!--kept\r\n  <script>\r\n    x\r\n  </script>\r\n");
}

TEST(TextElementsTest, LoadableOperations) {
  auto doc = NewDocument();
  auto* image = Built<THTMLLoadableElement>(doc.get());
  EXPECT_THROW((void)image->GetContentText(), rtl::EAbstractError);
  EXPECT_THROW((void)image->GetContentSource(), rtl::EAbstractError);
  EXPECT_THROW((void)image->GetContentSize(), rtl::EAbstractError);
  try {
    image->LoadContent();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "not implemented yet");
  }
  image->SetLoadState(3);
  image->SetLoadTime(int64_t(1) << 40);
  EXPECT_EQ(image->GetLoadState(), 3);
  EXPECT_EQ(image->GetLoadTime(), int64_t(1) << 40);

  auto* link = Parsed<THTMLLink>(doc.get(), ttLink, {"href='style.css'"});
  EXPECT_EQ(link->GetContentText(), "");
  EXPECT_EQ(link->GetContentSource(), "style.css");
  EXPECT_EQ(link->GetContentSize(), 0);
}

TEST(TextElementsTest, ParentControlLinks) {
  auto doc = NewDocument();
  auto* parent = Built<THTMLControl>(doc.get());
  auto* other = Built<THTMLControl>(doc.get());
  auto* child = Built<THTMLControl>(doc.get());
  child->SetParentControl(parent);
  child->SetParentControl(parent);
  EXPECT_EQ(parent->ChildControls->GetCount(), 1);
  child->SetParentControl(other);
  EXPECT_EQ(parent->IndexOfControl(child), 0) << "a previous parent keeps its entry";
  EXPECT_EQ(other->IndexOfControl(child), 0);

  Destroy(other);
  EXPECT_EQ(child->GetParentControl(), nullptr);
  Destroy(child);
  EXPECT_EQ(parent->ChildControls->GetCount(), 0);
}

}  // namespace
}  // namespace html
