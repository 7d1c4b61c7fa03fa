#include "html/dom/Document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "tests/html/DomFixtures.h"

namespace html {
namespace {

using testing::Add;

std::vector<std::string>* gLog = nullptr;

// A table stand-in that registers with its document as the real one does.
class TTestTable : public THTMLElement {
public:
  void Construct(THTMLDocument* d, THTMLNodeCollection* c) override {
    THTMLElement::Construct(d, c);
    if (THTMLDocument* document = GetOwnerDocument()) document->AddTable(this);
  }

protected:
  void Teardown() noexcept override {
    if (gLog) gLog->push_back("table");
    if (THTMLDocument* document = GetOwnerDocument()) document->RemoveTable(this);
    THTMLElement::Teardown();
  }
};

template <class T>
class TLoggedAs : public T {
protected:
  void Teardown() noexcept override {
    if (gLog) gLog->push_back(this->ClassName());
    T::Teardown();
  }
};

TEST(DocumentTest, NewDocument) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  EXPECT_EQ(doc->GetTagStr(), DocumentTypeLine);
  for (uint8_t kind : {0, 1, 2}) EXPECT_EQ(doc->GetTagString(3, '-', kind), DocumentTypeLine);
  EXPECT_EQ(doc->GetOuterHTML().substr(0, DocumentTypeLine.size()), DocumentTypeLine);
  EXPECT_EQ(doc->GetOwnerDocument(), doc.get());
  EXPECT_EQ(doc->GetTagType(), 0);
  EXPECT_TRUE(doc->GetAutoNavigate());
  EXPECT_TRUE(doc->GetAutoParse());
  EXPECT_TRUE(doc->ReFormatOutputHTML);
  EXPECT_FALSE(doc->GetCloseEmptyTags());
  EXPECT_FALSE(doc->GetDumpSource());
  EXPECT_FALSE(doc->AddParsingErrorComments);
  EXPECT_EQ(doc->GetFormCount(), 0);
  EXPECT_EQ(doc->GetTableCount(), 0);
  EXPECT_EQ(doc->GetHeader(), nullptr);
  EXPECT_EQ(doc->GetBody(), nullptr);
  EXPECT_EQ(doc->GetSourceLines().Count(), 0);
  EXPECT_EQ(doc->GetURL(), "http://");
  doc->DoProgress("nobody listens", 1, 2);
}

TEST(DocumentTest, HeadAndBodyLookupsFallBackToTheFirstJoined) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* html = Add(doc.get(), ttHtml);
  THTMLElement* head = Add<testing::TTestHeader>(html, ttHead);
  THTMLElement* div = Add(html, ttDiv);
  THTMLElement* body = Add<testing::TTestBody>(Add(div, ttDiv), ttBody);
  THTMLElement* secondHead = Add<testing::TTestHeader>(div, ttHead);
  EXPECT_EQ(doc->GetHeader(), secondHead);  // the link: the head made last
  EXPECT_EQ(doc->GetBody(), body);
  doc->SetHeader(nullptr);
  doc->SetBody(nullptr);
  EXPECT_EQ(doc->GetHeader(), head);
  EXPECT_EQ(doc->GetBody(), body);
  Destroy(head);
  EXPECT_EQ(doc->GetHeader(), secondHead);
  Destroy(div);
  EXPECT_EQ(doc->GetHeader(), nullptr);
  EXPECT_EQ(doc->GetBody(), nullptr);
}

TEST(DocumentTest, BodyWritesTheURLIntoTheFirstBaseOfTheHead) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* lonelyBase = Add<testing::TTestBase>(doc.get(), ttBase);
  Add<testing::TTestBody>(doc.get(), ttBody);
  EXPECT_EQ(lonelyBase->Attributes->Count(), 0);  // no head: nothing happens

  THTMLElement* head = Add<testing::TTestHeader>(doc.get(), ttHead);
  Add(head, ttTitle);
  THTMLElement* base = Add<testing::TTestBase>(head, ttBase, {"href=old"});
  THTMLElement* second = Add<testing::TTestBase>(head, ttBase, {"href=keep"});
  Add<testing::TTestBody>(doc.get(), ttBody);
  EXPECT_EQ(base->GetAttribute("href"), "http://");
  EXPECT_EQ(base->Attributes->Strings(0), "href=\"http://\"");
  EXPECT_EQ(second->GetAttribute("href"), "keep");
  EXPECT_EQ(lonelyBase->Attributes->Count(), 0);
}

