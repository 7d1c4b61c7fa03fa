// Forms and their controls.
//
// A form registers with its document and collects the form controls that join it (Controls;
// CheckBoxes holds the check boxes among them). Destroying a form destroys the controls still
// in Controls, wherever they stand in the tree. A form control joins the nearest form above
// it when it is made, or else the form its document registered last, and stays with it; its
// value is its "value" attribute. A select keeps the options made inside it (Options, which
// frees none of them); its value is that of its first selected option. A text area's value is
// its inner text; a file input also remembers the last value in FileName, and so does its form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "html/elements/TextElements.h"

namespace html {

class THTMLFormControl;
class THTMLOption;

class THTMLForm : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLForm"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // Appends the control to Controls, and to CheckBoxes when it is a check box.
  void AddControl(THTMLFormControl* control);
  // Takes the control's first entry out of Controls (and CheckBoxes).
  void RemoveControl(THTMLFormControl* control);

  std::unique_ptr<THTMLElementCollection> Controls;
  // Non-owning: emptied without freeing before it is freed.
  std::unique_ptr<THTMLElementCollection> CheckBoxes;
  std::string FileName;

protected:
  void Teardown() noexcept override;
};

class THTMLFormControl : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLFormControl"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  [[nodiscard]] virtual std::string GetValue() { return GetAttribute("value"); }
  virtual void SetValue(const std::string& value) { SetAttribute("value", value); }

  // node, or the nearest form above it; nil when there is none.
  [[nodiscard]] static THTMLForm* FindForm(THTMLDOMNode* node);
  // Leaves the current form, then joins form; nothing when form is the current one.
  void SetForm(THTMLForm* form);
  [[nodiscard]] THTMLForm* GetForm() const { return Form; }

  THTMLForm* Form = nullptr;

protected:
  void Teardown() noexcept override;
};

HTML_DECLARE_ELEMENT(THTMLInputControl, THTMLFormControl);
HTML_DECLARE_ELEMENT(THTMLEditBox, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLPasswordEdit, THTMLEditBox);
HTML_DECLARE_ELEMENT(THTMLHiddenFormVar, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLImageControl, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLCustomButton, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLButton, THTMLCustomButton);
HTML_DECLARE_ELEMENT(THTMLResetButton, THTMLCustomButton);
HTML_DECLARE_ELEMENT(THTMLSubmitButton, THTMLCustomButton);
HTML_DECLARE_ELEMENT(THTMLCheckBox, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLRadioButton, THTMLInputControl);
HTML_DECLARE_ELEMENT(THTMLLabel, THTMLCustomControl);

class THTMLSelect : public THTMLFormControl {
public:
  const char* ClassName() const override { return "THTMLSelect"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // The value of the first selected option; empty when none is selected.
  [[nodiscard]] std::string GetValue() override;
  // Selects the first option whose value equals value (letter case ignored); no other option
  // changes, and nothing changes when none matches.
  void SetValue(const std::string& value) override;

  // Index operations raise EListError "List index out of bounds (%d)" for a bad index.
  [[nodiscard]] virtual THTMLOption* GetOption(int32_t index) const;
  virtual void SetOption(int32_t index, THTMLOption* option);
  virtual int32_t AddOption(THTMLOption* option);
  // The index the option's first entry had; -1 when absent.
  virtual int32_t RemoveOption(THTMLOption* option);
  [[nodiscard]] virtual int32_t GetOptionCount() const;

  // Non-owning: emptied without freeing before it is freed.
  std::unique_ptr<THTMLElementCollection> Options;

protected:
  // The options leave while the select's children are destroyed; Options goes after them.
  void TeardownAfterChildren() noexcept override;
};

class THTMLOption : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLOption"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  [[nodiscard]] std::string GetValue() const { return GetAttribute("value"); }
  // True exactly when the "selected" attribute is "true" (letter case ignored).
  [[nodiscard]] bool GetSelected() const;
  void SetSelected(bool value) { SetAttribute("selected", value ? "true" : "false"); }

  // node, or the nearest select above it; nil when there is none.
  [[nodiscard]] static THTMLSelect* FindSelect(THTMLDOMNode* node);

  // The select the option joined when it was made; cleared if that select goes first.
  THTMLSelect* Select = nullptr;

protected:
  void TeardownAfterChildren() noexcept override;
};

// A text area: its value is its text.
class THTMLMemo : public THTMLFormControl {
public:
  const char* ClassName() const override { return "THTMLMemo"; }
  [[nodiscard]] std::string GetValue() override { return GetInnerText(); }
  // Gives the value to the first text-run child; without one, makes a child from the value as
  // from a line of HTML (CreateChildFromText): a text run for text, an element for a tag line.
  void SetValue(const std::string& value) override;
};

class THTMLFile : public THTMLFormControl {
public:
  const char* ClassName() const override { return "THTMLFile"; }
  // Remembers the value in FileName and in the form's FileName, then sets "value".
  void SetValue(const std::string& value) override;

  std::string FileName;
};

}  // namespace html
