// The demo's main form against the local HTTP server: read from its description, "Download",
// "Parse", tree clicks, progress texts, failures shown by the application and the form staying
// usable after them.
#include "demo/TesselDemoUnit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Application.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "tests/gui/MouseClick.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using demo::TForm1;
using guitest::ClickAt;

// Before any widget exists: the tests run without a screen.
const bool kOffscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();

constexpr const char* kPage =
    "<html><head><title>Demo page</title></head>"
    "<body><h1>Welcome</h1><p>Hello <b>bold</b> world</p><ul><li>one</li><li>two</li></ul></body></html>";

// A press of a button the way a user makes it: the handler runs through the loop's event
// delivery, so an exception goes to the application's shower.
void Press(gui::TButton& button) { ClickAt(button.Widget(), button.Widget()->rect().center()); }

// The labels of the tree, one line per node, indented by its level, depth first.
std::string TreeDump(gui::TTreeView& tree) {
  std::string out;
  std::vector<gui::TTreeNode*> stack;
  for (gui::TTreeNode* n = tree.GetItems()->GetFirstNode(); n != nullptr; n = n->GetNextSibling()) stack.push_back(n);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    gui::TTreeNode* n = stack.back();
    stack.pop_back();
    out.append(size_t(n->GetLevel()) * 2, ' ').append(n->GetText()).push_back('\n');
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->Item(i));
  }
  return out;
}

// The same dump made from the element tree.
std::string DomDump(html::THTMLDOMNode* root) {
  std::string out;
  std::vector<std::pair<html::THTMLDOMNode*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    out.append(size_t(level) * 2, ' ').append(n->ClassName()).push_back('\n');
    for (int32_t i = n->GetChildCount() - 1; i >= 0; --i) stack.push_back({n->ChildNodes->GetNode(i), level + 1});
  }
  return out;
}

// The first tree node whose label is text, depth first.
gui::TTreeNode* FindNode(gui::TTreeView& tree, const std::string& text) {
  std::vector<gui::TTreeNode*> stack;
  for (gui::TTreeNode* n = tree.GetItems()->GetFirstNode(); n != nullptr; n = n->GetNextSibling()) stack.push_back(n);
  while (!stack.empty()) {
    gui::TTreeNode* n = stack.back();
    stack.pop_back();
    if (n->GetText() == text) return n;
    for (int32_t i = 0; i < n->Count(); ++i) stack.push_back(n->Item(i));
  }
  return nullptr;
}

// Memo text compared line by line, whatever line breaks the source had.
std::vector<std::string> Lines(const std::string& text) {
  rtl::TStringList list;
  list.SetText(text);
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

class TesselDemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    (void)kOffscreen;
    server.Routes().Get("/demo", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPage, "text/html");
    });
    server.Start();
    form = demo::CreateForm1();
    rtl::Application->SetExceptionShower([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    rtl::Application->SetExceptionShower(nullptr);
    form.reset();
  }

  void Parse(const std::string& url) {
    form->Edit1->SetText(url);
    form->Button1->Click();
  }

  testsupport::TempDir temp;
  // Debug copies of parsed pages go to a folder of this test.
  testsupport::ScopedEnv debugDir{"TESSEL_DEBUG_DIR", temp.Path()};
  testsupport::HttpServer server;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> shown;
};

