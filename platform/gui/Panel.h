// TPanel: a raised frame that holds controls, with its caption drawn in the middle.
// Main thread only.
#pragma once

#include "platform/gui/Control.h"

namespace gui {

class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* owner);
  const char* ClassName() const override { return "TPanel"; }

protected:
  void TextChanged() override;
};

}  // namespace gui
