#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FactoryFixtures.h"
#include "html/dom/Document.h"
#include "html/elements/ElementClasses.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace html {
namespace {

namespace fs = std::filesystem;
using testing::DumpTree;
using testing::TReportLog;

constexpr const char* kPage =
    "<html><head><title>T</title></head>\r\n<body><p>Hi <b>there</b></p>\n<form><input type=text></form></body></html>";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class DocumentLoadingTest : public ::testing::Test {
protected:
  testsupport::TempDir temp_;
  testsupport::ScopedEnv debugDir_{"TESSEL_DEBUG_DIR", temp_.Path().c_str()};
  TNodePtr<THTMLDocument> doc_ = CreateRoot<THTMLDocument>();
  [[nodiscard]] std::string DebugFolder() const { return temp_ / "debug"; }
};

TEST_F(DocumentLoadingTest, WithoutAutoParseOnlyTheSourceIsTaken) {
  doc_->SetAutoParse(false);
  ASSERT_EQ(doc_->GetChildCount(), 1);  // the initial frameset
  doc_->LoadFromText("<p>a\r\nb\rc\nd\n", true);
  EXPECT_EQ(doc_->GetSourceLines().Count(), 4);
  EXPECT_EQ(doc_->GetSourceLines().Strings(3), "d");
  EXPECT_TRUE(doc_->GetDumpSource());
  EXPECT_EQ(doc_->GetChildCount(), 0);
  EXPECT_EQ(doc_->GetFrameSet(), nullptr);
  EXPECT_EQ(doc_->GetParser(), nullptr);
  EXPECT_FALSE(fs::exists(DebugFolder()));
}

// After a parse the source lines read as the loaded lines, whichever way the list is used
// first and also through a reference kept from before the load, without an OnChange for their
// making; a change to them is what the next parse reads.
TEST_F(DocumentLoadingTest, SourceLinesReadAsLoadedAfterTheParse) {
  struct Row {
    const char* text;
    std::vector<std::string> lines;
  } rows[] = {
      {"<p>a\r\nb\rc\nd\n", {"<p>a", "b", "c", "d"}},
      {"<html>\r\n<?php x ?>\r\n<body><p>Hi</p></body>\r\n</html>", {"<html>", "<?php x ?>", "<body><p>Hi</p></body>", "</html>"}},
      {"", {}},
      // The parse blanks the stray quote in its own text; the lines keep it.
      {"<a href=x\"y>t</a>\r\n<p>", {"<a href=x\"y>t</a>", "<p>"}},
  };
  using TRead = std::function<void(rtl::TStringList&, const std::vector<std::string>&)>;
  const TRead reads[] = {
      [](rtl::TStringList& l, const std::vector<std::string>& want) { EXPECT_EQ(l.Count(), int32_t(want.size())); },
      [](rtl::TStringList& l, const std::vector<std::string>& want) {
        std::string text;
        for (const std::string& line : want) text += line + "\r\n";
        EXPECT_EQ(l.GetText(), text);
      },
      [](rtl::TStringList& l, const std::vector<std::string>& want) {
        if (!want.empty()) {
          EXPECT_EQ(l.IndexOf(want.back()), int32_t(want.size()) - 1);
        }
      },
      [](rtl::TStringList& l, const std::vector<std::string>& want) {
        rtl::TStringList copy;
        copy.Assign(&l);
        EXPECT_EQ(copy.Count(), int32_t(want.size()));
      },
  };
  for (const Row& row : rows) {
    for (const TRead& read : reads) {
      SCOPED_TRACE(row.text);
      auto doc = CreateRoot<THTMLDocument>();
      rtl::TStringList& kept = doc->GetSourceLines();
      int changes = 0;
      doc->LoadFromText(row.text, false);
      kept.OnChange = [&changes](rtl::TObject*) { ++changes; };
      read(kept, row.lines);
      EXPECT_EQ(changes, 0);
      ASSERT_EQ(kept.Count(), int32_t(row.lines.size()));
      for (size_t i = 0; i < row.lines.size(); ++i) EXPECT_EQ(kept.Strings(int32_t(i)), row.lines[i]);
      EXPECT_EQ(&kept, &doc->GetSourceLines());
    }
  }
  // A change made to the lines after the parse is what Parse reads, and what the lines hold
  // after it; the tree and the lines stay right through a reload too.
  doc_->LoadFromText("<p>one</p>", false);
  doc_->GetSourceLines().Add("<b>two</b>");
  doc_->Parse();
  EXPECT_EQ(doc_->GetSourceLines().GetText(), "<p>one</p>\r\n<b>two</b>\r\n");
  EXPECT_NE(doc_->GetOuterHTML().find("two"), std::string::npos);
  doc_->LoadFromText("<i>three</i>", false);
  EXPECT_EQ(doc_->GetSourceLines().GetText(), "<i>three</i>\r\n");
  EXPECT_EQ(doc_->GetOuterHTML().find("two"), std::string::npos);
}

// A load raises the lines' OnChange once, as setting their text does, and the lines read
// right inside the handler; a NUL ends the text there as it ends the lines.
TEST_F(DocumentLoadingTest, LoadReportsTheNewLinesOnce) {
  for (bool autoParse : {false, true}) {
    SCOPED_TRACE(autoParse);
    auto doc = CreateRoot<THTMLDocument>();
    doc->SetAutoParse(autoParse);
    int changes = 0;
    std::vector<std::string> seen;
    doc->GetSourceLines().OnChange = [&](rtl::TObject* sender) {
      ++changes;
      auto& lines = *static_cast<rtl::TStringList*>(sender);
      seen.clear();
      for (int32_t i = 0; i < lines.Count(); ++i) seen.push_back(lines.Strings(i));
    };
    const std::string text("<p>a</p>\nb\r\n\r\0<i>c", 17);
    doc->LoadFromText(text, false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"<p>a</p>", "b", ""}));
    EXPECT_EQ(doc->GetSourceLines().GetText(), "<p>a</p>\r\nb\r\n\r\n");
  }
  // Texts whose lines end in LF alone read as the same lines as through the list's SetText.
  for (const char* text : {"", "\n", "\n\n", "a", "a\n", "a\nb", "<p>a\n\n</p>\n", "x\n\ny"}) {
    SCOPED_TRACE(text);
    auto doc = CreateRoot<THTMLDocument>();
    doc->LoadFromText(text, false);
    rtl::TStringList lines;
    lines.SetText(text);
    EXPECT_EQ(doc->GetSourceLines().GetText(), lines.GetText());
    ASSERT_EQ(doc->GetSourceLines().Count(), lines.Count());
  }
}

