// TStatusBar: a bar along the bottom of its parent (alBottom, 19 pixels high, when made).
// With SimplePanel set it shows SimpleText across its whole width; without, it shows nothing.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Control.h"

namespace gui {

class TStatusBar : public TWinControl {
public:
  explicit TStatusBar(TComponent* owner);
  const char* ClassName() const override { return "TStatusBar"; }

  [[nodiscard]] bool GetSimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool value);
  [[nodiscard]] const std::string& GetSimpleText() const { return simpleText_; }
  void SetSimpleText(std::string_view value);

  // The text the bar shows now ("" when it shows none).
  [[nodiscard]] std::string ShownText() const;

private:
  void Show();

  bool simplePanel_ = false;
  std::string simpleText_;
};

}  // namespace gui
