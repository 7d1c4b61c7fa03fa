/*
 * Tells the rtl class registry which properties and events each control publishes, pairing names
 * with a getter and a setter or with an event member. The Publish templates hold the entries that
 * several controls share, and a class calls them at the point where the entry belongs in its list.
 * Ancestors are registered before the classes that name them, TControl first and TWinControl next.
 * A static flag makes repeated calls return at once.
 */
#include "platform/gui/Registration.h"

#include <string_view>

#include "platform/gui/Button.h"
#include "platform/gui/Control.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Memo.h"
#include "platform/gui/Panel.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TreeView.h"
#include "platform/rtl/Properties.h"

namespace gui {

namespace {

constexpr std::string_view kAlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// The order follows the values of TScrollStyle: position 0 names ssNone and position 3 names
// ssBoth = 3. A new style needs its name at the matching position.
constexpr std::string_view kScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

// The default is a parameter because TStatusBar aligns itself to alBottom in its constructor,
// while the other callers here keep alNone. It has to agree with what the constructor sets.
template <class T>
void PublishAlign(rtl::TPropertyRegistrar<T>& r, TAlign byDefault = alNone) {
  r.Enumeration("Align", &TControl::GetAlign, &TControl::SetAlign, kAlignNames).Default(byDefault);
}

template <class T>
void PublishCaption(rtl::TPropertyRegistrar<T>& r) {
  r.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
}

template <class T>
void PublishVisible(rtl::TPropertyRegistrar<T>& r, bool byDefault = true) {
  r.Boolean("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(byDefault ? 1 : 0);
}

}  // namespace

void RegisterControls() {
  static bool registered = false;
  if (registered) return;
  registered = true;

  rtl::RegisterClass<TControl>("TControl", [](rtl::TPropertyRegistrar<TControl>& r) {
    r.Integer("Left", &TControl::GetLeft, &TControl::SetLeft)
        .Integer("Top", &TControl::GetTop, &TControl::SetTop)
        .Integer("Width", &TControl::GetWidth, &TControl::SetWidth)
        .Integer("Height", &TControl::GetHeight, &TControl::SetHeight);
  });
  // Publishes nothing of its own, but it has to be in the chain because the classes below name it
  // as their ancestor.
  rtl::RegisterClass<TWinControl, TControl>("TWinControl", [](rtl::TPropertyRegistrar<TWinControl>&) {});

  rtl::RegisterClass<TForm, TWinControl>("TForm", [](rtl::TPropertyRegistrar<TForm>& r) {
    PublishCaption(r);
    r.Integer("ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight)
        .Stored(false)
        .Integer("ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth)
        .Stored(false);
    // A form's default for Visible is false, unlike that of the other controls registered here.
    PublishVisible(r, false);
    r.Event("OnClose", &TForm::OnClose, &TForm::OnClose);
  });

  rtl::RegisterClass<TPanel, TWinControl>("TPanel", [](rtl::TPropertyRegistrar<TPanel>& r) {
    PublishAlign(r);
    PublishCaption(r);
    PublishVisible(r);
  });

  rtl::RegisterClass<TButton, TWinControl>("TButton", [](rtl::TPropertyRegistrar<TButton>& r) {
    PublishAlign(r);
    PublishCaption(r);
    PublishVisible(r);
    r.Event("OnClick", &TButton::OnClick, &TButton::OnClick);
  });

  rtl::RegisterClass<TEdit, TWinControl>("TEdit", [](rtl::TPropertyRegistrar<TEdit>& r) {
    PublishAlign(r);
    r.String("Text", &TEdit::GetText, &TEdit::SetText);
    PublishVisible(r);
  });

  rtl::RegisterClass<TMemo, TWinControl>("TMemo", [](rtl::TPropertyRegistrar<TMemo>& r) {
    PublishAlign(r);
    // The defaults repeat the state of a new memo: scrollBars_ starts as ssNone and wordWrap_ as
    // true, hence Default(1).
    r.Strings("Lines", &TMemo::GetLines, &TMemo::SetLines)
        .Boolean("ReadOnly", &TMemo::GetReadOnly, &TMemo::SetReadOnly)
        .Default(0)
        .Enumeration("ScrollBars", &TMemo::GetScrollBars, &TMemo::SetScrollBars, kScrollStyleNames)
        .Default(ssNone);
    PublishVisible(r);
    r.Boolean("WordWrap", &TMemo::GetWordWrap, &TMemo::SetWordWrap).Default(1);
  });

  rtl::RegisterClass<TTreeView, TWinControl>("TTreeView", [](rtl::TPropertyRegistrar<TTreeView>& r) {
    PublishAlign(r);
    PublishVisible(r);
    r.Event("OnClick", &TTreeView::OnClick, &TTreeView::OnClick);
  });

  rtl::RegisterClass<TStatusBar, TWinControl>("TStatusBar", [](rtl::TPropertyRegistrar<TStatusBar>& r) {
    PublishAlign(r, alBottom);
    r.Boolean("SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel)
        .Default(0)
        .String("SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText);
    PublishVisible(r);
  });
}

}  // namespace gui
