// Window placement that survives a window manager. The store keeps a
// window's outer size and position, but a window can only be given its
// inner (client) geometry, and the frame around it is known only once the
// window manager has framed the window. So a restored placement is applied
// at once with the frame known so far (none, before the first showing) and
// once more when the window is first exposed, with the frame it really got;
// until then the restored placement is what a save stores.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <climits>
#include <optional>

#include "app/settings_store.h"

class QWidget;

namespace lw::gui {

// A Top or Left that the store did not hold: the platform places the window.
inline constexpr int kUnplaced = INT_MIN;

// The client rectangle that gives a window with frame margins `frame` the
// outer size and position of `placement`.
QRect ClientRectFor(const WindowPlacement& placement, const QMargins& frame);

// The placement of a window whose outer rectangle is `frame`.
WindowPlacement PlacementOfFrame(const QRect& frame);

class PlacementKeeper : public QObject {
 public:
  // `designSize`: the window's outer size when the store holds none.
  PlacementKeeper(QWidget* window, QSize designSize);

  // The placement to read the store over: the design size and, for a window
  // that nobody has positioned yet, kUnplaced.
  WindowPlacement Defaults() const;
  // Gives the window this outer geometry; a Top or Left of kUnplaced leaves
  // the position to the platform.
  void Apply(const WindowPlacement& placement);
  // The outer geometry to save.
  WindowPlacement Current() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetGeometry(const QMargins& frame);
  QMargins Frame() const;

  QWidget* window_;
  QSize designSize_;
  // The placement asked for, until the window is framed.
  std::optional<WindowPlacement> target_;
  bool framed_ = false;
  bool watching_ = false;
};

}  // namespace lw::gui
