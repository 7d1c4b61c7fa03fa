#include "platform/gui/Button.h"

#include <QPushButton>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

TButton::TButton(TComponent* owner) : TWinControl(owner, detail::NewWidget<QPushButton>(), 75, 25) {
  SetCaptionFollowsName(true);
  QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked,
                   [this] { detail::DeliverEvent(this, [this] { Click(); }); });
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::TextChanged() { static_cast<QPushButton*>(Widget())->setText(detail::ToQString(text_)); }

}  // namespace gui
