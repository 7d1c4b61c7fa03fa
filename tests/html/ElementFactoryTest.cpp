#include "html/elements/ElementFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ElementFixtures.h"
#include "FactoryFixtures.h"
#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"

namespace html {
namespace {

using testing::DumpTree;
using testing::TReportLog;

// The tokens of source, before any later phase has touched them, reporting to document.
std::unique_ptr<THTMLParser> Tokens(const std::string& source, THTMLDocument* document) {
  auto parser = THTMLParser::CreateTokenized(source, false, document);
  parser->Document = document;
  return parser;
}

TEST(ElementFactoryTest, ClassAndFieldsFromParsedTag) {
  struct Row {
    const char* source;
    const char* className;  // nullptr: no element
  } rows[] = {
      {"<input type=\"PASSWORD\">", "THTMLPasswordEdit"},
      {"<input type='Password'>", "THTMLPasswordEdit"},
      {"<INPUT TYPE=password>", "THTMLPasswordEdit"},
      {"<input name=q>", "THTMLEditBox"},
      {"<input type=range>", "THTMLInputControl"},
      {"<input type=hidden>", "THTMLHiddenFormVar"},
      {"<p class=x>", "THTMLParagraph"},
      {"<blink>", "THTMLElement"},
      {"</p>", nullptr},
      {"<br/>", "THTMLBreak"},
  };
  auto doc = testing::NewDocument();
  auto* parent = testing::Built<THTMLDiv>(doc.get());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    auto parser = Tokens(row.source, doc.get());
    THTMLParsedTag* tag = parser->Tags.GetItem(0);
    tag->Line = 7;
    tag->Column = 3;
    THTMLElement* e = parent->CreateChildFromTag(*tag);
    if (!row.className) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ClassName(), row.className);
    EXPECT_EQ(e->GetParentNode(), parent);
    EXPECT_EQ(e->TagType, tag->TagType);
    EXPECT_EQ(e->TagName, tag->GetTagName());
    EXPECT_EQ(e->GetTagStr(), row.source);
    EXPECT_EQ(e->Line, 7);
    EXPECT_EQ(e->Column, 3);
    EXPECT_TRUE(e->Attributes->Equals(tag->Attributes()));
  }
  EXPECT_EQ(parent->GetChild(7)->GetTagName(), "blink");
}

// An element made from a parsed tag reads the tag's lines later; a tag with more lines than
// that way keeps gets its list at once, with every line.
TEST(ElementFactoryTest, TagWithVeryManyAttributesKeepsEveryLine) {
  for (const int count : {3, 70000}) {
    SCOPED_TRACE(count);
    std::string source = "<div";
    for (int i = 0; i < count; ++i) source += " a" + std::to_string(i) + "=" + std::to_string(i);
    source += " bare></div>";
    auto document = CreateRoot<THTMLDocument>();
    document->SetAutoParse(true);
    document->LoadFromText(source, false);
    THTMLElement* div = nullptr;
    for (THTMLDOMNode* node : *document->AllNodes)
      if (auto* element = dynamic_cast<THTMLElement*>(node); element && element->TagType == ttDiv) div = element;
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(div->GetAttribute("a0"), "0");
    EXPECT_EQ(div->GetAttribute("a" + std::to_string(count - 1)), std::to_string(count - 1));
    // The tag's lines first, in order (a repair may add a line of its own after them).
    ASSERT_GE(div->Attributes->Count(), count + 1);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(div->Attributes->Strings(i), "a" + std::to_string(i) + "=" + std::to_string(i));
    EXPECT_EQ(div->Attributes->Strings(count), "bare");
  }
}

TEST(ElementFactoryTest, ParsedTextRunIsPlainTextHoldingItsText) {
  auto doc = testing::NewDocument();
  auto parser = Tokens("<b>some &amp; text</b>", doc.get());
  THTMLParsedTag* run = parser->Tags.GetItem(1);
  ASSERT_EQ(run->TagType, ttText);
  THTMLElement* e = doc->CreateChildFromTag(*run);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->ClassName(), "THTMLPlainText");
  EXPECT_EQ(e->InnerHTMLText, "some &amp; text");
  EXPECT_EQ(e->GetInnerText(), "some & text");
}

// Builds the tag tree by hand: each entry of parents is the index of a tag's parent (-1 none).
void Link(THTMLParser& parser, const std::vector<int>& parents) {
  for (size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) parser.Tags.GetItem(int32_t(i))->SetParent(parser.Tags.GetItem(parents[i]));
}

