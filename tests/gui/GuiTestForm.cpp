/*
 * Builds the form used by the GUI tests from a text description and records what its handlers are
 * called for. ReadForm first runs SetUpGui, which initializes the GUI and registers the form class
 * with its handler names, because the text refers to both by name. Each handler adds to Log, then
 * the click handlers run the test's hook if one is set, while FormClose hands back the test's
 * chosen answer. ClickAt produces real mouse events for tests that need more than a direct call.
 */
#include "tests/gui/GuiTestForm.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"

namespace guitest {

namespace {
// Before any widget exists: the tests run without a screen.
const bool kOffscreen = [] {
  // The last argument replaces a value already in the environment, so a developer's own platform
  // setting does not bring up real windows.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();
}  // namespace

void TGuiForm::Button1Click(rtl::TObject* sender) {
  // Logged before the hook runs, so the entry stands even if the hook throws, and clicks nested in
  // the hook come after it. The cast is unchecked: the sender has to be a TComponent.
  Log.push_back(std::string("Button1Click ") + static_cast<rtl::TComponent*>(sender)->GetName());
  if (OnButton1) OnButton1();
}

void TGuiForm::Button2Click(rtl::TObject* sender) {
  Log.push_back(std::string("Button2Click ") + static_cast<rtl::TComponent*>(sender)->GetName());
  if (OnButton2) OnButton2();
}

void TGuiForm::TreeView1Click(rtl::TObject* sender) {
  Log.push_back(std::string("TreeView1Click ") + static_cast<rtl::TComponent*>(sender)->GetName());
  if (OnTreeView1) OnTreeView1();
}

void TGuiForm::FormClose(rtl::TObject* sender, gui::TCloseAction& action) {
  (void)sender;
  Log.push_back("FormClose");
  // The action is passed by reference, so this assignment is the reply to the closing form; a test
  // sets CloseAnswer before it closes.
  action = CloseAnswer;
}

// Runs again for every form read, so initializing and registering must both tolerate repeated
// calls.
void SetUpGui() {
  (void)kOffscreen;
  gui::InitializeGui();
  rtl::RegisterClass<TGuiForm, gui::TForm>("TGuiForm", [](rtl::TPropertyRegistrar<TGuiForm>& r) {
    // These strings must match the handler names in the description, such as OnClick =
    // Button1Click.
    r.Handler("Button1Click", &TGuiForm::Button1Click)
        .Handler("Button2Click", &TGuiForm::Button2Click)
        .Handler("TreeView1Click", &TGuiForm::TreeView1Click)
        .Handler("FormClose", &TGuiForm::FormClose);
  });
}

// The sizes fit together: Memo1 and Panel1 take 201 + 120 = 321 of the 600 height, leaving 279 for
// Panel2. In Panel1 the two memos end at 320 + 272 = 592, just clear of the controls at Left =
// 600.
const char* const kDemoLikeForm =
    "object Form1: TGuiForm\r\n"
    "  Left = 10\r\n"
    "  Top = 20\r\n"
    "  Width = 800\r\n"
    "  Height = 600\r\n"
    "  Caption = 'Form1'\r\n"
    "  OnClose = FormClose\r\n"
    "  object Memo1: TMemo\r\n"
    "    Align = alTop\r\n"
    "    Height = 201\r\n"
    "    ScrollBars = ssBoth\r\n"
    "    Lines.Strings = (\r\n"
    "      'Memo1')\r\n"
    "  end\r\n"
    "  object Panel1: TPanel\r\n"
    "    Top = 201\r\n"
    "    Height = 120\r\n"
    "    Align = alTop\r\n"
    "    object Button1: TButton\r\n"
    "      Left = 600\r\n"
    "      Top = 8\r\n"
    "      Caption = 'Parse'\r\n"
    "      OnClick = Button1Click\r\n"
    "    end\r\n"
    "    object Memo2: TMemo\r\n"
    "      Width = 320\r\n"
    "      Align = alLeft\r\n"
    "      Lines.Strings = (\r\n"
    "        'Memo2')\r\n"
    "    end\r\n"
    "    object Memo4: TMemo\r\n"
    "      Width = 272\r\n"
    "      Align = alLeft\r\n"
    "      Lines.Strings = (\r\n"
    "        'Memo4')\r\n"
    "    end\r\n"
    "    object Edit1: TEdit\r\n"
    "      Left = 600\r\n"
    "      Top = 40\r\n"
    "      Width = 190\r\n"
    "      Text = 'http://localhost/'\r\n"
    "    end\r\n"
    "    object Button2: TButton\r\n"
    "      Left = 600\r\n"
    "      Top = 72\r\n"
    "      Caption = 'Download'\r\n"
    "      OnClick = Button2Click\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Panel2: TPanel\r\n"
    "    Align = alClient\r\n"
    "    object TreeView1: TTreeView\r\n"
    "      Width = 344\r\n"
    "      Align = alLeft\r\n"
    "      OnClick = TreeView1Click\r\n"
    "    end\r\n"
    "    object Memo3: TMemo\r\n"
    "      Align = alClient\r\n"
    "      Lines.Strings = (\r\n"
    "        'Memo3')\r\n"
    "    end\r\n"
    "    object StatusBar1: TStatusBar\r\n"
    "      SimplePanel = True\r\n"
    "      SimpleText = 'Ready'\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

std::unique_ptr<TGuiForm> ReadForm(const char* text) {
  SetUpGui();
  std::unique_ptr<rtl::TComponent> root = rtl::ReadComponentFromText(text);
  // If the root is of another class the cast gives null, and root still owns and frees the object.
  // Ownership is released only after the cast succeeds, so exactly one pointer owns the form.
  auto* form = dynamic_cast<TGuiForm*>(root.get());
  if (form == nullptr) return nullptr;
  (void)root.release();
  return std::unique_ptr<TGuiForm>(form);
}

void ClickAt(QWidget* target, QPoint pos) {
  QPointF local(pos);
  QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers before it returns and does not take ownership, so the event can live on the
  // stack and its handlers have run by the next line.
  QCoreApplication::sendEvent(target, &press);
  // The buttons state describes what is held after the event: the left button for the press, none
  // for the release.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

}  // namespace guitest

// The font library keeps a cache for the whole run and never frees it; that is no leak of
// ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
