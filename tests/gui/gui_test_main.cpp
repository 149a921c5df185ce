// One program for every window test: each registered test object runs in
// turn under the same application.
#include <QApplication>
#include <QTest>

#include "widgets/gui_support.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {
std::vector<TestFactory>& Tests() {
  static std::vector<TestFactory> tests;
  return tests;
}
}  // namespace lw::gui::testing

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(lw::gui::FormFont());
  int failures = 0;
  for (const auto& factory : lw::gui::testing::Tests()) {
    std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
