// TEdit: a one-line edit box; Text is what it holds, typed in or set.
// Main thread only.
#pragma once

#include "platform/gui/Control.h"

namespace gui {

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* owner);
  const char* ClassName() const override { return "TEdit"; }

  [[nodiscard]] std::string GetText() const override;
  // A NUL ends the text.
  void SetText(std::string_view value) override;
};

}  // namespace gui