TEST_F(TesselDemoTest, FormReadsWithEveryStoredSetting) {
  TForm1& f = *form;
  EXPECT_EQ(f.GetCaption(), "Form1");
  EXPECT_EQ(f.Memo1->GetAlign(), gui::alTop);
  EXPECT_EQ(f.Memo1->GetHeight(), 201);
  EXPECT_EQ(f.Memo1->GetLines()->Count(), 0);
  EXPECT_EQ(f.Panel1->GetAlign(), gui::alTop);
  EXPECT_EQ(f.Panel1->GetHeight(), 120);
  EXPECT_EQ(f.Button1->GetParent(), f.Panel1);
  EXPECT_EQ(f.Button1->GetCaption(), "Parse");
  EXPECT_EQ(f.Button2->GetCaption(), "Download");
  EXPECT_EQ(f.Memo2->GetParent(), f.Panel1);
  EXPECT_EQ(f.Memo2->GetWidth(), 320);
  EXPECT_EQ(Lines(f.Memo2->GetText()), Lines("Memo2"));
  EXPECT_EQ(f.Memo4->GetWidth(), 272);
  EXPECT_EQ(f.Memo4->GetLeft(), 320);
  EXPECT_EQ(Lines(f.Memo4->GetText()), Lines("Memo4"));
  EXPECT_EQ(f.Edit1->GetParent(), f.Panel1);
  EXPECT_GE(f.Edit1->GetLeft(), 320 + 272);
  EXPECT_EQ(f.Edit1->GetText(), "http://example.com/");
  EXPECT_EQ(f.Panel2->GetAlign(), gui::alClient);
  EXPECT_EQ(f.TreeView1->GetParent(), f.Panel2);
  EXPECT_EQ(f.TreeView1->GetWidth(), 344);
  EXPECT_EQ(f.TreeView1->GetItems()->Count(), 0);
  EXPECT_EQ(f.Memo3->GetAlign(), gui::alClient);
  EXPECT_EQ(Lines(f.Memo3->GetText()), Lines("Memo3"));
  EXPECT_EQ(f.StatusBar1->GetParent(), f.Panel2);
  EXPECT_EQ(f.StatusBar1->ShownText(), "Ready");
  EXPECT_EQ(rtl::HandlerName(f.Button1->OnClick), "Button1Click");
  EXPECT_EQ(rtl::HandlerName(f.Button2->OnClick), "Button2Click");
  EXPECT_EQ(rtl::HandlerName(f.TreeView1->OnClick), "TreeView1Click");

  html::THTMLDecoder& d = *f.HTMLDecoder1;
  EXPECT_EQ(d.GetHttpRequest(), f.InternetHTTPRequest1);
  EXPECT_FALSE(d.GetAddParsingErrorComments());
  EXPECT_FALSE(d.GetReFormatOutputHTML());
  EXPECT_FALSE(d.UseFontTagsAsParent);
  EXPECT_FALSE(d.UseSeperateTextTags);
  EXPECT_TRUE(d.RemoveControlChars);
  EXPECT_EQ(d.GetCookieHandling(), inet::chAPI);
  EXPECT_EQ(rtl::HandlerName(d.GetOnProgress()), "HTMLDecoder1Progress");

  const std::vector<std::string> accept1{"text/*",  "message/*", "multipart/*", "application/*",
                                         "image/*", "audio/*",   "video/*",     "model/*"};
  const std::vector<std::string> accept2{"image/gif",
                                         "image/x-xbitmap",
                                         "image/jpeg",
                                         "image/pjpeg",
                                         "application/x-shockwave-flash",
                                         "application/vnd.ms-powerpoint",
                                         "application/vnd.ms-excel",
                                         "application/msword",
                                         "*/*"};
  struct TRequestRow {
    inet::TInternetHTTPRequest* request;
    const char* progress;
    const std::vector<std::string>* accept;
  };
  for (const TRequestRow& row : {TRequestRow{f.InternetHTTPRequest1, "HTMLDecoder1Progress", &accept1},
                                 TRequestRow{f.InternetHTTPRequest2, "InternetHTTPRequest2Progress", &accept2}}) {
    SCOPED_TRACE(row.request->GetName());
    inet::TInternetHTTPRequest& r = *row.request;
    EXPECT_EQ(rtl::HandlerName(r.GetOnProgress()), row.progress);
    EXPECT_FALSE(r.GetActive());
    EXPECT_EQ(r.GetConnection(), f.InternetConnection1);
    EXPECT_EQ(r.GetScheme(), inet::isHTTP);
    EXPECT_EQ(r.GetMethod(), inet::hmGET);
    std::vector<std::string> accept;
    for (int32_t i = 0; i < r.GetAcceptTypes()->Count(); ++i) accept.push_back(r.GetAcceptTypes()->Strings(i));
    EXPECT_EQ(accept, *row.accept);
    for (size_t i = 0; i < inet::kHTTPRequestOptionCount; ++i)
      EXPECT_FALSE(r.GetOption(inet::THTTPRequestOption(i))) << inet::kHTTPRequestOptions[i].Name;
    EXPECT_EQ(r.GetopCookieHandling(), inet::chAPI);
    // The stored "http://" points the request nowhere.
    EXPECT_EQ(r.GetServer(), "");
  }

  inet::TInternetConnection& c = *f.InternetConnection1;
  EXPECT_FALSE(c.GetConnected());
  EXPECT_EQ(c.GetSession(), f.InternetSession1);
  EXPECT_EQ(c.GetScheme(), inet::isHTTP);
  EXPECT_EQ(c.GetService(), inet::ictHTTP);
  EXPECT_EQ(c.GetopCookieHandling(), inet::chAPI);

  inet::TInternetSession& s = *f.InternetSession1;
  EXPECT_EQ(s.GetUserAgent(), "Mozilla/4.0 (compatible; MSIE 6.0; Win32)");
  EXPECT_EQ(s.GetAccessType(), inet::atDirect);
  EXPECT_FALSE(s.GetProxy().empty());
  EXPECT_FALSE(s.GetActive());
  EXPECT_FALSE(s.GetAsynchronous());
  EXPECT_FALSE(s.GetFromCache());
  EXPECT_FALSE(s.GetOffLine());
  EXPECT_FALSE(s.GetEnableStatusCallback());

  // Written out again, the form gives back its description setting for setting, in order:
  // nothing read was dropped or changed by the components' own set-up.
  EXPECT_EQ(Lines(rtl::WriteComponentText(f)), Lines(demo::Form1Description));
}

