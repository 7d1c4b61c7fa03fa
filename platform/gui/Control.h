// TControl and TWinControl: visual controls over Qt widgets, placed in a parent control and
// aligned in it.
//
// Every control owns one widget, made by its class, and keeps its bounds (Left, Top, Width,
// Height) itself; the widget follows them. A control without a parent shows nothing, however
// Visible is set (a form is the exception: it is a window of its own). Changing the parent
// moves the widget into the parent's widget.
//
// Alignment: a parent places its visible aligned children, each kind in the order in which the
// children joined it: alTop ones from the top down, alBottom from the bottom up, then alLeft
// from the left, alRight from the right, each across the space the earlier ones left; every
// alClient child fills what then remains. A top or bottom child keeps its height, a left or
// right one its width; sizes never go below 0. Alignment runs whenever a child's alignment,
// visibility or size, the set of children or the parent's size changes, except while the parent
// is being read from a form description; its Loaded aligns it once everything is read.
//
// Destroying a parent does not destroy its children: they leave it (their owner frees them).
// Main thread only, after InitializeGui (the constructors call it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

class QWidget;

namespace gui {

// A control used in a way it cannot be.
class EInvalidOperation : public rtl::Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidOperation"; }
};

enum TAlign : uint8_t { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4, alClient = 5 };

class TWinControl;

class TControl : public rtl::TComponent {
public:
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  [[nodiscard]] TWinControl* GetParent() const { return parent_; }
  // Moves the control into parent (nullptr: out of every parent). A control cannot be its own
  // ancestor (EInvalidOperation "A control cannot have itself as its parent").
  virtual void SetParent(TWinControl* parent);

  [[nodiscard]] int32_t GetLeft() const { return left_; }
  void SetLeft(int32_t value) { SetBounds(value, top_, width_, height_); }
  [[nodiscard]] int32_t GetTop() const { return top_; }
  void SetTop(int32_t value) { SetBounds(left_, value, width_, height_); }
  [[nodiscard]] int32_t GetWidth() const { return width_; }
  void SetWidth(int32_t value) { SetBounds(left_, top_, value, height_); }
  [[nodiscard]] int32_t GetHeight() const { return height_; }
  void SetHeight(int32_t value) { SetBounds(left_, top_, width_, value); }
  // Negative sizes are taken as 0.
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  [[nodiscard]] TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign value);
  [[nodiscard]] bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool value);

  // The control's text: a form's title, a panel's or a button's caption, an edit box's or a
  // memo's content.
  [[nodiscard]] virtual std::string GetText() const { return text_; }
  virtual void SetText(std::string_view value);
  [[nodiscard]] std::string GetCaption() const { return GetText(); }
  void SetCaption(std::string_view value) { SetText(value); }

  // A new name that equals the text also becomes the text, as a new control is labelled with
  // its name, but not while the control is being read.
  void SetName(std::string_view name) override;

  // The widget the control shows itself in.
  [[nodiscard]] QWidget* Widget() const { return widget_; }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // Takes a TWinControl as parent; any other component is no parent for a control and is
  // passed over.
  void SetParentComponent(TComponent* parent) override;

protected:
  // widget: made by the derived class, owned by this control from here on.
  TControl(TComponent* owner, QWidget* widget, int32_t width, int32_t height);

  // Whether the text is labelled with the name by SetName.
  void SetCaptionFollowsName(bool value) { captionFollowsName_ = value; }
  // Puts the stored text into the widget; the base keeps it only.
  virtual void TextChanged() {}
  // Puts the stored bounds and visibility into the widget.
  virtual void ApplyGeometry();
  // Takes bounds the widget got from outside (a window moved or resized by the user) without
  // giving them back to it.
  void WidgetBoundsChanged(int32_t left, int32_t top, int32_t width, int32_t height);

  std::string text_;

private:
  friend class TWinControl;
  void RequestParentAlign();

  QWidget* widget_;
  TWinControl* parent_ = nullptr;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_;
  int32_t height_;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool captionFollowsName_ = false;
  bool fromWidget_ = false;  // bounds come from the widget: do not give them back
};

class TWinControl : public TControl {
public:
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }

  [[nodiscard]] int32_t ControlCount() const { return int32_t(controls_.size()); }
  // Index from 0; outside the list raises EListError "List index out of bounds (%d)".
  [[nodiscard]] TControl* Controls(int32_t index) const;
  [[nodiscard]] int32_t GetClientWidth() const { return GetWidth(); }
  [[nodiscard]] int32_t GetClientHeight() const { return GetHeight(); }

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Places the aligned children now.
  void Realign();

  void Loaded() override;
  // The child controls owned by root, in the order in which they joined.
  void GetChildren(const rtl::TGetChildProc& proc, TComponent* root) override;

protected:
  TWinControl(TComponent* owner, QWidget* widget, int32_t width, int32_t height);

private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> controls_;  // not owned
  bool aligning_ = false;
};

}  // namespace gui
