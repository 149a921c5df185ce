// Placement across a window manager's frame: the outer geometry that is
// saved comes back as the same outer geometry, whatever frame the window
// manager puts around the client, and a save before the window was ever
// framed stores what was restored. The store's own rules (defaults,
// off-screen positions) are the store's tests.
#include <QObject>
#include <QTest>
#include <QWidget>

#include "app/gui/window_placement.h"
#include "app/settings_store.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

namespace {

bool Same(const WindowPlacement& a, const WindowPlacement& b) {
  return a.Height == b.Height && a.Width == b.Width && a.Top == b.Top && a.Left == b.Left;
}

}  // namespace

class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void clientRectForFrame_data() {
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("client");
    // Outer 328 x 252 at (347, 245), saved from a framed window.
    QTest::newRow("no frame") << QMargins() << QRect(347, 245, 328, 252);
    QTest::newRow("title bar and borders") << QMargins(1, 24, 1, 1) << QRect(348, 269, 326, 227);
    QTest::newRow("thick left border") << QMargins(8, 30, 4, 4) << QRect(355, 275, 316, 218);
  }

  void clientRectForFrame() {
    QFETCH(QMargins, frame);
    QFETCH(QRect, client);
    const WindowPlacement saved{252, 328, 245, 347};
    QCOMPARE(ClientRectFor(saved, frame), client);
    // What the window manager then reports as the outer rectangle saves as
    // the same four numbers: open and close as often as you like.
    QVERIFY(Same(PlacementOfFrame(client.marginsAdded(frame)), saved));
  }

  void negativePositionsKeepTheirFrame() {
    const WindowPlacement saved{300, 400, -200, -15};
    const QMargins frame(1, 24, 1, 1);
    QCOMPARE(ClientRectFor(saved, frame), QRect(-14, -176, 398, 275));
    QVERIFY(Same(PlacementOfFrame(ClientRectFor(saved, frame).marginsAdded(frame)), saved));
  }

  // Offscreen there is no frame, so the keeper's window takes the numbers
  // as they are; a window never shown saves what was restored.
  void keeperAppliesAndSaves() {
    QWidget window;
    PlacementKeeper keeper(&window, QSize(328, 252));
    const WindowPlacement defaults = keeper.Defaults();
    QCOMPARE(defaults.Top, kUnplaced);
    QCOMPARE(defaults.Left, kUnplaced);
    QCOMPARE(defaults.Width, 328);
    QCOMPARE(defaults.Height, 252);

    keeper.Apply({300, 400, 31, 15});
    QVERIFY(Same(keeper.Current(), {300, 400, 31, 15}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry(), QRect(15, 31, 400, 300));
    QVERIFY(Same(keeper.Current(), {300, 400, 31, 15}));
  }

  // Nothing stored: the design size, and the position the platform gives.
  void unplacedKeepsThePlatformsPosition() {
    QWidget window;
    PlacementKeeper keeper(&window, QSize(328, 252));
    keeper.Apply(keeper.Defaults());
    QVERIFY(!window.testAttribute(Qt::WA_Moved));
    QCOMPARE(window.size(), QSize(328, 252));
  }
};

static const bool registered = RegisterTest<PlacementTest>();

}  // namespace lw::gui::testing

#include "placement_test.moc"