TEST_F(DocumentLoadingTest, ParseBuildsTypedTreeAndDropsTheParser) {
  TReportLog log;
  log.Attach(*doc_);
  doc_->LoadFromText(kPage, false);
  EXPECT_EQ(doc_->GetParser(), nullptr);
  EXPECT_FALSE(fs::exists(DebugFolder()));
  EXPECT_EQ(DumpTree(doc_.get()),
            "THTMLhtml\n"
            " THTMLHeader\n"
            "  THTMLBase\n"
            "  THTMLTitle\n"
            "   THTMLPlainText \"T\"\n"
            " THTMLBody\n"
            "  THTMLParagraph\n"
            "   THTMLPlainText \"Hi \"\n"
            "   THTMLBold\n"
            "    THTMLPlainText \"there\"\n"
            "  THTMLForm\n"
            "   THTMLEditBox\n");
  EXPECT_NE(doc_->GetHeader(), nullptr);
  EXPECT_NE(doc_->GetBody(), nullptr);
  EXPECT_EQ(doc_->GetFormCount(), 1);
  // The body wrote the document's URL into the base the parse gave the head.
  EXPECT_EQ(doc_->GetHeader()->GetChild(0)->GetAttribute("href"), "http://");
  std::vector<std::string> times;
  for (const std::string& l : log.Lines)
    if (l.rfind("time ", 0) == 0) times.push_back(l);
  EXPECT_EQ(times, (std::vector<std::string>{"time inital SGML Parsing", "time SGML Tag Prop Calc",
                                             "time SGML Tag Matching", "time SGML Tree Building and Err Fixing",
                                             "time HTML min Requirements Control", "time Missing HTML tags Fixing",
                                             "time DOM Element Creation"}));

  // A second load replaces the tree; an empty text gives an empty source and a tree the
  // phases make from nothing.
  doc_->LoadFromText("", false);
  EXPECT_EQ(doc_->GetSourceLines().Count(), 0);
  EXPECT_EQ(doc_->GetFormCount(), 0);
  EXPECT_EQ(doc_->GetParser(), nullptr);
}

