// Stand-ins for controls in form descriptions, for the tests and the fuzz target that read and
// write them: a control is written inside its parent's block while its owner is the form, and
// a form lists its controls before the components that have no parent.
#pragma once

#include <cstdint>

#include "platform/rtl/Component.h"

namespace testsupport {

// Base with a parent control: every component of the root whose parent it is counts as its
// child.
template <class Base>
class TParentedControl : public Base {
public:
  using Base::Base;
  bool HasParent() const override { return true; }
  rtl::TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(rtl::TComponent* parent) override { parent_ = parent; }
  void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override {
    for (int32_t i = 0; i < root->ComponentCount(); ++i)
      if (root->Components(i)->GetParentComponent() == this) proc(root->Components(i));
  }

private:
  rtl::TComponent* parent_ = nullptr;
};

// Base as a form: its controls first, then what Base lists.
template <class Base>
class TControlsFirstForm : public Base {
public:
  using Base::Base;
  void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override {
    for (int32_t i = 0; i < this->ComponentCount(); ++i)
      if (this->Components(i)->GetParentComponent() == this) proc(this->Components(i));
    Base::GetChildren(proc, root);
  }
};

}  // namespace testsupport
