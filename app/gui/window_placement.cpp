/*
 * Converts between the outer placement the store keeps and the client geometry a Qt window
 * accepts, and holds a requested placement until the window manager has framed the window.
 * PlacementKeeper watches the widget's first Show that has a native window, then filters that
 * window's events. The first Expose marks the window framed and reapplies any pending target with
 * the real frame margins. Before that, Apply sizes with zero margins and Current reports the
 * target; afterwards both Defaults and Current read the frame geometry directly.
 */
#include "app/gui/window_placement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace lw::gui {

// Example: Left 100, Top 50, Width 800, Height 600 with margins left 4, top 30, right 4, bottom 4
// gives the client rectangle (104, 80, 792, 566).
QRect ClientRectFor(const WindowPlacement& placement, const QMargins& frame) {
  return QRect(placement.Left + frame.left(), placement.Top + frame.top(),
               placement.Width - frame.left() - frame.right(), placement.Height - frame.top() - frame.bottom());
}

WindowPlacement PlacementOfFrame(const QRect& frame) {
  return WindowPlacement{frame.height(), frame.width(), frame.top(), frame.left()};
}

PlacementKeeper::PlacementKeeper(QWidget* window, QSize designSize)
    : QObject(window), window_(window), designSize_(designSize) {
  window_->installEventFilter(this);
}

WindowPlacement PlacementKeeper::Defaults() const {
  // The order is what makes a restore survive a reload: real frame geometry first, then a still
  // pending Apply, and only then the design size.
  if (framed_) return PlacementOfFrame(window_->frameGeometry());
  if (target_) return *target_;
  WindowPlacement placement{designSize_.height(), designSize_.width(), kUnplaced, kUnplaced};
  // Qt sets WA_Moved once the widget has been moved, so only a window somebody positioned reports
  // a position; any other keeps kUnplaced.
  if (window_->testAttribute(Qt::WA_Moved)) {
    placement.Top = window_->frameGeometry().top();
    placement.Left = window_->frameGeometry().left();
  }
  return placement;
}

void PlacementKeeper::Apply(const WindowPlacement& placement) {
  target_ = placement;
  // Half a position: the other half is where the window is now.
  if ((placement.Top == kUnplaced) != (placement.Left == kUnplaced)) {
    if (placement.Top == kUnplaced) target_->Top = window_->frameGeometry().top();
    if (placement.Left == kUnplaced) target_->Left = window_->frameGeometry().left();
  }
  SetGeometry(framed_ ? Frame() : QMargins());
  // Once framed, the geometry is final, and Current reads the frame from then on, so the target is
  // not kept.
  if (framed_) target_.reset();
}

WindowPlacement PlacementKeeper::Current() const {
  if (framed_) return PlacementOfFrame(window_->frameGeometry());
  // Never framed: what was asked for, where the platform has not yet said
  // otherwise.
  WindowPlacement placement = Defaults();
  if (placement.Top == kUnplaced) placement.Top = window_->frameGeometry().top();
  if (placement.Left == kUnplaced) placement.Left = window_->frameGeometry().left();
  return placement;
}

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event) {
  // A widget has no window handle before it is shown, so the handle's filter is installed at the
  // first Show that has one; watching_ keeps it from being installed twice.
  if (watched == window_ && event->type() == QEvent::Show && !watching_ && window_->windowHandle() != nullptr) {
    window_->windowHandle()->installEventFilter(this);
    watching_ = true;
  } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose && !framed_ &&
             window_->windowHandle()->isExposed()) {
    // The window manager has framed the window by the time it shows it.
    framed_ = true;
    if (target_) SetGeometry(Frame());
    target_.reset();
  }
  return false;
}

void PlacementKeeper::SetGeometry(const QMargins& frame) {
  WindowPlacement placement = *target_;
  const bool placed = placement.Top != kUnplaced && placement.Left != kUnplaced;
  // The zeros only let ClientRectFor compute the size; resize ignores the position.
  if (!placed) placement.Top = placement.Left = 0;
  const QRect client = ClientRectFor(placement, frame);
  if (placed) {
    window_->setGeometry(client);
  } else {
    window_->resize(client.size());
  }
}

QMargins PlacementKeeper::Frame() const {
  return window_->windowHandle() != nullptr ? window_->windowHandle()->frameMargins() : QMargins();
}

}  // namespace lw::gui
