// Forms read from and written to form descriptions: every control kind, its parent, its
// published values and its place after alignment.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;
using guitest::Find;

struct TPlace {
  const char* name;
  const char* parent;
  int32_t left, top, width, height;
};

TEST(RegistrationTest, ReadFormHasEveryControlInItsParentAndPlace) {
  auto form = guitest::ReadForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetCaption(), "Form1");
  EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "Form1");
  EXPECT_FALSE(form->GetVisible());
  EXPECT_FALSE(form->InState(rtl::csLoading));

  // 800 x 600: the top memo, the panel under it, the client panel filling the rest, and in
  // that one the status bar along the bottom before the tree view takes the left.
  const TPlace places[] = {
      {"Memo1", "Form1", 0, 0, 800, 201},       {"Panel1", "Form1", 0, 201, 800, 120},
      {"Panel2", "Form1", 0, 321, 800, 279},    {"Button1", "Panel1", 600, 8, 75, 25},
      {"Memo2", "Panel1", 0, 0, 320, 120},      {"Memo4", "Panel1", 320, 0, 272, 120},
      {"Edit1", "Panel1", 600, 40, 190, 21},    {"Button2", "Panel1", 600, 72, 75, 25},
      {"TreeView1", "Panel2", 0, 0, 344, 260},  {"Memo3", "Panel2", 344, 0, 456, 260},
      {"StatusBar1", "Panel2", 0, 260, 800, 19},
  };
  for (const TPlace& p : places) {
    SCOPED_TRACE(p.name);
    auto* c = Find<TControl>(*form, p.name);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetParent(), nullptr);
    EXPECT_EQ(c->GetParent()->GetName(), p.parent);
    EXPECT_EQ(c->Owner(), form.get());
    EXPECT_EQ(c->GetLeft(), p.left);
    EXPECT_EQ(c->GetTop(), p.top);
    EXPECT_EQ(c->GetWidth(), p.width);
    EXPECT_EQ(c->GetHeight(), p.height);
    // The widget sits where the control says, inside its parent's widget.
    EXPECT_EQ(c->Widget()->geometry(), QRect(p.left, p.top, p.width, p.height));
    EXPECT_EQ(c->Widget()->parentWidget(), c->GetParent()->Widget());
  }
  EXPECT_EQ(form->GetLeft(), 10);
  EXPECT_EQ(form->GetTop(), 20);
}

TEST(RegistrationTest, ReadValuesReachTheWidgetsAndEventsTheirHandlers) {
  auto form = guitest::ReadForm();
  ASSERT_NE(form, nullptr);
  for (const char* name : {"Memo1", "Memo2", "Memo3", "Memo4"}) {
    SCOPED_TRACE(name);
    auto* memo = Find<TMemo>(*form, name);
    ASSERT_EQ(memo->GetLines()->Count(), 1);
    EXPECT_EQ(memo->GetLines()->Strings(0), name);
    // Each added line ends with a break, as typed.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText().toStdString(), std::string(name) + "\n");
  }
  EXPECT_EQ(Find<TMemo>(*form, "Memo1")->GetScrollBars(), ssBoth);
  EXPECT_EQ(Find<TEdit>(*form, "Edit1")->GetText(), "http://localhost/");
  EXPECT_EQ(static_cast<QPushButton*>(Find<TButton>(*form, "Button2")->Widget())->text().toStdString(), "Download");
  EXPECT_EQ(Find<TStatusBar>(*form, "StatusBar1")->ShownText(), "Ready");
  EXPECT_EQ(rtl::HandlerName(Find<TButton>(*form, "Button1")->OnClick), "Button1Click");
  EXPECT_EQ(rtl::HandlerName(Find<TTreeView>(*form, "TreeView1")->OnClick), "TreeView1Click");
  EXPECT_EQ(rtl::HandlerName(form->OnClose), "FormClose");

  Find<TButton>(*form, "Button1")->Click();
  Find<TButton>(*form, "Button2")->Click();
  EXPECT_EQ(form->Log, (std::vector<std::string>{"Button1Click Button1", "Button2Click Button2"}));
}

