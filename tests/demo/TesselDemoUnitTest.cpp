// The demo's main form against the local HTTP server: read from its description, "Download",
// "Parse", tree clicks, progress texts, failures shown by the application and the form staying
// usable after them.
#include "demo/TesselDemoUnit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Application.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "tests/gui/MouseClick.h"
#include "platform/wininet/WinInet.h"
#include "tests/support/Certificates.h"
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

// A server answer held back until the test lets it go (or 20 s pass): while it is held, the
// client's transfer waits as it would for a slow server.
class TGate {
public:
  // Called by the server's handler; true when the test let the answer go.
  bool Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    const bool opened = changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    --waiting_;
    ++answered_;
    return opened;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Whether an answer is being held back now.
  [[nodiscard]] bool Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }
  // How many answers went out.
  [[nodiscard]] int Answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  int answered_ = 0;
  bool open_ = false;
};

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(watched, event);
  }
};

// What a memo shows, in the characters it shows (the plain-text reading would turn no-break
// spaces into blanks).
std::u16string Shown(gui::TMemo& memo) {
  QString raw = static_cast<QPlainTextEdit*>(memo.Widget())->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return raw.toStdU16String();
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
    server.Routes().Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
      gateOpenedByTest = gate.Wait();
      res.set_content(kPage, "text/html");
    });
    server.Start();
    form = demo::CreateForm1();
    rtl::Application->SetExceptionShower([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    gate.Open();
    rtl::Application->SetExceptionShower(nullptr);
    form.reset();
  }

  // Progress reports that show their text and nothing else: a transfer's only way to handle
  // the window's events is then its own wait.
  void QuietProgress() {
    auto show = [this](rtl::TObject*, inet::HINTERNET, uint32_t, uint32_t, uint32_t, const std::string& text,
                       rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
      form->StatusBar1->SetSimpleText(text);
    };
    form->HTMLDecoder1->SetOnProgress(show);
    form->InternetHTTPRequest1->SetOnProgress(show);
    form->InternetHTTPRequest2->SetOnProgress(show);
  }

  void Parse(const std::string& url) {
    form->Edit1->SetText(url);
    form->Button1->Click();
  }

  testsupport::TempDir temp;
  // Debug copies of parsed pages go to a folder of this test.
  testsupport::ScopedEnv debugDir{"TESSEL_DEBUG_DIR", temp.Path()};
  TGate gate;
  std::atomic<bool> gateOpenedByTest{false};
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

TEST_F(TesselDemoTest, PagesShowTheirCharactersAndKeepTheirBytes) {
  struct TPageRow {
    const char* name;
    std::string page;
    std::u16string paragraph;  // as the memos show it
  } rows[] = {
      {"utf-8", "<html><head><title>t</title></head><body><p>\xE5\xAE\x8B\xE4\xBD\x93 caf\xC3\xA9 \xE2\x82\xAC</p></body></html>",
       u"\u5B8B\u4F53 caf\u00E9 \u20AC"},
      {"windows-1252", "<html><head><title>t</title></head><body><p>\x93" "caf\xE9\x94 \x80 \xA0</p></body></html>",
       u"\u201C" u"caf\u00E9\u201D \u20AC \u00A0"},
  };
  form->Show();
  for (const TPageRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = std::string("/page-") + row.name;
    server.Routes().Get(path, [&row](const httplib::Request&, httplib::Response& res) {
      res.set_content(row.page, "text/html");
    });
    form->Edit1->SetText(server.Url(path));
    Press(*form->Button2);
    EXPECT_EQ(form->Memo1->GetText(), row.page);
    EXPECT_NE(Shown(*form->Memo1).find(row.paragraph), std::u16string::npos);

    Press(*form->Button1);
    EXPECT_NE(Shown(*form->Memo3).find(row.paragraph), std::u16string::npos);
    gui::TTreeNode* node = FindNode(*form->TreeView1, "THTMLParagraph");
    ASSERT_NE(node, nullptr);
    form->TreeView1->SetSelected(node);
    form->TreeView1->OnClick(form->TreeView1);
    EXPECT_EQ(Shown(*form->Memo2), row.paragraph);
    // The element's own bytes, not the widget's characters read back.
    EXPECT_EQ(form->Memo2->GetText(), dynamic_cast<html::THTMLElement*>(form->NodeElement(node))->GetInnerText());
  }
  EXPECT_TRUE(shown.empty()) << shown[0];

  // A URL typed by the user comes back as UTF-8.
  auto* edit = static_cast<QLineEdit*>(form->Edit1->Widget());
  edit->setText(QString::fromStdU16String(u"http://127.0.0.1/\u5B8B"));
  EXPECT_EQ(form->Edit1->GetText(), "http://127.0.0.1/\xE5\xAE\x8B");
}

TEST_F(TesselDemoTest, WhileTheServerIsSlowTheWindowRepaintsAndTakesInput) {
  form->Show();
  QuietProgress();
  TPaintCounter paints;
  form->Widget()->installEventFilter(&paints);
  auto* memo2 = static_cast<QPlainTextEdit*>(form->Memo2->Widget());
  memo2->moveCursor(QTextCursor::End);

  // Once the server holds its answer back, the user's input arrives: a key for Memo2, a
  // click on "Parse" and a repaint. The answer goes only when all three were handled.
  bool sent = false;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!gate.Waiting()) return;
    if (!sent) {
      sent = true;
      QCoreApplication::postEvent(memo2, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
      QWidget* parse = form->Button1->Widget();
      const QPointF at(parse->rect().center());
      QCoreApplication::postEvent(parse, new QMouseEvent(QEvent::MouseButtonPress, at, parse->mapToGlobal(at),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(parse, new QMouseEvent(QEvent::MouseButtonRelease, at, parse->mapToGlobal(at),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
      paints.Paints = 0;
      form->Widget()->update();
      return;
    }
    if (paints.Paints > 0 && !shown.empty() && form->Memo2->GetText().find('x') != std::string::npos) gate.Open();
  });
  ticker.start();
  form->Edit1->SetText(server.Url("/gate"));
  Press(*form->Button2);
  ticker.stop();

  EXPECT_TRUE(gateOpenedByTest);
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("still running"), std::string::npos) << shown[0];
  EXPECT_EQ(Lines(form->Memo2->GetText()), Lines("Memo2\r\nx"));
  EXPECT_EQ(server.Hits("/gate"), 1);
}

TEST_F(TesselDemoTest, ClosingTheFormDuringATransferEndsItQuietly) {
  for (gui::TButton* button : {form->Button2, form->Button1}) {
    SCOPED_TRACE(button->GetCaption());
    form->Show();
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (gate.Waiting()) form->Widget()->close();
    });
    ticker.start();
    form->Edit1->SetText(server.Url("/gate"));
    Press(*button);
    ticker.stop();
    // The transfer ended while the server still held its answer, and nothing was shown.
    EXPECT_EQ(gate.Answered(), 0);
    EXPECT_TRUE(shown.empty()) << shown[0];
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->Memo1->GetLines()->Count(), 0);
    EXPECT_EQ(form->TreeView1->GetItems()->Count(), 0);
  }
  // Going with its components, the form hears nothing more from them.
  form.reset();
  gate.Open();
}

