// TEdit: a one-line edit box; Text is what it holds, typed in or set. Text that was set comes
// back as the same bytes while the widget still shows it; once the user changed it, Text is
// the widget's text as UTF-8 (QtText.h).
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

private:
  std::string setBytes_;  // the text last set, as given
};

}  // namespace gui