TEST(RegistrationTest, WrittenFormReadsBackToTheSameDescription) {
  auto form = guitest::ReadForm();
  ASSERT_NE(form, nullptr);
  Find<TMemo>(*form, "Memo3")->GetLines()->SetText("first\r\nsecond");
  Find<TEdit>(*form, "Edit1")->SetText("http://127.0.0.1/");
  std::string written = rtl::WriteComponentText(*form);

  // Controls nest in their parents, in the order they joined them.
  EXPECT_NE(written.find("  object Panel1: TPanel\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("    object Button1: TButton\r\n"), std::string::npos) << written;
  EXPECT_LT(written.find("object Memo1"), written.find("object Panel1"));
  EXPECT_LT(written.find("object TreeView1"), written.find("object StatusBar1"));
  EXPECT_NE(written.find("      Lines.Strings = (\r\n        'first'\r\n        'second')\r\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("Align = alTop"), std::string::npos);
  EXPECT_NE(written.find("OnClick = TreeView1Click"), std::string::npos);
  // Values at their defaults are left out.
  EXPECT_EQ(written.find("Visible"), std::string::npos) << written;
  EXPECT_EQ(written.find("ClientWidth"), std::string::npos) << written;

  auto again = guitest::ReadForm(written.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(rtl::WriteComponentText(*again), written);
  EXPECT_EQ(Find<TMemo>(*again, "Memo3")->GetLines()->Count(), 2);
}

TEST(RegistrationTest, FailedReadFreesEveryControlItMade) {
  guitest::SetUpGui();
  // The error comes after a panel with children exists; under the sanitizers a control left
  // behind or freed twice fails the test.
  const char* text =
      "object Form1: TGuiForm\r\n"
      "  object Panel1: TPanel\r\n"
      "    Align = alClient\r\n"
      "    object Memo1: TMemo\r\n"
      "      Align = alTop\r\n"
      "    end\r\n"
      "    object Button1: TButton\r\n"
      "      OnClick = NoSuchHandler\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_THROW((void)rtl::ReadComponentFromText(text), rtl::EReadError);
  const char* badAlign =
      "object Form1: TGuiForm\r\n"
      "  object Memo1: TMemo\r\n"
      "    Align = alMiddle\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_THROW((void)rtl::ReadComponentFromText(badAlign), rtl::EReadError);
}

TEST(RegistrationTest, FormReadAsVisibleShowsWithItsControlsInPlace) {
  auto form = guitest::ReadForm(
      "object Form1: TGuiForm\r\n"
      "  Width = 300\r\n"
      "  Height = 200\r\n"
      "  Visible = True\r\n"
      "  object Memo1: TMemo\r\n"
      "    Align = alClient\r\n"
      "  end\r\n"
      "end\r\n");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Widget()->isVisible());
  auto* memo = Find<TMemo>(*form, "Memo1");
  EXPECT_TRUE(memo->Widget()->isVisible());
  EXPECT_EQ(memo->Widget()->geometry(), QRect(0, 0, 300, 200));
  EXPECT_NE(rtl::WriteComponentText(*form).find("Visible = True"), std::string::npos);
}

TEST(RegistrationTest, NewControlsAreLabelledWithTheirNames) {
  guitest::SetUpGui();
  TForm form(nullptr);
  form.SetName("Form2");
  auto* button = new TButton(&form);
  button->SetName("Button7");
  auto* memo = new TMemo(&form);
  memo->SetName("Memo7");
  auto* tree = new TTreeView(&form);
  tree->SetName("TreeView7");
  EXPECT_EQ(form.GetCaption(), "Form2");
  EXPECT_EQ(button->GetCaption(), "Button7");
  EXPECT_EQ(memo->GetText(), "Memo7");
  EXPECT_EQ(tree->GetText(), "");
  // A caption of its own stays when the name changes.
  button->SetCaption("Go");
  button->SetName("Button8");
  EXPECT_EQ(button->GetCaption(), "Go");
}

}  // namespace