TEST(TesselDemoProgress, TextCarriesTheWholePercentageWhenThereIsAMaximum) {
  struct TRow {
    const char* name;
    uint32_t progress, maximum;
    const char* expected;
  } rows[] = {
      {"no maximum", 2048, 0, "Downloading content"},
      {"half", 2048, 4096, "Downloading content %50"},
      {"cut toward zero", 199, 200, "Downloading content %99"},
      {"complete", 100, 100, "Downloading content %100"},
      {"over the maximum", 300, 100, "Downloading content %300"},
      {"nothing yet", 0, 48160, "Downloading content %0"},
      {"no 32-bit wrap", 0xFFFFFFFFu, 1, "Downloading content %429496729500"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(demo::ProgressText("Downloading content", row.progress, row.maximum), row.expected);
  }
}

TEST_F(TesselDemoTest, ProgressHandlersShowTheirTextAndHandlePendingMessages) {
  bool handled = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
  form->HTMLDecoder1->GetOnProgress()(form->HTMLDecoder1, nullptr, 2048, 4096, 2328, "Downloading content", 0, 0, 0,
                                      "");
  EXPECT_EQ(form->StatusBar1->ShownText(), "Downloading content %50");
  EXPECT_TRUE(handled);
  form->InternetHTTPRequest2->GetOnProgress()(form->InternetHTTPRequest2, nullptr, 5, 0, 40, "Connecting", 0, 0, 0,
                                              "");
  EXPECT_EQ(form->StatusBar1->ShownText(), "Connecting");
}

TEST_F(TesselDemoTest, DownloadFillsMemo1WithThePageText) {
  form->Edit1->SetText(server.Url("/demo"));
  form->Button2->Click();
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  EXPECT_EQ(form->StatusBar1->ShownText(), "Downloading content %100");
  EXPECT_EQ(server.Hits("/demo"), 1);

  // "http://" leaves the request pointing where it did: the same page again.
  form->Memo1->SetText("");
  form->Edit1->SetText("http://");
  form->Button2->Click();
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  EXPECT_EQ(server.Hits("/demo"), 2);
  EXPECT_EQ(form->TreeView1->GetItems()->Count(), 0);
}

TEST_F(TesselDemoTest, ParseFillsTheTreeInDocumentOrderAndMemo3WithTheDocument) {
  Parse(server.Url("/demo"));
  html::THTMLDocument* document = form->HTMLDecoder1->GetDocument();
  ASSERT_GT(document->GetChildCount(), 0);

  gui::TTreeNode* root = form->TreeView1->GetItems()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetText(), "THTMLDocument");
  EXPECT_EQ(root->GetNextSibling(), nullptr);
  EXPECT_EQ(form->NodeElement(root), document);
  EXPECT_EQ(TreeDump(*form->TreeView1), DomDump(document));
  EXPECT_NE(FindNode(*form->TreeView1, "THTMLBold"), nullptr);
  EXPECT_EQ(Lines(form->Memo3->GetText()), Lines(document->GetOuterHTML()));
  EXPECT_NE(form->Memo3->GetText().find("<b>bold</b>"), std::string::npos);
  EXPECT_TRUE(shown.empty());

  // A second parse replaces the tree rather than adding to it.
  const int32_t count = form->TreeView1->GetItems()->Count();
  Parse(server.Url("/demo"));
  EXPECT_EQ(form->TreeView1->GetItems()->Count(), count);
}

