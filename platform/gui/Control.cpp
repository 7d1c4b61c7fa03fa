#include "platform/gui/Control.h"

#include <QWidget>
#include <algorithm>

#include "platform/gui/EventLoop.h"

namespace gui {

namespace {

// Restores a flag when the scope ends, also when an exception passes.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
  bool old_;
};

}  // namespace

TControl::TControl(TComponent* owner, QWidget* widget, int32_t width, int32_t height)
    : TComponent(owner), widget_(widget), width_(width), height_(height) {
  widget_->hide();
  widget_->resize(width_, height_);
}

TControl::~TControl() {
  Destroying();
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = nullptr;
  // The widget's signals reach this control; none may arrive while it goes.
  QObject::disconnect(widget_, nullptr, nullptr, nullptr);
  delete widget_;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  for (TControl* p = parent; p != nullptr; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  widget_->setParent(parent != nullptr ? parent->Widget() : nullptr);
  ApplyGeometry();
  if (parent != nullptr) parent->InsertControl(this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (!fromWidget_) ApplyGeometry();
  if (align_ != alNone) RequestParentAlign();
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  ApplyGeometry();
  if (align_ != alNone) RequestParentAlign();
}

void TControl::SetText(std::string_view value) {
  if (value == text_) return;
  text_ = std::string(value);
  TextChanged();
}

void TControl::SetName(std::string_view name) {
  bool follow = captionFollowsName_ && !InState(rtl::csLoading) && GetText() == GetName() &&
                (Owner() == nullptr || !Owner()->InState(rtl::csLoading));
  TComponent::SetName(name);
  if (follow) SetText(name);
}

rtl::TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  if (auto* control = dynamic_cast<TWinControl*>(parent)) SetParent(control);
}

void TControl::ApplyGeometry() {
  if (parent_ == nullptr) {
    widget_->hide();
    widget_->resize(width_, height_);
    return;
  }
  widget_->setGeometry(left_, top_, width_, height_);
  widget_->setVisible(visible_);
}

void TControl::WidgetBoundsChanged(int32_t left, int32_t top, int32_t width, int32_t height) {
  TFlagScope scope(fromWidget_);
  SetBounds(left, top, width, height);
}

void TControl::RequestParentAlign() {
  if (parent_ != nullptr && !parent_->aligning_) parent_->Realign();
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, int32_t width, int32_t height)
    : TControl(owner, widget, width, height) {}

TWinControl::~TWinControl() {
  Destroying();
  // The children's widgets leave this one first, so that deleting it leaves them alone.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

TControl* TWinControl::Controls(int32_t index) const {
  if (index < 0 || size_t(index) >= controls_.size()) rtl::RaiseListIndexError(index);
  return controls_[size_t(index)];
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  int32_t oldWidth = GetWidth();
  int32_t oldHeight = GetHeight();
  TControl::SetBounds(left, top, width, height);
  if (GetWidth() != oldWidth || GetHeight() != oldHeight) Realign();
}

void TWinControl::Realign() {
  if (InState(rtl::csLoading) || InState(rtl::csDestroying)) return;
  TFlagScope scope(aligning_);
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = GetClientWidth();
  int32_t bottom = GetClientHeight();
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (size_t i = 0; i < controls_.size(); ++i) {
      TControl* c = controls_[i];
      if (!c->visible_ || c->align_ != kind) continue;
      int32_t width = std::max(right - left, 0);
      int32_t height = std::max(bottom - top, 0);
      switch (kind) {
        case alTop:
          c->SetBounds(left, top, width, c->height_);
          top = std::min(top + c->height_, bottom);
          break;
        case alBottom:
          c->SetBounds(left, bottom - c->height_, width, c->height_);
          bottom = std::max(bottom - c->height_, top);
          break;
        case alLeft:
          c->SetBounds(left, top, c->width_, height);
          left = std::min(left + c->width_, right);
          break;
        case alRight:
          c->SetBounds(right - c->width_, top, c->width_, height);
          right = std::max(right - c->width_, left);
          break;
        default:
          c->SetBounds(left, top, width, height);
          break;
      }
    }
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

void TWinControl::GetChildren(const rtl::TGetChildProc& proc, TComponent* root) {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i]->Owner() == root) proc(controls_[i]);
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  if (control->align_ != alNone) Realign();
}

}  // namespace gui