TEST_F(DocumentLoadingTest, DebugCopyIsWrittenAndReplaced) {
  doc_->LoadFromText("<p>one\n", true);
  const std::string name = doc_->GetDumpFileName();
  EXPECT_EQ(name, DebugFolder() + "/orginal_doc.html");
  EXPECT_EQ(ReadFile(name), "<p>one\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(DebugFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_GT(doc_->GetChildCount(), 0);

  doc_->LoadFromText("<p>two", true);
  EXPECT_EQ(ReadFile(name), "<p>two\r\n");
}

TEST(DebugCopyNameTest, NameCases) {
  const std::string long150 = "http://example.com/" + std::string(131, 'a');
  struct Row {
    std::string url;
    std::string name;
  } rows[] = {
      {"http://", "orginal_doc.html"},
      {"http://www.example.com/dir/page.php?id=7", "www_example_com_dir_page_php_id_7.html"},
      {"https://example.com/", "https___example_com_.html"},
      {"HTTP://Example.com/a%20b#top~x", "Example_com_a%20b#top~x.html"},
      {"http://a.b/x=1&y=2;z:3,w\\v*u-t+s@r", "a_b_x_1_y_2_z_3_w_v_u_t_s_r.html"},
      {long150, std::string(long150.substr(7, 93)).replace(7, 1, "_").replace(11, 1, "_") + ".html"},
      // User name and password never reach the file name.
      {"http://user:secret@example.com/p", "example_com_p.html"},
      {"ftp://anonymous@host/a@b", "ftp___host_a_b.html"},
      {"http://example.com/?mail=a@b", "example_com__mail_a_b.html"},
      // Nothing that names a folder survives.
      {"http://../../etc/passwd", "______etc_passwd.html"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(detail::DebugCopyName(row.url), row.name);
  }
}

TEST_F(DocumentLoadingTest, FailedDebugCopyEndsTheLoad) {
  // Nothing planted where the copy would go is written through or waited for: a symbolic
  // link, a hard link to a file elsewhere, a FIFO without a reader; a file in place of the
  // folder cannot be written through either.
  const std::string target = temp_ / "target";
  std::ofstream(target) << "keep";
  testsupport::TempDir symlinked, hardLinked, fifo, fileForFolder;
  const struct {
    const testsupport::TempDir& base;
    const char* reason;
  } rows[] = {
      {symlinked, "A symbolic link stands in its place"},
      {hardLinked, "It has more than one link"},
      {fifo, "It is not a regular file"},
      {fileForFolder, "Not a directory"},
  };
  for (const auto& row : {symlinked.Path(), hardLinked.Path(), fifo.Path()})
    ASSERT_TRUE(fs::create_directory(row + "/debug"));
  fs::create_symlink(target, symlinked / "debug/orginal_doc.html");
  fs::create_hard_link(target, hardLinked / "debug/orginal_doc.html");
  ASSERT_EQ(::mkfifo((fifo / "debug/orginal_doc.html").c_str(), 0600), 0);
  std::ofstream(fileForFolder / "debug") << "not a folder";

  for (const auto& row : rows) {
    SCOPED_TRACE(row.base.Path());
    testsupport::ScopedEnv env("TESSEL_DEBUG_DIR", row.base.Path().c_str());
    auto doc = CreateRoot<THTMLDocument>();
    try {
      doc->LoadFromText("<p>x", true);
      ADD_FAILURE() << "the copy was written";
    } catch (const rtl::EFCreateError& e) {
      EXPECT_NE(e.Message.find(row.base / "debug/"), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find(row.reason), std::string::npos) << e.Message;
    }
    EXPECT_EQ(doc->GetSourceLines().Count(), 1);
    EXPECT_EQ(doc->GetChildCount(), 0);
    EXPECT_EQ(doc->GetParser(), nullptr);
  }
  EXPECT_EQ(ReadFile(target), "keep");
}

// Without TESSEL_DEBUG_DIR the copies go into the user's cache folder; the folders that are
// missing are made, private to the user, and one that cannot be made is named with the cause.
TEST_F(DocumentLoadingTest, DebugCopiesGoToTheUsersCacheFolder) {
  testsupport::ScopedEnv noDir("TESSEL_DEBUG_DIR", nullptr);
  {
    testsupport::ScopedEnv cache("XDG_CACHE_HOME", (temp_ / "cache/deep").c_str());
    doc_->LoadFromText("<p>x", true);
    EXPECT_EQ(ReadFile(temp_ / "cache/deep/tessel/debug/orginal_doc.html"), "<p>x\r\n");
    for (const char* folder : {"cache", "cache/deep", "cache/deep/tessel", "cache/deep/tessel/debug"}) {
      struct stat st {};
      ASSERT_EQ(::stat((temp_ / folder).c_str(), &st), 0) << folder;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
  }
  testsupport::ScopedEnv noCache("XDG_CACHE_HOME", nullptr);
  testsupport::ScopedEnv home("HOME", temp_.Path().c_str());
  EXPECT_EQ(detail::DebugFolder(), temp_ / ".cache/tessel/debug/");

  std::ofstream(temp_ / ".cache") << "a file where the folder should be";
  try {
    doc_->LoadFromText("<p>y", true);
    ADD_FAILURE() << "the copy was written";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message, "Cannot create folder \"" + (temp_ / ".cache/tessel/debug/") + "\". Not a directory");
  }
}

TEST_F(DocumentLoadingTest, CancelledParseLeavesNoParserAndNoTree) {
  TReportLog log;
  log.Attach(*doc_);
  log.Cancel = [](const std::string& msg) { return msg.rfind("there is no sutiable begin tag", 0) == 0; };
  EXPECT_THROW(doc_->LoadFromText("<p>a</b></p>", false), rtl::EAbort);
  EXPECT_EQ(doc_->GetParser(), nullptr);
  EXPECT_EQ(doc_->GetChildCount(), 0);
  EXPECT_EQ(doc_->GetSourceLines().Count(), 1);
}

TEST_F(DocumentLoadingTest, SecondLoadDuringAParseIsRefused) {
  std::vector<std::string> refusals;
  THTMLElement* someElement = nullptr;
  bool parserSeen = false;
  doc_->OnParsingError = [&](THTMLParsedTag*, const std::string& msg, int32_t, int32_t, int32_t, bool&) {
    if (msg.rfind("DOM Element Creation", 0) != 0) return;
    parserSeen = doc_->GetParser() != nullptr;
    someElement = doc_->GetChild(0);
    auto attempt = [&](auto&& call) {
      try {
        call();
      } catch (const rtl::Exception& e) {
        refusals.push_back(e.Message);
      }
    };
    attempt([&] { doc_->LoadFromText("<p>other", false); });
    attempt([&] { doc_->Parse(); });
    attempt([&] { someElement->SetInnerHTML("<b>x</b>"); });
  };
  doc_->LoadFromText(kPage, false);
  EXPECT_TRUE(parserSeen);
  EXPECT_EQ(refusals, std::vector<std::string>(3, "A load or parse is already running on this document"));
  // The first load finished undisturbed.
  EXPECT_EQ(doc_->GetSourceLines().Strings(0), "<html><head><title>T</title></head>");
  EXPECT_EQ(doc_->GetFormCount(), 1);
  EXPECT_EQ(doc_->GetParser(), nullptr);
}

// The document that owns the elements at node: the nearest document among its ancestors.
THTMLDOMNode* NearestDocument(THTMLDOMNode* node) {
  for (THTMLDOMNode* p = node->GetParentNode(); p; p = p->GetParentNode())
    if (p->GetNodeKind() == nkDocument) return p;
  return nullptr;
}

// Every element belongs to its document (a frame's inner document owns its own frameset), and
// the registries hold exactly the typed elements of the tree.
void CheckInvariants(THTMLDocument& doc) {
  size_t forms = 0, tables = 0, anchors = 0, images = 0;
  for (THTMLDOMNode* node : *doc.AllNodes) {
    ASSERT_NE(node, nullptr);
    THTMLDOMNode* owner = node->GetNodeKind() == nkDocument ? node : NearestDocument(node);
    ASSERT_EQ(node->GetOwnerDocument(), owner) << static_cast<THTMLElement*>(node)->ClassName();
    if (owner != &doc) continue;
    if (dynamic_cast<THTMLForm*>(node)) ++forms;
    if (dynamic_cast<THTMLTable*>(node)) ++tables;
    if (dynamic_cast<THTMLAnchor*>(node)) ++anchors;
    if (dynamic_cast<THTMLImage*>(node)) ++images;
  }
  EXPECT_EQ(size_t(doc.Forms->GetCount()), forms);
  EXPECT_EQ(size_t(doc.Tables->GetCount()), tables);
  EXPECT_EQ(size_t(doc.Anchors->GetCount()), anchors);
  EXPECT_EQ(size_t(doc.Images->GetCount()), images);
  for (THTMLNodeCollection* registry :
       {static_cast<THTMLNodeCollection*>(doc.Forms.get()), static_cast<THTMLNodeCollection*>(doc.Tables.get()),
        static_cast<THTMLNodeCollection*>(doc.Anchors.get()), static_cast<THTMLNodeCollection*>(doc.Images.get())})
    for (THTMLDOMNode* node : *registry) EXPECT_GE(doc.AllNodes->IndexOf(node), 0);
}

// The texts a load gives its elements (tag texts, names, leading texts, text runs) stay
// readable for as long as the element lives, whatever becomes of the document; a text set on
// one element changes that element alone.
TEST_F(DocumentLoadingTest, ElementTextsOutliveTheirLoad) {
  doc_->LoadFromText(kPage, false);
  THTMLElement* body = doc_->GetBody();
  ASSERT_NE(body, nullptr);
  THTMLElement* paragraph = body->GetChild(0);
  ASSERT_EQ(paragraph->GetTagStr(), "<p>");
  THTMLElement* form = body->GetChild(1);
  EXPECT_EQ(form->LeadingText, "\r\n");
  NodeRef formRef(form);

  // A subtree moved into another document by inner HTML keeps its texts there.
  auto other = CreateRoot<THTMLDocument>();
  other->LoadFromText("<html><body><div>x</div></body></html>", false);
  THTMLElement* div = other->GetBody()->GetChild(0);
  div->SetInnerHTML(body->GetInnerHTML());

  // A node taken out of the tree by hand, then the document reloaded and freed.
  body->RemoveChild(paragraph);
  TNodePtr<THTMLElement> taken(paragraph);
  THTMLElement* bold = paragraph->GetChild(1);
  paragraph->GetChild(0)->InnerHTMLText = "changed ";
  doc_->LoadFromText("<p>other</p>", false);
  EXPECT_FALSE(formRef);
  doc_.reset();
  EXPECT_EQ(paragraph->GetTagStr(), "<p>");
  EXPECT_EQ(paragraph->TagName, "p");
  EXPECT_EQ(paragraph->GetChild(0)->InnerHTMLText, "changed ");
  EXPECT_EQ(bold->GetTagStr(), "<b>");
  EXPECT_EQ(bold->GetChild(0)->InnerHTMLText, "there");
  taken.reset();
  std::vector<std::string> moved;
  for (THTMLDOMNode* n : *div->AllNodes) moved.emplace_back(n->GetTagStr());
  EXPECT_NE(std::find(moved.begin(), moved.end(), "<b>"), moved.end());

  // A frame's inner document loads a page of its own and goes with its frame.
  auto framed = CreateRoot<THTMLDocument>();
  framed->LoadFromText("<html><frameset><frame src=a.html></frameset></html>", false);
  ASSERT_EQ(framed->Frames->GetCount(), 1);
  auto* frame = static_cast<THTMLElement*>(framed->Frames->GetItem(0));
  auto* inner = static_cast<THTMLDocument*>(frame->GetChild(0));
  ASSERT_EQ(inner->GetNodeKind(), nkDocument);
  inner->SetAutoParse(true);
  inner->LoadFromText("<html><body><p class=x>in</p></body></html>", false);
  THTMLElement* innerParagraph = inner->GetBody()->GetChild(0);
  EXPECT_EQ(innerParagraph->GetTagStr(), "<p class=x>");
  NodeRef innerRef(innerParagraph);
  Destroy(frame);
  EXPECT_FALSE(innerRef);
  EXPECT_EQ(framed->Frames->GetCount(), 0);
}

// The attribute lines a load gives an element read as the tag's lines however they are read
// first, also once the element has left its document and the document is gone; a change made
// to one element's list changes that element alone.
TEST_F(DocumentLoadingTest, AttributeLinesReadAsTheTagsAfterTheLoad) {
  const char* page =
      "<html><body><div id=a class=\"x y\" hidden title='t'>1</div><div id=a class=\"x y\" hidden title='t'>2</div>"
      "<span data-v=1 DATA-V=2>3</span></body></html>";
  const std::vector<std::string> divLines{"id=a", "class=\"x y\"", "hidden", "title='t'"};
  using TRead = std::function<void(THTMLElement&)>;
  const TRead reads[] = {
      [](THTMLElement& e) { EXPECT_EQ(e.GetAttribute("CLASS"), "x y"); },
      [](THTMLElement& e) { EXPECT_EQ(e.Attributes->IndexOfName("title"), 3); },
      [](THTMLElement& e) { EXPECT_EQ(e.GetOuterHTML().find("<div id=a class=\"x y\" hidden title='t'>"), 0u); },
      [](THTMLElement& e) { EXPECT_EQ(e.GetTitle(), "t"); },
  };
  for (const TRead& read : reads) {
    auto doc = CreateRoot<THTMLDocument>();
    doc->ReFormatOutputHTML = false;
    doc->LoadFromText(page, false);
    THTMLElement* body = doc->GetBody();
    ASSERT_NE(body, nullptr);
    THTMLElement* first = body->GetChild(0);
    THTMLElement* second = body->GetChild(1);
    read(*first);
    ASSERT_EQ(first->Attributes->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(first->Attributes->Strings(i), divLines[size_t(i)]);
    // A repeated name reads its first value.
    EXPECT_EQ(body->GetChild(2)->GetAttribute("data-v"), "1");

    int changes = 0;
    first->Attributes->OnChange = [&changes](rtl::TObject*) { ++changes; };
    first->SetAttribute("id", "b");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(first->GetAttribute("id"), "b");
    EXPECT_EQ(second->GetAttribute("id"), "a");

    // Taken out and read after the document is gone.
    body->RemoveChild(second);
    TNodePtr<THTMLElement> taken(second);
    doc.reset();
    ASSERT_EQ(second->Attributes->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(second->Attributes->Strings(i), divLines[size_t(i)]);
  }
  // A list never read goes with its element, in a node freed alone and in a whole tree.
  doc_->LoadFromText(page, false);
  Destroy(doc_->GetBody()->GetChild(0));
  EXPECT_EQ(doc_->GetBody()->GetChildCount(), 2);
  doc_.reset();
}

TEST(DocumentLoadingCorpusTest, EveryPageLoadsIntoAConsistentTree) {
  const fs::path dir = fs::path(TESSEL_CORPUS_DIR) / "pages";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string source = ReadFile(entry.path().string());
    auto doc = CreateRoot<THTMLDocument>();
    doc->LoadFromText(source, false);
    EXPECT_EQ(doc->GetParser(), nullptr);
    ASSERT_GT(doc->GetChildCount(), 0);
    CheckInvariants(*doc);

    // The written HTML is input the decoder takes again, into a tree of the same kinds.
    const std::string html = doc->GetOuterHTML();
    auto again = CreateRoot<THTMLDocument>();
    again->LoadFromText(html, false);
    CheckInvariants(*again);
    EXPECT_EQ(again->GetFormCount(), doc->GetFormCount());
    EXPECT_EQ(again->GetTableCount(), doc->GetTableCount());
  }
}

}  // namespace
}  // namespace html
