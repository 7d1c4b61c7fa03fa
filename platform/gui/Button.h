// TButton: a push button with a caption; pressing it raises OnClick.
// Main thread only.
#pragma once

#include "platform/gui/Control.h"
#include "platform/rtl/StringList.h"

namespace gui {

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);
  const char* ClassName() const override { return "TButton"; }

  // Raises OnClick as a press does; an exception from the handler passes to the caller.
  virtual void Click();

  rtl::TNotifyEvent OnClick;

protected:
  void TextChanged() override;
};

}  // namespace gui
