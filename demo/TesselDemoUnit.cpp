/*
 * Builds the demo's form from its text description and turns clicks into transfers whose results
 * fill the memos and the tree. CreateForm1 registers the classes and reads the description, and
 * Loaded then binds the component fields that the handlers use. Both buttons work through
 * RunTransfer, whose guard and close flag are shared with DoClose, because progress reports
 * process window messages and so let clicks and closing arrive in the middle of a transfer. Tree
 * nodes carry pointers into nodeElements_, so the two are filled and emptied together.
 */
#include "demo/TesselDemoUnit.h"

#include <mutex>
#include <utility>

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Streams.h"

namespace demo {

namespace {

// A component that is absent and one of another class both end in the same exception, since the
// cast gives nullptr for either.
template <class T>
T* FindField(TForm1& form, const char* name) {
  auto* component = dynamic_cast<T*>(form.FindComponent(name));
  if (component == nullptr) throw rtl::Exception(std::string("Form1 has no component ") + name);
  return component;
}

}  // namespace

// For example, 1 of 3 gives " %33". Progress is not capped, so 3 of 2 gives " %150".
std::string ProgressText(const std::string& statusText, uint32_t progress, uint32_t maximum) {
  if (maximum == 0) return statusText;
  // Computed in 64 bits: progress * 100 must not wrap for bodies above 42 MB.
  uint64_t percent = uint64_t(progress) * 100 / maximum;
  return statusText + " %" + std::to_string(percent);
}

class TForm1::TTransferGuard {
public:
  // A refusal throws before the flag is set, and a constructor that throws gets no destructor
  // call, so the transfer already running keeps its mark.
  explicit TTransferGuard(TForm1& form) : form_(form) {
    if (form_.transferRunning_) throw rtl::Exception("A download or parse is still running; wait until it ends.");
    form_.transferRunning_ = true;
  }
  ~TTransferGuard() { form_.transferRunning_ = false; }
  TTransferGuard(const TTransferGuard&) = delete;
  TTransferGuard& operator=(const TTransferGuard&) = delete;

private:
  TForm1& form_;
};

TForm1::TForm1(rtl::TComponent* owner) : TForm(owner) {}

// The components outlive this part of the form: their last reports (a handle closing as they
// are destroyed) must find no handler of it. The tree goes next: its nodes point into
// nodeElements_.
TForm1::~TForm1() {
  // The fields are still nullptr if the form is destroyed before Loaded has found them, hence the
  // checks.
  if (HTMLDecoder1 != nullptr) HTMLDecoder1->SetOnProgress(nullptr);
  for (inet::TInternetHTTPRequest* request : {InternetHTTPRequest1, InternetHTTPRequest2})
    if (request != nullptr) request->SetOnProgress(nullptr);
  ClearTree();
}

template <class F>
void TForm1::RunTransfer(F&& transfer) {
  // The guard must come before the reset below: a refused second click then leaves the close flag
  // of the running transfer alone.
  TTransferGuard guard(*this);
  closedDuringTransfer_ = false;
  try {
    transfer();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (...) {
    // Only a failure is converted. A transfer that completes although the form was closed returns
    // normally.
    if (closedDuringTransfer_) rtl::Abort();
    throw;
  }
}

void TForm1::DoClose(gui::TCloseAction& action) {
  TForm::DoClose(action);
  // The base class has run first and may have set caNone; the form then stays open and its
  // transfer goes on.
  if (action == gui::caNone || !transferRunning_) return;
  // The waiting layer call sees its handle closed and returns; the running Execute then raises.
  closedDuringTransfer_ = true;
  // Nothing records which button started the transfer, so both requests are closed.
  InternetHTTPRequest1->Close();
  InternetHTTPRequest2->Close();
}

void TForm1::Loaded() {
  TForm::Loaded();
  Memo1 = FindField<gui::TMemo>(*this, "Memo1");
  Panel1 = FindField<gui::TPanel>(*this, "Panel1");
  Button1 = FindField<gui::TButton>(*this, "Button1");
  Memo2 = FindField<gui::TMemo>(*this, "Memo2");
  Memo4 = FindField<gui::TMemo>(*this, "Memo4");
  Edit1 = FindField<gui::TEdit>(*this, "Edit1");
  Button2 = FindField<gui::TButton>(*this, "Button2");
  Panel2 = FindField<gui::TPanel>(*this, "Panel2");
  TreeView1 = FindField<gui::TTreeView>(*this, "TreeView1");
  Memo3 = FindField<gui::TMemo>(*this, "Memo3");
  StatusBar1 = FindField<gui::TStatusBar>(*this, "StatusBar1");
  HTMLDecoder1 = FindField<html::THTMLDecoder>(*this, "HTMLDecoder1");
  InternetHTTPRequest1 = FindField<inet::TInternetHTTPRequest>(*this, "InternetHTTPRequest1");
  InternetConnection1 = FindField<inet::TInternetConnection>(*this, "InternetConnection1");
  InternetSession1 = FindField<inet::TInternetSession>(*this, "InternetSession1");
  InternetHTTPRequest2 = FindField<inet::TInternetHTTPRequest>(*this, "InternetHTTPRequest2");
}

void TForm1::Button1Click(rtl::TObject* Sender) {
  (void)Sender;
  RunTransfer([this] {
    // Copied once, because events run during the load and the user may edit the field before the
    // second use.
    const std::string url = Edit1->GetText();
    InternetHTTPRequest1->SetURL(url);
    HTMLDecoder1->SetURL(url);
    // Reached only if the load did not throw; after a failure the old tree stays, and its weak
    // references answer for freed elements.
    ClearTree();
    html::THTMLDocument* document = HTMLDecoder1->GetDocument();
    AddElementNodes(nullptr, document);
    Memo3->GetLines()->Clear();
    Memo3->SetText(document->GetOuterHTML());
  });
}

void TForm1::Button2Click(rtl::TObject* Sender) {
  (void)Sender;
  RunTransfer([this] {
    InternetHTTPRequest2->SetURL(Edit1->GetText());
    InternetHTTPRequest2->Open();
    auto stream = std::make_unique<rtl::TStringStream>();
    InternetHTTPRequest2->Execute(stream.get());
    // Set only after Execute has returned, so a failed download leaves the previous text in place.
    Memo1->SetText(stream->DataString());
  });
}

void TForm1::TreeView1Click(rtl::TObject* Sender) {
  (void)Sender;
  gui::TTreeNode* node = TreeView1->GetSelected();
  if (node == nullptr) return;
  // The cast gives nullptr both for a freed element and for a node that is not an element, and the
  // memos then keep their text.
  auto* element = dynamic_cast<html::THTMLElement*>(NodeElement(node));
  if (element == nullptr) return;
  Memo2->SetText(element->GetInnerText());
  Memo4->SetText(element->GetOuterHTML());
}

void TForm1::HTMLDecoder1Progress(rtl::TObject* Sender, inet::HINTERNET hInet, uint32_t Progress,
                                  uint32_t ProgressMax, uint32_t StatusCode, const std::string& StatusText,
                                  rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime, long double Speed,
                                  const std::string& SpeedUnit) {
  (void)Sender, (void)hInet, (void)StatusCode, (void)ElapsedTime, (void)EstimatedTime, (void)Speed, (void)SpeedUnit;
  ShowProgress(StatusText, Progress, ProgressMax);
}

void TForm1::InternetHTTPRequest2Progress(rtl::TObject* Sender, inet::HINTERNET hInet, uint32_t Progress,
                                          uint32_t ProgressMax, uint32_t StatusCode, const std::string& StatusText,
                                          rtl::TDateTime ElapsedTime, rtl::TDateTime EstimatedTime,
                                          long double Speed, const std::string& SpeedUnit) {
  (void)Sender, (void)hInet, (void)StatusCode, (void)ElapsedTime, (void)EstimatedTime, (void)Speed, (void)SpeedUnit;
  ShowProgress(StatusText, Progress, ProgressMax);
}

void TForm1::ShowProgress(const std::string& statusText, uint32_t progress, uint32_t maximum) {
  StatusBar1->SetSimpleText(ProgressText(statusText, progress, maximum));
  // Clicks and closing are handled inside this call, so Button1Click, Button2Click or DoClose can
  // be entered while RunTransfer is still on the stack.
  rtl::Application->ProcessMessages();
}

void TForm1::AddElementNodes(gui::TTreeNode* parent, html::THTMLDOMNode* element) {
  if (element == nullptr) return;
  gui::TTreeNodes* items = TreeView1->GetItems();
  items->BeginUpdate();
  // Ending the update in a destructor keeps it paired with BeginUpdate even if adding a node
  // throws.
  struct TEndUpdate {
    gui::TTreeNodes* items;
    ~TEndUpdate() { items->EndUpdate(); }
  } endUpdate{items};

  // Breadth first: every node is added as the last child of its parent's tree node, so the
  // children of each element keep their order whatever the depth of the page.
  struct TPending {
    gui::TTreeNode* parent;
    html::THTMLDOMNode* element;
  };
  std::deque<TPending> pending{{parent, element}};
  while (!pending.empty()) {
    TPending next = pending.front();
    pending.pop_front();
    // The tree node stores this entry's address. Appending to a deque leaves references to its
    // existing entries valid; a vector would move them when it grows.
    html::NodeRef& ref = nodeElements_.emplace_back(next.element);
    gui::TTreeNode* node = items->AddChildObject(next.parent, next.element->ClassName(), &ref);
    const int32_t count = next.element->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
      html::THTMLDOMNode* child = next.element->ChildNodes->GetNode(i);
      if (child != nullptr) pending.push_back({node, child});
    }
  }
}

html::THTMLDOMNode* TForm1::NodeElement(const gui::TTreeNode* node) const {
  if (node == nullptr) return nullptr;
  const auto* ref = static_cast<const html::NodeRef*>(node->GetData());
  return ref == nullptr ? nullptr : ref->Get();
}

void TForm1::ClearTree() {
  if (TreeView1 != nullptr) TreeView1->GetItems()->Clear();
  nodeElements_.clear();
}

void RegisterForm1() {
  static std::once_flag once;
  // If a registration throws, call_once leaves the flag unset and the next call tries again.
  std::call_once(once, [] {
    gui::RegisterControls();
    inet::RegisterInternetComponents();
    inet::RegisterInternetHTTPRequest();
    html::RegisterHTMLDecoder();
    // Handlers are registered under these strings, so renaming a method does not change the name
    // it is found by.
    rtl::RegisterClass<TForm1, gui::TForm>("TForm1", [](rtl::TPropertyRegistrar<TForm1>& r) {
      r.Handler("Button1Click", &TForm1::Button1Click)
          .Handler("Button2Click", &TForm1::Button2Click)
          .Handler("TreeView1Click", &TForm1::TreeView1Click)
          .Handler("HTMLDecoder1Progress", &TForm1::HTMLDecoder1Progress)
          .Handler("InternetHTTPRequest2Progress", &TForm1::InternetHTTPRequest2Progress);
    });
  });
}

std::unique_ptr<TForm1> CreateForm1() {
  gui::InitializeGui();
  RegisterForm1();
  std::unique_ptr<rtl::TComponent> root = rtl::ReadComponentFromText(Form1Description);
  // Until the cast has succeeded root remains the owner, so the exception below also frees a
  // component of the wrong class. Ownership moves to the typed pointer only afterwards.
  auto* form = dynamic_cast<TForm1*>(root.get());
  if (form == nullptr) throw rtl::Exception("The form description does not describe a TForm1");
  (void)root.release();
  return std::unique_ptr<TForm1>(form);
}

}  // namespace demo
