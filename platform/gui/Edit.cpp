#include "platform/gui/Edit.h"

#include <QLineEdit>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

TEdit::TEdit(TComponent* owner) : TWinControl(owner, detail::NewWidget<QLineEdit>(), 121, 21) {
  SetCaptionFollowsName(true);
}

std::string TEdit::GetText() const { return detail::FromQString(static_cast<QLineEdit*>(Widget())->text()); }

void TEdit::SetText(std::string_view value) {
  static_cast<QLineEdit*>(Widget())->setText(detail::ToQString(value.substr(0, value.find('\0'))));
}

}  // namespace gui
