// TForm: a window holding controls, shown by Show, closed by Close or by the user.
//
// Closing asks OnClose with the action caHide; the handler may change it. caNone keeps the
// form open. For the form that RunApplication runs, any other action ends the loop; any other
// form hides (caHide, caFree) or is minimised (caMinimize). The form is freed by its owner
// either way. The window's size is its client area, so Width and ClientWidth (Height and
// ClientHeight) are the same. A new form is hidden (Visible False); one being read shows only
// when it has been read whole.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/Control.h"

namespace gui {

enum TCloseAction : uint8_t { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

using TCloseEvent = std::function<void(rtl::TObject* sender, TCloseAction& action)>;

namespace detail {
class TFormWidget;
}

class TForm : public TWinControl {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  const char* ClassName() const override { return "TForm"; }

  void SetClientWidth(int32_t value) { SetWidth(value); }
  void SetClientHeight(int32_t value) { SetHeight(value); }

  void Show();
  void Hide() { SetVisible(false); }
  // Asks OnClose and acts on its answer (see above); an exception from the handler passes.
  void Close();

  // Controls first, then the components without a parent.
  void GetChildren(const rtl::TGetChildProc& proc, TComponent* root) override;
  // A form read as visible shows once it is read whole.
  void Loaded() override;

  TCloseEvent OnClose;

protected:
  // Asks OnClose; a derived form may act on the answer (its own work to end) after that.
  virtual void DoClose(TCloseAction& action);
  void TextChanged() override;
  void ApplyGeometry() override;

private:
  friend class detail::TFormWidget;
  detail::TFormWidget* window_;
};

}  // namespace gui