TEST(ElementFactoryTest, CreateElementBuildsSubtreeSkippingEndTags) {
  auto doc = testing::NewDocument();
  auto parser = Tokens("<div>\r\n <p>one</p><br><!-- c --></div>", doc.get());
  // Tokens: <div>, <p>, one, </p>, <br>, <!-- c -->, </div>
  ASSERT_EQ(parser->Tags.Count(), 7);
  Link(*parser, {-1, 0, 1, 1, 0, 0, 0});
  parser->Tags.GetItem(0)->SetEndTag(parser->Tags.GetItem(6));
  THTMLElement* div = CreateElement(*parser->Tags.GetItem(0), doc.get(), doc.get());
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(DumpTree(doc.get()),
            "THTMLDiv\n"
            " THTMLParagraph\n"
            "  THTMLPlainText \"one\"\n"
            " THTMLBreak\n"
            " THTMLComment\n");
  EXPECT_EQ(div->CloseLeadingText, parser->Tags.GetItem(6)->GetLeadingText());
  EXPECT_EQ(div->GetChild(0)->LeadingText, "\r\n ");
  // End tags make nothing, at the top level too.
  EXPECT_EQ(CreateElement(*parser->Tags.GetItem(6), doc.get(), doc.get()), nullptr);
  EXPECT_EQ(doc->GetChildCount(), 1);
  // Without a target nothing is made.
  EXPECT_EQ(CreateElement(*parser->Tags.GetItem(1), nullptr, nullptr), nullptr);
}

TEST(ElementFactoryTest, DocumentTypeTag) {
  auto doc = testing::NewDocument();
  auto parser = Tokens("<!DOCTYPE html><p>", doc.get());
  EXPECT_EQ(CreateElement(*parser->Tags.GetItem(0), doc.get(), doc.get()), nullptr);
  EXPECT_EQ(doc->GetTagStr(), "<!DOCTYPE html>");
  EXPECT_EQ(doc->GetChildCount(), 0);
  // Under an element and without a document it becomes a child of the table's class.
  auto* div = testing::Built<THTMLDiv>(doc.get());
  THTMLElement* inner = CreateElement(*parser->Tags.GetItem(0), nullptr, div);
  ASSERT_NE(inner, nullptr);
  EXPECT_STREQ(inner->ClassName(), "THTMLDocument");
}

TEST(ElementFactoryTest, DeepTagTreeIsBuiltWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string source;
  for (int i = 0; i < kDepth; ++i) source += "<div>";
  auto doc = testing::NewDocument();
  auto parser = Tokens(source, doc.get());
  for (int32_t i = 1; i < parser->Tags.Count(); ++i)
    parser->Tags.GetItem(i)->SetParent(parser->Tags.GetItem(i - 1));
  ASSERT_NE(CreateElement(*parser->Tags.GetItem(0), doc.get(), doc.get()), nullptr);
  EXPECT_EQ(doc->AllNodes->GetCount(), kDepth);
}

