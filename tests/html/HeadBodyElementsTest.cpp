#include "html/elements/HeadBodyElements.h"

#include <gtest/gtest.h>

#include "ElementFixtures.h"

namespace html {
namespace {

using testing::NewDocument;
using testing::Parsed;

TEST(HeadBodyElementsTest, RefreshDelayReading) {
  struct Row {
    const char* line;
    int32_t delay;
  } rows[] = {
      {"5", 5},          {"  12", 12},     {"-3", -3},        {"+4", 4},          {"-7s", 7},
      {"7s", 7},         {"", 0},          {"s7", 0},         {" URL=x", 0},      {"$1F", 31},
      {"0x10", 16},      {"0x", 0},        {"$", 0},          {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},   {"2147483648", 214748364},             {"99999999999", 999999999},
      {"-0012", -12},    {"5 ", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(detail::ReadRefreshDelay(row.line), row.delay);
  }
}

TEST(HeadBodyElementsTest, RefreshMetasSetTheHeadersValues) {
  struct Row {
    const char* httpEquiv;
    const char* content;
    int32_t delay;
    const char* url;
  } rows[] = {
      // Each row starts from delay 1 and URL "old".
      {"refresh", "5; URL=next.html", 5, " next.html"},
      {"REFRESH", "10", 10, "old"},
      {"Refresh", "url=a.html", 0, "a.html"},
      {"refresh", "", 1, "old"},
      {"refresh", "3;Url=b.html;x", 3, "b.html"},
      {"refresh", "2;url=URL=c", 2, "c"},
      {"expires", "5; URL=next.html", 1, "old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    auto doc = NewDocument();
    auto* head = Parsed<THTMLHeader>(doc.get(), ttHead);
    head->RefreshDelay = 1;
    head->RefreshURL = "old";
    auto* meta = Parsed<THTMLMeta>(head, ttMeta,
                                   {std::string("HTTP-EQUIV=\"") + row.httpEquiv + "\"",
                                    std::string("content=\"") + row.content + "\""});
    EXPECT_EQ(head->RefreshDelay, row.delay);
    EXPECT_EQ(head->RefreshURL, row.url);
    ASSERT_EQ(head->Metas->GetCount(), 1);
    EXPECT_EQ(head->Metas->GetItem(0), meta);
  }
}

TEST(HeadBodyElementsTest, MetasRegisterWithTheDocumentsHead) {
  auto doc = NewDocument();
  auto* html = Parsed<THTMLhtml>(doc.get(), ttHtml);
  auto* head = Parsed<THTMLHeader>(html, ttHead);
  auto* body = Parsed<THTMLBody>(html, ttBody);
  EXPECT_EQ(doc->GetHeader(), head);
  EXPECT_EQ(doc->GetBody(), body);
  auto* inBody = Parsed<THTMLMeta>(body, ttMeta, {"http-equiv=refresh", "content=9"});
  EXPECT_EQ(head->Metas->IndexOf(inBody), 0);
  EXPECT_EQ(head->RefreshDelay, 9);
  Destroy(inBody);
  EXPECT_EQ(head->Metas->GetCount(), 0);

  // The metas destroyed with the head unregister nowhere; the link is cleared.
  Parsed<THTMLMeta>(head, ttMeta);
  Destroy(head);
  EXPECT_EQ(doc->GetHeader(), nullptr);

  auto headless = NewDocument();
  auto* lone = Parsed<THTMLMeta>(headless.get(), ttMeta, {"http-equiv=refresh", "content=4"});
  EXPECT_EQ(lone->GetHeader(), nullptr);
}

TEST(HeadBodyElementsTest, BodyWritesTheDocumentURLIntoTheHeadsBase) {
  auto doc = NewDocument();
  auto* html = Parsed<THTMLhtml>(doc.get(), ttHtml);
  auto* head = Parsed<THTMLHeader>(html, ttHead);
  Parsed<THTMLTitle>(head, ttTitle);
  auto* base = Parsed<THTMLBase>(head, ttBase, {"HREF=\"http://page.example/\""});
  auto* second = Parsed<THTMLBase>(head, ttBase, {"href=keep"});
  Parsed<THTMLBody>(html, ttBody);
  EXPECT_EQ(base->GetAttribute("href"), doc->GetURL());
  EXPECT_EQ(base->Attributes->Count(), 1);
  EXPECT_EQ(second->GetAttribute("href"), "keep");

  // Without a head no base element changes.
  auto headless = NewDocument();
  auto* loose = Parsed<THTMLBase>(headless.get(), ttBase, {"href=keep"});
  auto* body = Parsed<THTMLBody>(headless.get(), ttBody);
  EXPECT_EQ(loose->GetAttribute("href"), "keep");
  Destroy(body);
  EXPECT_EQ(headless->GetBody(), nullptr);
}

}  // namespace
}  // namespace html
