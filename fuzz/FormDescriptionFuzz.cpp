// Form descriptions: any text either reads into components or raises the reader's error with
// nothing left behind, and what was read writes out as a text that reads back and writes out
// the same again.
//
// Input: the description text. The classes it can name are this target's own: a form with two
// handlers, a panel that parents controls, and an item that publishes a property of every
// kind (text, list of lines, whole number, Boolean, enumeration, component link, event).
#include <functional>
#include <memory>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/StringList.h"
#include "tests/support/ControlFixtures.h"

namespace {

using namespace rtl;

using TFzEvent = std::function<void(TObject* sender)>;
enum TFzKind : uint8_t { fkNone, fkSome, fkAll };

class TFzItem : public TComponent {
public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TFzItem"; }
  TStrings* GetLines() { return &lines_; }
  void SetLines(const TStrings* v) { lines_.Assign(v); }
  TFzItem* GetLink() const { return link_; }
  void SetLink(TFzItem* v) {
    if (link_ != nullptr) link_->RemoveFreeNotification(this);
    link_ = v;
    if (v != nullptr) v->FreeNotification(this);
  }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == link_) link_ = nullptr;
  }

  std::string text;
  int32_t number = 0;
  bool flag = false;
  TFzKind kind = fkNone;
  TFzEvent onEvent;

private:
  TStringList lines_;
  TFzItem* link_ = nullptr;
};

class TFzPanel : public testsupport::TParentedControl<TFzItem> {
public:
  using TParentedControl::TParentedControl;
  const char* ClassName() const override { return "TFzPanel"; }
};

class TFzForm : public testsupport::TControlsFirstForm<TComponent> {
public:
  using TControlsFirstForm::TControlsFirstForm;
  const char* ClassName() const override { return "TFzForm"; }
  void FormClick(TObject*) {}
  void FormChange(TObject*) {}
};

void RegisterClasses() {
  RegisterClass<TFzItem>("TFzItem", [](TPropertyRegistrar<TFzItem>& r) {
    r.String("Text", &TFzItem::text, &TFzItem::text)
        .Strings("Lines", &TFzItem::GetLines, &TFzItem::SetLines)
        .Integer("Number", &TFzItem::number, &TFzItem::number)
        .Default(0)
        .Boolean("Flag", &TFzItem::flag, &TFzItem::flag)
        .Enumeration("Kind", &TFzItem::kind, &TFzItem::kind, {"fkNone", "fkSome", "fkAll"})
        .Component("Link", &TFzItem::GetLink, &TFzItem::SetLink)
        .Event("OnEvent", &TFzItem::onEvent, &TFzItem::onEvent);
  });
  RegisterClass<TFzPanel, TFzItem>("TFzPanel", [](auto&) {});
  RegisterClass<TFzForm>("TFzForm", [](TPropertyRegistrar<TFzForm>& r) {
    r.Handler("FormClick", &TFzForm::FormClick).Handler("FormChange", &TFzForm::FormChange);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterClasses(), true);
  (void)registered;
  const std::string_view text = fuzz::AsText(data, size);

  std::unique_ptr<TComponent> root;
  try {
    root = ReadComponentFromText(text);
  } catch (const Exception&) {
    return 0;
  }
  fuzz::Check(root != nullptr, "reading gave no component and no error", text);

  const std::string written = WriteComponentText(*root);
  std::unique_ptr<TComponent> again;
  try {
    again = ReadComponentFromText(written);
  } catch (const Exception& e) {
    fuzz::Fail("a written description does not read back", written + "\n" + e.Message);
  }
  fuzz::Check(WriteComponentText(*again) == written, "read -> write -> read -> write is not stable", written);
  return 0;
}