TEST_F(TesselDemoTest, TreeClickShowsTheSelectedElementsTextAndHTML) {
  Parse(server.Url("/demo"));
  // Nothing selected: nothing changes.
  form->TreeView1->SetSelected(nullptr);
  form->TreeView1->OnClick(form->TreeView1);
  EXPECT_EQ(Lines(form->Memo2->GetText()), Lines("Memo2"));
  EXPECT_EQ(Lines(form->Memo4->GetText()), Lines("Memo4"));

  gui::TTreeNode* node = FindNode(*form->TreeView1, "THTMLBold");
  ASSERT_NE(node, nullptr);
  auto* element = dynamic_cast<html::THTMLElement*>(form->NodeElement(node));
  ASSERT_NE(element, nullptr);
  form->TreeView1->SetSelected(node);
  form->TreeView1->OnClick(form->TreeView1);
  EXPECT_EQ(form->Memo2->GetText(), "bold");
  EXPECT_EQ(Lines(form->Memo4->GetText()), Lines(element->GetOuterHTML()));
  EXPECT_NE(form->Memo4->GetText().find("<b>"), std::string::npos);
}

TEST_F(TesselDemoTest, FailedParseIsShownAndLeavesTheFormUsable) {
  form->Show();
  Parse(server.Url("/demo"));
  const std::string tree = TreeDump(*form->TreeView1);
  const std::string html = form->Memo3->GetText();

  // Another server name: the shared connection closes and takes the new port.
  form->Edit1->SetText("http://localhost:" + std::to_string(testsupport::ClosedPort()) + "/");
  Press(*form->Button1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("WININET Error"), std::string::npos) << shown[0];
  EXPECT_EQ(TreeDump(*form->TreeView1), tree);
  EXPECT_EQ(form->Memo3->GetText(), html);

  // Both buttons still work afterwards.
  form->Edit1->SetText(server.Url("/demo"));
  Press(*form->Button2);
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  Press(*form->Button1);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(TreeDump(*form->TreeView1), DomDump(form->HTMLDecoder1->GetDocument()));
}

TEST_F(TesselDemoTest, TreeClickAfterAParseThatFreedTheTreeIsSafe) {
  form->Show();
  Parse(server.Url("/demo"));
  gui::TTreeNode* node = FindNode(*form->TreeView1, "THTMLBold");
  ASSERT_NE(node, nullptr);

  // The debug copy cannot be written (a file stands where its folder would be made): the load
  // has freed the old elements before it fails.
  temp.Write("plain", "a file, not a folder");
  setenv("TESSEL_DEBUG_DIR", (temp / "plain").c_str(), 1);
  Press(*form->Button1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Cannot create folder"), std::string::npos) << shown[0];
  ASSERT_EQ(form->NodeElement(node), nullptr);
  EXPECT_NE(FindNode(*form->TreeView1, "THTMLBold"), nullptr);

  form->TreeView1->SetSelected(node);
  form->TreeView1->OnClick(form->TreeView1);
  EXPECT_EQ(Lines(form->Memo2->GetText()), Lines("Memo2"));
  EXPECT_EQ(Lines(form->Memo4->GetText()), Lines("Memo4"));
}

TEST_F(TesselDemoTest, SecondTransferWhileOneRunsIsRefusedAndTheFirstCompletes) {
  std::vector<std::string> refusals;
  auto progress = form->InternetHTTPRequest2->GetOnProgress();
  form->InternetHTTPRequest2->SetOnProgress([&](rtl::TObject* sender, inet::HINTERNET h, uint32_t p, uint32_t m,
                                                uint32_t code, const std::string& text, rtl::TDateTime e,
                                                rtl::TDateTime t, long double s, const std::string& u) {
    progress(sender, h, p, m, code, text, e, t, s, u);
    if (!refusals.empty()) return;
    for (gui::TButton* button : {form->Button1, form->Button2}) {
      try {
        button->Click();
        refusals.push_back("accepted");
      } catch (const rtl::Exception& e) {
        refusals.push_back(e.Message);
      }
    }
  });
  form->Edit1->SetText(server.Url("/demo"));
  form->Button2->Click();
  ASSERT_EQ(refusals.size(), 2u);
  for (const std::string& r : refusals) EXPECT_NE(r.find("still running"), std::string::npos) << r;
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  EXPECT_EQ(server.Hits("/demo"), 1);
  EXPECT_EQ(form->TreeView1->GetItems()->Count(), 0);
}

TEST_F(TesselDemoTest, AVeryDeepTreeIsAddedWithoutRecursion) {
  constexpr int kDepth = 20000;
  auto root = html::CreateRoot<html::THTMLElement>();
  html::THTMLDOMNode* parent = root.get();
  for (int i = 0; i < kDepth; ++i) parent = html::Create<html::THTMLElement>(nullptr, parent->ChildNodes.get());
  form->AddElementNodes(nullptr, root.get());
  EXPECT_EQ(form->TreeView1->GetItems()->Count(), kDepth + 1);
  form->TreeView1->GetItems()->Clear();
}

}  // namespace

// The font library keeps a cache for the whole run and never frees it; that is no leak of
// ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