// A row outside every table is reported when it is made; a handler that raises there makes the
// row's creation fail, and the failure travels outwards as far as the handler cancels.
TEST(ElementFactoryTest, FailureCascadeInOrder) {
  // 0 <div>, 1 <span>, 2 <tr>, 3 <b>, 4 </span>, 5 <i>, 6 </div>
  const std::string source = "<div><span><tr><b></span><i></div>";
  const std::vector<std::string> cascade = {
      "0 - 0:0 cannot find Table Object for Table Row tag : <tr>",
      "4096 <tr> 1:15 row failed",
      "0 <tr> 0:0 <tr>:row failed",
      "0 <tr> 0:0 Error on creating child tag <tr>:row failed",
      "0 <span> 0:0 <span>:row failed",
      "0 <span> 0:0 Error on creating child tag <span>:row failed",
      "0 <div> 0:0 <div>:row failed",
  };
  struct Row {
    int cancels;       // how many reports of the cascade are cancelled
    const char* tree;  // the tree that remains: elements made before a failure stay
  } rows[] = {
      {0, "THTMLDiv\n THTMLSpan\n  THTMLRow\n  THTMLBold\n THTMLi\n"},
      {2, "THTMLDiv\n THTMLSpan\n  THTMLRow\n  THTMLBold\n THTMLi\n"},
      {3, "THTMLDiv\n THTMLSpan\n  THTMLRow\n THTMLi\n"},
      {4, "THTMLDiv\n THTMLSpan\n  THTMLRow\n THTMLi\n"},
      {5, "THTMLDiv\n THTMLSpan\n  THTMLRow\n"},
      {6, "THTMLDiv\n THTMLSpan\n  THTMLRow\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cancels);
    auto doc = testing::NewDocument();
    auto parser = Tokens(source, doc.get());
    Link(*parser, {-1, 0, 1, 1, 1, 0, 0});
    TReportLog log;
    log.Attach(*doc);
    int cascadeReports = 0;
    log.Fail = [](const std::string& msg) {
      if (msg.rfind("cannot find Table Object", 0) == 0) throw rtl::Exception("row failed");
    };
    log.Cancel = [&](const std::string&) { return ++cascadeReports <= row.cancels; };
    bool passedOn = false;
    try {
      (void)CreateElement(*parser->Tags.GetItem(0), doc.get(), doc.get());
    } catch (const rtl::Exception& e) {
      passedOn = true;
      EXPECT_EQ(e.Message, "row failed");
    }
    EXPECT_EQ(passedOn, row.cancels >= 6);
    const size_t reported = std::min<size_t>(cascade.size(), size_t(row.cancels) + 2);
    EXPECT_EQ(log.Problems(), std::vector<std::string>(cascade.begin(), cascade.begin() + std::ptrdiff_t(reported)));
    EXPECT_EQ(DumpTree(doc.get()), row.tree);
  }
}

TEST(ElementFactoryTest, CreationPhaseProgressAndTopLevelTags) {
  auto doc = CreateRoot<testing::TLoggingDocument>();
  doc->AllNodes->Clear(true);
  std::string source;
  for (int i = 0; i < 1200; ++i) source += "<br>";
  auto parser = Tokens(source, doc.get());
  // A line-break tag at the top level makes nothing.
  THTMLParsedTag* lineBreak = parser->Tags.GetItem(5);
  lineBreak->TagType = ttCRLF;
  lineBreak->UpdateKindFlags();
  // A tag with a parent is made by its parent's creation only.
  parser->Tags.GetItem(7)->SetParent(parser->Tags.GetItem(6));
  TReportLog log;
  log.Attach(*doc);
  parser->CreateElements(doc.get());
  EXPECT_EQ(doc->Progress, (std::vector<std::string>{"Building Document... 1/1200", "Building Document... 501/1200",
                                                     "Building Document... 1001/1200",
                                                     "Building Document... 1200/1200"}));
  EXPECT_EQ(doc->GetChildCount(), 1198);
  EXPECT_EQ(doc->GetChild(5)->GetChildCount(), 1);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"time DOM Element Creation"});

  EXPECT_THROW(
      {
        try {
          parser->CreateElements(nullptr);
        } catch (const rtl::Exception& e) {
          EXPECT_EQ(e.Message, "There is no document to create elements");
          throw;
        }
      },
      rtl::Exception);
}

// A progress report that fails names the tag at its position as the sender, also when that
// tag was already made as a child of an earlier tag.
TEST(ElementFactoryTest, CreationPhaseFailedProgressNamesTheTagThere) {
  class TFailingProgress : public testing::TLoggingDocument {
  public:
    void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override {
      TLoggingDocument::DoProgress(text, progress, maximum);
      if (progress == 501) throw rtl::Exception("progress failed");
    }
  };
  auto doc = CreateRoot<TFailingProgress>();
  doc->AllNodes->Clear(true);
  std::string source;
  for (int i = 0; i < 1200; ++i) source += i == 501 ? "<i>" : "<br>";
  auto parser = Tokens(source, doc.get());
  parser->Tags.GetItem(501)->SetParent(parser->Tags.GetItem(500));
  TReportLog log;
  log.Attach(*doc);
  parser->CreateElements(doc.get());
  EXPECT_EQ(log.Problems(), std::vector<std::string>{"0 <i> 0:0 progress failed"});
  EXPECT_EQ(doc->GetChildCount(), 1199);
  EXPECT_STREQ(doc->GetChild(500)->GetChild(0)->ClassName(), "THTMLi");
}

TEST(ElementFactoryTest, CreationPhaseReportsTopLevelFailure) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    auto doc = testing::NewDocument();
    auto parser = Tokens("<tr><p>", doc.get());
    TReportLog log;
    log.Attach(*doc);
    log.Fail = [](const std::string& msg) {
      if (msg.rfind("cannot find", 0) == 0) throw rtl::Exception("row failed");
    };
    log.Cancel = [&](const std::string&) { return cancel; };
    if (cancel) EXPECT_THROW(parser->CreateElements(doc.get()), rtl::Exception);
    else parser->CreateElements(doc.get());
    std::vector<std::string> problems = log.Problems();
    ASSERT_EQ(problems.size(), cancel ? 4u : 2u);
    if (cancel) {
      EXPECT_EQ(problems.back(), "0 <tr> 0:0 row failed");
    }
    // Without a cancel the next top-level tag is made all the same.
    EXPECT_EQ(DumpTree(doc.get()), cancel ? "THTMLRow\n" : "THTMLRow\nTHTMLParagraph\n");
  }
}

}  // namespace
}  // namespace html