TEST_F(TesselDemoTest, HttpsUrlDownloadsAndParses) {
  const testsupport::TestPki& pki = testsupport::SharedPki();
  wininet::SetTrustedCaFile(pki.caFile);
  struct TUntrust {
    ~TUntrust() { wininet::SetTrustedCaFile(""); }
  } untrust;
  testsupport::HttpServer secure(pki.good);
  secure.Routes().Get("/demo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kPage, "text/html");
  });
  secure.Start();

  form->Edit1->SetText(secure.Url("/demo"));
  form->Button2->Click();
  EXPECT_EQ(form->Memo1->GetText(), kPage);
  form->Button1->Click();
  EXPECT_NE(FindNode(*form->TreeView1, "THTMLBold"), nullptr);
  EXPECT_NE(form->Memo3->GetText().find("<b>bold</b>"), std::string::npos);
  EXPECT_EQ(secure.Hits("/demo"), 2);

  // Back to plain HTTP on the same host.
  Parse(server.Url("/demo"));
  EXPECT_EQ(server.Hits("/demo"), 1);
  // The form goes before the servers of this test: its session's kept-alive connections would
  // hold their workers until the keep-alive time ran out.
  form.reset();
}

TEST_F(TesselDemoTest, ASecondPortOnTheSameHostWorks) {
  testsupport::HttpServer other;
  other.Routes().Get("/demo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body><p>other</p></body></html>", "text/html");
  });
  other.Start();
  struct TRow {
    testsupport::HttpServer* server;
    const char* word;
  };
  for (const TRow& row : {TRow{&server, "bold"}, TRow{&other, "other"}, TRow{&server, "bold"}}) {
    SCOPED_TRACE(row.server->Port());
    const int hits = row.server->Hits("/demo");
    form->Edit1->SetText(row.server->Url("/demo"));
    form->Button2->Click();
    EXPECT_NE(form->Memo1->GetText().find(row.word), std::string::npos);
    form->Button1->Click();
    EXPECT_NE(form->Memo3->GetText().find(row.word), std::string::npos);
    EXPECT_EQ(row.server->Hits("/demo"), hits + 2);
  }
  // The form goes before the other server (see above).
  form.reset();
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
