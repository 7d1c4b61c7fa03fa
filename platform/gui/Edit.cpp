#include "platform/gui/Edit.h"

#include <QLineEdit>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

TEdit::TEdit(TComponent* owner) : TWinControl(owner, detail::NewWidget<QLineEdit>(), 121, 21) {
  SetCaptionFollowsName(true);
}

std::string TEdit::GetText() const {
  const QString shown = static_cast<QLineEdit*>(Widget())->text();
  if (shown == detail::ToQString(setBytes_)) return setBytes_;
  return detail::FromQString(shown);
}

void TEdit::SetText(std::string_view value) {
  setBytes_.assign(value.substr(0, value.find('\0')));
  static_cast<QLineEdit*>(Widget())->setText(detail::ToQString(setBytes_));
}

}  // namespace gui
