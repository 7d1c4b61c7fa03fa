// TMemo: a multi-line edit box. Lines is a string list over the widget's own text: reading a
// line reads what the widget shows (typed in or set), changing a line changes the widget.
//
// Lines follows the string-list rules; the widget's text ending in a line break has no empty
// line after it, so an empty memo has no lines, and adding a line to a memo adds it after the
// last one. Text is the widget's text as it stands, lines separated by CR LF and without a
// break after the last one unless the text ends in one; setting it splits at CR LF, lone CR
// and lone LF and ends at a NUL. Lines hold no objects (Objects reads nullptr).
//
// Text and lines are shown as QtText.h describes. Lines and Text give back the bytes that were
// set until the user changes the widget's text; from then on they give the widget's text as
// UTF-8.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/Control.h"
#include "platform/rtl/StringList.h"

namespace gui {

enum TScrollStyle : uint8_t { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;
  const char* ClassName() const override { return "TMemo"; }

  [[nodiscard]] rtl::TStrings* GetLines() const { return lines_.get(); }
  void SetLines(const rtl::TStrings& value);
  [[nodiscard]] TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  [[nodiscard]] bool GetReadOnly() const;
  void SetReadOnly(bool value);
  [[nodiscard]] bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  [[nodiscard]] std::string GetText() const override;
  void SetText(std::string_view value) override;

private:
  std::unique_ptr<rtl::TStrings> lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

}  // namespace gui
