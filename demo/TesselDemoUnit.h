// TForm1: the demo's main form. A URL typed into Edit1 is either downloaded as raw text into
// Memo1 ("Download") or loaded and parsed by the decoder ("Parse"); the parsed element tree
// then fills TreeView1, one node per element labelled with its class name, and the document's
// HTML fills Memo3. A click on a tree node shows that element's inner text in Memo2 and its
// outer HTML in Memo4. Every progress report of the transfers and of the parse goes to the
// status bar, with " %" and the whole percentage when the report has a maximum.
//
// The form and all its components are made from its form description (CreateForm1); the
// fields below are found by name once the description has been read, and the form owns
// every one of them.
//
// Tree nodes hold weak references to their elements: the next load of the document frees the
// elements whether or not it succeeds, and a click on a node whose element is gone changes
// nothing. Only one transfer runs at a time: the progress handlers process pending messages,
// and a transfer that waits for a slow server runs the window's events while it waits, so a
// second "Parse" or "Download" can be clicked while one runs; it is refused with an exception
// before it touches the shared connection. Closing the form while a transfer runs closes both
// requests, which ends the transfer at once; the click that started it then ends silently. A
// form that is destroyed first takes its handlers from the components, so no report of their
// last steps reaches it. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "html/HTMLDecoder.h"
#include "inet/LumoInternetAccess.h"
#include "platform/gui/Gui.h"

namespace demo {

// The form's own description text, as it is stored beside the unit.
extern const char* const Form1Description;

// The status bar text of one progress report: the status text alone when maximum is 0,
// otherwise followed by " %" and progress * 100 / maximum cut toward zero.
[[nodiscard]] std::string ProgressText(const std::string& statusText, uint32_t progress, uint32_t maximum);

class TForm1 : public gui::TForm {
public:
  explicit TForm1(rtl::TComponent* owner);
  ~TForm1() override;
  const char* ClassName() const override { return "TForm1"; }

  // Finds the fields once every component has been read.
  void Loaded() override;

  void Button1Click(rtl::TObject* Sender);
  void Button2Click(rtl::TObject* Sender);
  void TreeView1Click(rtl::TObject* Sender);
  void HTMLDecoder1Progress(rtl::TObject* Sender, inet::HINTERNET hInet, uint32_t Progress, uint32_t ProgressMax,
                            uint32_t StatusCode, const std::string& StatusText, rtl::TDateTime ElapsedTime,
                            rtl::TDateTime EstimatedTime, long double Speed, const std::string& SpeedUnit);
  void InternetHTTPRequest2Progress(rtl::TObject* Sender, inet::HINTERNET hInet, uint32_t Progress,
                                    uint32_t ProgressMax, uint32_t StatusCode, const std::string& StatusText,
                                    rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime, long double Speed,
                                    const std::string& SpeedUnit);

  // Adds a node for element as the last child of parent (at the top level for nullptr), then
  // the element's children below it in order, and theirs, to any depth without recursion.
  void AddElementNodes(gui::TTreeNode* parent, html::THTMLDOMNode* element);
  // The element a tree node stands for; nullptr when it has been freed since.
  [[nodiscard]] html::THTMLDOMNode* NodeElement(const gui::TTreeNode* node) const;

  gui::TMemo* Memo1 = nullptr;
  gui::TPanel* Panel1 = nullptr;
  gui::TButton* Button1 = nullptr;
  gui::TMemo* Memo2 = nullptr;
  gui::TMemo* Memo4 = nullptr;
  gui::TEdit* Edit1 = nullptr;
  gui::TButton* Button2 = nullptr;
  gui::TPanel* Panel2 = nullptr;
  gui::TTreeView* TreeView1 = nullptr;
  gui::TMemo* Memo3 = nullptr;
  gui::TStatusBar* StatusBar1 = nullptr;
  html::THTMLDecoder* HTMLDecoder1 = nullptr;
  inet::TInternetHTTPRequest* InternetHTTPRequest1 = nullptr;
  inet::TInternetConnection* InternetConnection1 = nullptr;
  inet::TInternetSession* InternetSession1 = nullptr;
  inet::TInternetHTTPRequest* InternetHTTPRequest2 = nullptr;

protected:
  // Closing while a transfer runs cancels it.
  void DoClose(gui::TCloseAction& action) override;

private:
  // Marks a transfer as running for its lifetime; refuses a second one.
  class TTransferGuard;

  // Runs transfer under a TTransferGuard; when the form was closed meanwhile, the failure of
  // the cancelled transfer becomes the silent abort.
  template <class F>
  void RunTransfer(F&& transfer);

  void ShowProgress(const std::string& statusText, uint32_t progress, uint32_t maximum);
  void ClearTree();

  // The elements of the tree nodes, one weak reference per node; a node's data points at its
  // entry. Cleared together with the tree.
  std::deque<html::NodeRef> nodeElements_;
  bool transferRunning_ = false;
  bool closedDuringTransfer_ = false;
};

// Registers TForm1 with its handlers, and the component classes its description names.
// Needs InitializeGui first; idempotent.
void RegisterForm1();

// Makes the form from its description (RegisterForm1 is called first). Exceptions of the
// reader and of the components' set-up pass on.
[[nodiscard]] std::unique_ptr<TForm1> CreateForm1();

}  // namespace demo
