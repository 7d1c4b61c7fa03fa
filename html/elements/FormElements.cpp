/*
 * Links controls to forms and options to selects in both directions: the element holds a pointer
 * to its container, and the container lists the element. The container is looked up through the
 * parents during Construct, after the base has run. A form destroys the controls it lists, while a
 * select only lets its options go. That is why the form empties Controls first in its Teardown,
 * but the select keeps Options until its children have been destroyed.
 */
#include "html/elements/FormElements.h"

#include <vector>

#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace html {

// THTMLForm

void THTMLForm::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  Controls = detail::MakeOwnedCollection<THTMLElementCollection>(this);
  CheckBoxes = detail::MakeOwnedCollection<THTMLElementCollection>(this);
  if (THTMLDocument* document = GetOwnerDocument()) document->AddForm(this);
}

void THTMLForm::Teardown() noexcept {
  // The controls still registered are destroyed; each one's RemoveControl finds Controls gone.
  std::unique_ptr<THTMLElementCollection> controls = std::move(Controls);
  // CheckBoxes is still in place during this reset, so a check box destroyed here can take its own
  // entry out through RemoveControl.
  controls.reset();
  // These entries are the same controls that Controls owned, so they must not be freed a second
  // time.
  if (CheckBoxes) CheckBoxes->Clear(false);
  CheckBoxes.reset();
  if (THTMLDocument* document = GetOwnerDocument()) document->RemoveForm(this);
  THTMLElement::Teardown();
}

void THTMLForm::AddControl(THTMLFormControl* control) {
  if (!Controls) return;
  Controls->Add(control);
  if (CheckBoxes && dynamic_cast<THTMLCheckBox*>(control)) CheckBoxes->Add(control);
}

void THTMLForm::RemoveControl(THTMLFormControl* control) {
  if (Controls) Controls->Remove(control);
  if (CheckBoxes && dynamic_cast<THTMLCheckBox*>(control)) CheckBoxes->Remove(control);
}

// THTMLFormControl

void THTMLFormControl::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  SetForm(FindForm(GetParentNode()));
  if (Form) return;
  THTMLDocument* document = GetOwnerDocument();
  // With three forms registered, the index is 2, the form added last. This applies only when no
  // form stands above the control.
  if (document && document->GetFormCount() > 0)
    SetForm(document->Forms->GetForm<THTMLForm>(document->GetFormCount() - 1));
}

void THTMLFormControl::Teardown() noexcept {
  // The form can still be called here: it destroys its listed controls early in its own Teardown,
  // before it goes itself.
  SetForm(nullptr);
  THTMLCustomControl::Teardown();
}

THTMLForm* THTMLFormControl::FindForm(THTMLDOMNode* node) {
  for (; node; node = node->GetParentNode())
    if (auto* form = dynamic_cast<THTMLForm*>(node)) return form;
  return nullptr;
}

// Form and the form's lists change together here. Setting Form directly would leave the control
// listed in its old form, which would then still destroy it.
void THTMLFormControl::SetForm(THTMLForm* form) {
  if (form == Form) return;
  if (Form) Form->RemoveControl(this);
  Form = form;
  if (Form) Form->AddControl(this);
}

// THTMLSelect

void THTMLSelect::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLFormControl::Construct(ownerDocument, collection);
  Options = detail::MakeOwnedCollection<THTMLElementCollection>(this);
}

void THTMLSelect::TeardownAfterChildren() noexcept {
  if (Options) {
    // Options that stand elsewhere in the tree outlive the select: they forget it.
    for (const THTMLDOMNode* node : *Options) {
      // The iterator gives const nodes, hence the cast. An option whose Select names another
      // select, or none, is left alone, since options can also be listed through AddOption or
      // SetOption.
      auto* option = const_cast<THTMLOption*>(dynamic_cast<const THTMLOption*>(node));
      if (option && option->Select == this) option->Select = nullptr;
    }
    Options->Clear(false);
    Options.reset();
  }
  THTMLFormControl::TeardownAfterChildren();
}

std::string THTMLSelect::GetValue() {
  // With Options gone the count is 0, so GetOption is not reached and cannot raise. An empty
  // result can also be the value of a selected option.
  for (int32_t i = 0; i < GetOptionCount(); ++i)
    if (THTMLOption* option = GetOption(i); option && option->GetSelected()) return option->GetValue();
  return {};
}

void THTMLSelect::SetValue(const std::string& value) {
  for (int32_t i = 0; i < GetOptionCount(); ++i)
    if (THTMLOption* option = GetOption(i); option && rtl::SameText(option->GetValue(), value)) {
      option->SetSelected(true);
      return;
    }
}

THTMLOption* THTMLSelect::GetOption(int32_t index) const {
  // A missing collection is reported like a bad index, so a caller that gets past this call may
  // rely on Options being there, as SetOption does.
  if (!Options) rtl::RaiseListIndexError(index);
  return static_cast<THTMLOption*>(Options->GetItem(index));
}

void THTMLSelect::SetOption(int32_t index, THTMLOption* option) {
  (void)GetOption(index);  // checks the index before anything changes
  // The list is copied, changed and filled again in the same order: a, b, c with x at index 1
  // becomes a, x, c. Clear(false) frees nothing, so the replaced option lives on.
  std::vector<THTMLDOMNode*> items(Options->begin(), Options->end());
  items[size_t(index)] = option;
  Options->Clear(false);
  for (THTMLDOMNode* item : items) Options->Add(item);
}

int32_t THTMLSelect::AddOption(THTMLOption* option) { return Options ? Options->Add(option) : -1; }

int32_t THTMLSelect::RemoveOption(THTMLOption* option) { return Options ? Options->Remove(option) : -1; }

int32_t THTMLSelect::GetOptionCount() const { return Options ? Options->GetCount() : 0; }

// THTMLOption

void THTMLOption::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  // The search passes through elements in between, so an option nested deeper in the select joins
  // it too.
  Select = FindSelect(GetParentNode());
  if (Select) Select->AddOption(this);
}

void THTMLOption::TeardownAfterChildren() noexcept {
  // Options destroyed as children of the select still find its list, because the select frees that
  // only after them. Select is null when the select went first.
  if (Select) Select->RemoveOption(this);
  Select = nullptr;
  THTMLElement::TeardownAfterChildren();
}

bool THTMLOption::GetSelected() const { return rtl::SameText(GetAttribute("selected"), "true"); }

THTMLSelect* THTMLOption::FindSelect(THTMLDOMNode* node) {
  for (; node; node = node->GetParentNode())
    if (auto* select = dynamic_cast<THTMLSelect*>(node)) return select;
  return nullptr;
}

// THTMLMemo

void THTMLMemo::SetValue(const std::string& value) {
  if (ChildNodes)
    for (const THTMLDOMNode* node : *ChildNodes)
      if (node && node->GetNodeKind() == nkPlainText) {
        const_cast<THTMLElement*>(static_cast<const THTMLElement*>(node))->SetInnerHTML(value);
        return;
      }
  // Through the factory's line path, as any other element's child made from a line of HTML.
  (void)CreateChildFromText(value);
}

// THTMLFile

void THTMLFile::SetValue(const std::string& value) {
  FileName = value;
  // With several file inputs in one form, the form's FileName is that of the input set last.
  if (Form) Form->FileName = value;
  THTMLFormControl::SetValue(value);
}

}  // namespace html
