#include "platform/gui/Form.h"

#include <QCloseEvent>
#include <QWidget>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

namespace detail {

// The form's window: passes the user's closing, moving and resizing to the form.
class TFormWidget : public QWidget {
public:
  TForm* Form = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override {
    // The form decides; it hides the window itself when it closes.
    event->ignore();
    if (TForm* form = Form) DeliverEvent(form, [form] { form->Close(); });
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    TakeGeometry();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    TakeGeometry();
  }

private:
  void TakeGeometry() {
    if (Form == nullptr || !isWindow()) return;
    QRect r = geometry();
    Form->WidgetBoundsChanged(r.x(), r.y(), r.width(), r.height());
  }
};

}  // namespace detail

TForm::TForm(TComponent* owner)
    : TWinControl(owner, detail::NewWidget<detail::TFormWidget>(), 320, 240),
      window_(static_cast<detail::TFormWidget*>(Widget())) {
  window_->Form = this;
  SetCaptionFollowsName(true);
  SetVisible(false);
}

TForm::~TForm() {
  Destroying();
  window_->Form = nullptr;
  detail::FormDestroyed(this);
  // The controls go while the form is whole, so they leave it one by one.
  DestroyComponents();
}

void TForm::Show() {
  SetVisible(true);
  if (GetParent() == nullptr && detail::HasScreen()) {
    window_->raise();
    window_->activateWindow();
  }
}

void TForm::Close() {
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (MainForm() == this) {
    Hide();
    QuitLoop();
  } else if (action == caMinimize) {
    window_->showMinimized();
  } else {
    Hide();
  }
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TForm::GetChildren(const rtl::TGetChildProc& proc, TComponent* root) {
  TWinControl::GetChildren(proc, root);
  TComponent::GetChildren(proc, root);
}

void TForm::TextChanged() { window_->setWindowTitle(detail::ToQString(text_)); }

void TForm::ApplyGeometry() {
  if (GetParent() != nullptr) {
    TWinControl::ApplyGeometry();
    return;
  }
  window_->setGeometry(GetLeft(), GetTop(), GetWidth(), GetHeight());
  window_->setVisible(GetVisible() && !InState(rtl::csLoading));
}

void TForm::Loaded() {
  TWinControl::Loaded();
  ApplyGeometry();
}

}  // namespace gui