TEST(DocumentTest, DestructionFreesBodyHeadRegistriesThenTheTree) {
  std::vector<std::string> log;
  gLog = &log;
  {
    TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
    THTMLElement* html = Add<TLoggedAs<THTMLElement>>(doc.get(), ttHtml);
    Add<TLoggedAs<testing::TTestHeader>>(html, ttHead);
    THTMLElement* body = Add<TLoggedAs<testing::TTestBody>>(html, ttBody);
    Add<TTestTable>(body, ttTable);
    Add<TTestTable>(html, ttTable);
    EXPECT_EQ(doc->GetTableCount(), 2);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"TTestBody", "table", "TTestHeader", "table", "THTMLElement"}));
  gLog = nullptr;
}

TEST(DocumentTest, RegisteredElementsLeaveTheirRegistry) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* a = Add<TTestTable>(doc.get(), ttTable);
  THTMLElement* b = Add<TTestTable>(Add(doc.get(), ttDiv), ttTable);
  Destroy(a);
  ASSERT_EQ(doc->GetTableCount(), 1);
  EXPECT_EQ(doc->Tables->GetItem(0), b);
  // A registry destroys the elements still in it, which leave their parents.
  doc->Tables.reset();
  EXPECT_EQ(doc->GetTableCount(), 0);
  EXPECT_EQ(doc->GetChildCount(), 1);
  EXPECT_EQ(doc->ChildNodes->GetItem(0)->GetChildCount(), 0);
  EXPECT_EQ(doc->AllNodes->GetCount(), 1);
}

TEST(DocumentTest, ParseProblemsReachTheHandler) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLParserHost& host = *doc;
  bool cancel = false;
  host.ReportParseProblem(nullptr, "ignored", peOther, 0, 0, cancel);
  EXPECT_FALSE(cancel);
  std::string seen;
  doc->OnParsingError = [&](THTMLParsedTag* sender, const std::string& msg, int32_t code, int32_t line,
                            int32_t column, bool& cancel) {
    seen = msg + "|" + std::to_string(code) + "|" + std::to_string(line) + "|" + std::to_string(column) +
           (sender ? "|tag" : "|nil");
    cancel = code == peMissingEndTag;
  };
  host.ReportParseProblem(nullptr, "m", peMissingEndTag, 3, 4, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(seen, "m|4097|3|4|nil");
  cancel = false;
  host.ReportParseProblem(nullptr, "n", peInvalidParent, 0, 0, cancel);
  EXPECT_FALSE(cancel);
  doc->AddParsingErrorComments = true;
  EXPECT_TRUE(host.GetAddParsingErrorComments());
}

TEST(DocumentTest, BusyDocumentRefusesASecondLoadOrInnerHTMLChange) {
  TNodePtr<THTMLDocument> doc = testing::EmptyDocument();
  THTMLElement* div = Add(doc.get(), ttDiv);
  THTMLElement* child = Add(div, ttB);
  NodeRef childRef(child);
  {
    THTMLDocument::TBusyGuard load(*doc);
    EXPECT_THROW(THTMLDocument::TBusyGuard{*doc}, rtl::Exception);
    try {
      div->SetInnerHTML("<p>");
      ADD_FAILURE() << "no refusal";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message, "A load or parse is already running on this document");
    }
    EXPECT_TRUE(childRef);
  }
  {
    // While one change runs, a fresh childless element may be filled; its parent may not.
    THTMLDocument::TBusyGuard outer(*doc, *div);
    THTMLElement* fresh = Add(div, ttP);
    fresh->SetInnerHTML("text");
    EXPECT_EQ(fresh->InnerHTMLText, "text");
    EXPECT_THROW(div->SetInnerHTML(""), rtl::Exception);
    // A load refused while a change runs says so in the load's one message.
    try {
      doc->LoadFromText("<p>", false);
      ADD_FAILURE() << "no refusal";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message, "A load or parse is already running on this document");
    }
    EXPECT_TRUE(childRef);
  }
  div->SetInnerHTML("new");
  EXPECT_FALSE(childRef);
  EXPECT_EQ(div->GetChildCount(), 1);  // the text run "new"
  EXPECT_EQ(div->InnerHTMLText, "new");
  EXPECT_FALSE(doc->IsBusy());
}

}  // namespace
}  // namespace html
