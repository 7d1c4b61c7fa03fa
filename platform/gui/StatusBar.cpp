/*
 * Keeps the simple text apart from the Qt bar and brings the two together in Show, which both
 * setters call, so the properties can be set in either order.
 */
#include "platform/gui/StatusBar.h"

#include <QStatusBar>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

namespace {
QStatusBar* BarOf(const TStatusBar& bar) { return static_cast<QStatusBar*>(bar.Widget()); }
}  // namespace

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner, detail::NewWidget<QStatusBar>(), 185, 19) {
  BarOf(*this)->setSizeGripEnabled(false);
  SetAlign(alBottom);
}

void TStatusBar::SetSimplePanel(bool value) {
  simplePanel_ = value;
  Show();
}

void TStatusBar::SetSimpleText(std::string_view value) {
  simpleText_ = std::string(value);
  Show();
}

// Asks the Qt bar itself, so simpleText_ is not returned while SimplePanel is off.
std::string TStatusBar::ShownText() const { return detail::FromQString(BarOf(*this)->currentMessage()); }

void TStatusBar::Show() {
  if (simplePanel_) BarOf(*this)->showMessage(detail::ToQString(simpleText_));
  else BarOf(*this)->clearMessage();
}

}  // namespace gui
