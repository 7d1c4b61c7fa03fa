/*
 * Keeps a converted copy of the caption in the Qt widget, so painting needs nothing from the
 * control; TextChanged replaces the copy and asks for a repaint.
 */
#include "platform/gui/Panel.h"

#include <QFrame>
#include <QPainter>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

namespace {

class TPanelWidget : public QFrame {
public:
  TPanelWidget() { setFrameStyle(QFrame::Panel | QFrame::Raised); }
  QString Caption;

protected:
  void paintEvent(QPaintEvent* event) override {
    // The frame is painted first, so the caption lands on top of it.
    QFrame::paintEvent(event);
    if (Caption.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, Caption);
  }
};

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner, detail::NewWidget<TPanelWidget>(), 185, 41) {
  SetCaptionFollowsName(true);
}

void TPanel::TextChanged() {
  auto* panel = static_cast<TPanelWidget*>(Widget());
  panel->Caption = detail::ToQString(text_);
  panel->update();
}

}  // namespace gui
