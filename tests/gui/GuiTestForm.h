// Shared by the gui tests: a form class with published handlers, the description of a form
// with every control kind, and real mouse clicks sent to widgets.
#pragma once

#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"

class QWidget;

namespace guitest {

class TGuiForm : public gui::TForm {
public:
  using TForm::TForm;
  const char* ClassName() const override { return "TGuiForm"; }

  void Button1Click(rtl::TObject* sender);
  void Button2Click(rtl::TObject* sender);
  void TreeView1Click(rtl::TObject* sender);
  void FormClose(rtl::TObject* sender, gui::TCloseAction& action);

  // What each handler does besides writing its line to Log.
  std::function<void()> OnButton1;
  std::function<void()> OnButton2;
  std::function<void()> OnTreeView1;
  gui::TCloseAction CloseAnswer = gui::caHide;
  std::vector<std::string> Log;
};

// Starts Qt (offscreen) and registers TGuiForm.
void SetUpGui();

// Form1 (800 x 600): Memo1 alTop 201 high; Panel1 alTop 120 high with Button1 "Parse",
// Memo2 alLeft 320 wide, Memo4 alLeft 272 wide, Edit1 and Button2 "Download"; Panel2 alClient
// with TreeView1 alLeft 344 wide, Memo3 alClient and StatusBar1 (simple panel, "Ready").
extern const char* const kDemoLikeForm;

[[nodiscard]] std::unique_ptr<TGuiForm> ReadForm(const char* text = kDemoLikeForm);

template <class T>
[[nodiscard]] T* Find(gui::TForm& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// A press and release of the left mouse button at pos of target, through Qt's event delivery.
void ClickAt(QWidget* target, QPoint pos);

}  // namespace guitest
