// memStatus keeps the list in memory and shows it on Flush: whatever the
// order of additions, replacements, appends and flushes, the view must end
// up showing exactly the list that a plain in-memory list holds. A row far
// wider than the view shows only its start; copying gives it whole.
#include <QApplication>
#include <QClipboard>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <random>

#include "widgets/gui_support.h"
#include "app/gui/status_memo.h"
#include "run/status_list.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {
namespace {

QString Shown(const MemoryStatusList& list) {
  QStringList lines;
  for (const std::string& line : list.lines()) lines.append(FromSjis(line));
  return lines.join(QLatin1Char('\n'));
}

// What the view shows: the rows its model reports, as displayed.
QString Shown(const TStatusMemo& memo) { return ShownLines(memo, Qt::DisplayRole).join(QLatin1Char('\n')); }

// 変換 (ends in a double-byte character), and a lone mark.
const std::string kJapanese = "\x95\xcf\x8a\xb7";

enum class Op { Add, Set, Append, Flush };
struct Step {
  Op op;
  std::string text;
};

}  // namespace
}  // namespace lw::gui::testing

Q_DECLARE_METATYPE(std::vector<lw::gui::testing::Step>)

namespace lw::gui::testing {

class StatusMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void matchesList_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::newRow("empty line first") << std::vector<Step>{{Op::Add, ""}, {Op::Flush, ""}, {Op::Add, "a"}};
    QTest::newRow("set on empty list adds") << std::vector<Step>{{Op::Set, "x"}, {Op::Add, "y"}};
    QTest::newRow("append on empty list adds") << std::vector<Step>{{Op::Append, "*"}, {Op::Flush, ""},
                                                                    {Op::Append, "*"}};
    QTest::newRow("marks across flushes")
        << std::vector<Step>{{Op::Add, kJapanese}, {Op::Add, ""},     {Op::Append, "*"}, {Op::Flush, ""},
                             {Op::Append, "*"},    {Op::Flush, ""},   {Op::Append, "**"}, {Op::Add, "next"}};
    QTest::newRow("shown line shortened")
        << std::vector<Step>{{Op::Add, "abcdef"}, {Op::Flush, ""}, {Op::Set, "ab"}, {Op::Add, "c"}};
    QTest::newRow("append after a double-byte end")
        << std::vector<Step>{{Op::Add, kJapanese}, {Op::Flush, ""}, {Op::Append, kJapanese}, {Op::Flush, ""},
                             {Op::Append, "!"}};
    QTest::newRow("many lines in one flush")
        << std::vector<Step>{{Op::Add, "1"}, {Op::Flush, ""}, {Op::Add, "2"}, {Op::Add, "3"}, {Op::Set, "3b"},
                             {Op::Add, "4"}};
  }

  void matchesList() {
    QFETCH(std::vector<Step>, steps);
    TStatusMemo memo;
    MemoryStatusList expected;
    for (const Step& step : steps) Apply(step, memo, expected);
    memo.Flush();
    QCOMPARE(Shown(memo), Shown(expected));
    QCOMPARE(memo.GetLastStatusLine(), expected.GetLastStatusLine());
    QCOMPARE(memo.LineCount(), expected.lines().size());
  }

  // A long mixed sequence with flushes at random moments.
  void matchesListUnderRandomFlushes() {
    std::mt19937 random(20240607);
    TStatusMemo memo;
    MemoryStatusList expected;
    const std::vector<std::string> texts{"", "*", kJapanese, "abc", "\x81\x9a"};
    for (int i = 0; i < 3000; ++i) {
      const Op op = static_cast<Op>(random() % 4);
      Apply({op, texts[random() % texts.size()]}, memo, expected);
      if (op == Op::Flush) QCOMPARE(Shown(memo), Shown(expected));
    }
    memo.Flush();
    QCOMPARE(Shown(memo), Shown(expected));
  }

  // The view learns of new rows and of a changed last row only on Flush.
  void viewWaitsForFlush() {
    TStatusMemo memo;
    memo.AddStatusLine("first");
    memo.Flush();
    QSignalSpy changed(memo.model(), &QAbstractItemModel::dataChanged);
    memo.AppendToLastStatusLine("***");
    memo.AddStatusLine("second");
    QVERIFY(memo.Pending());
    QCOMPARE(memo.model()->rowCount(), 1);
    QCOMPARE(changed.count(), 0);
    memo.Flush();
    QVERIFY(!memo.Pending());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Shown(memo), QStringLiteral("first***\nsecond"));
  }

  // One room of 200,000 messages: the row shows its start only, the view
  // paints it at once, and copying the selection gives every mark.
  void longRowShowsItsStartAndCopiesWhole() {
    TStatusMemo memo;
    memo.resize(300, 120);
    memo.AddStatusLine(kJapanese);
    memo.AddStatusLine("");
    for (int i = 0; i < 200000; ++i) memo.AppendToLastStatusLine("*");
    memo.AddStatusLine(kJapanese + "x");
    memo.Flush();
    const QString shown = memo.model()->index(1, 0).data(Qt::DisplayRole).toString();
    QCOMPARE(shown, QString(StatusLinesModel::kShownBytes, QLatin1Char('*')));
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QVERIFY(!memo.grab().isNull());
    // Newest line in view.
    QVERIFY(memo.viewport()->rect().contains(memo.visualRect(memo.model()->index(2, 0)).center()));

    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, FromSjis(kJapanese) + QLatin1Char('\n') + QString(200000, QLatin1Char('*')) +
                         QLatin1Char('\n') + FromSjis(kJapanese) + QLatin1Char('x'));
  }

  // Many lines: the newest in view, rows picked with the mouse and the
  // keyboard as in any list, and copied whole.
  void mouseAndKeysSelectRows() {
    TStatusMemo memo;
    memo.resize(300, 120);
    for (int i = 0; i < 500; ++i) memo.AddStatusLine("line " + std::to_string(i));
    memo.Flush();
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const QAbstractItemModel* model = memo.model();
    QCOMPARE(memo.indexAt(memo.visualRect(model->index(499, 0)).center()), model->index(499, 0));
    QVERIFY(memo.viewport()->rect().contains(memo.visualRect(model->index(499, 0))));

    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, memo.visualRect(model->index(497, 0)).center());
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      memo.visualRect(model->index(498, 0)).center());
    QCOMPARE(memo.SelectedText(), QStringLiteral("line 497\nline 498"));
    QTest::keyClick(&memo, Qt::Key_Home);
    QCOMPARE(memo.currentIndex().row(), 0);
    QVERIFY(memo.viewport()->rect().contains(memo.visualRect(model->index(0, 0))));
    QCOMPARE(memo.SelectedText(), QStringLiteral("line 0"));
  }

  // A row cut for display never ends in half a double-byte character.
  void displayCutKeepsWholeCharacters() {
    TStatusMemo memo;
    memo.AddStatusLine("*" + std::string(StatusLinesModel::kShownBytes, '\x81'));  // 0x81 0x81 pairs after "*"
    memo.Flush();
    const QString shown = memo.model()->index(0, 0).data(Qt::DisplayRole).toString();
    QCOMPARE(shown, FromSjis("*" + std::string(StatusLinesModel::kShownBytes - 2, '\x81')));
  }

 private:
  static void Apply(const Step& step, TStatusMemo& memo, MemoryStatusList& expected) {
    switch (step.op) {
      case Op::Add:
        memo.AddStatusLine(step.text);
        expected.AddStatusLine(step.text);
        break;
      case Op::Set:
        memo.SetLastStatusLine(step.text);
        expected.SetLastStatusLine(step.text);
        break;
      case Op::Append:
        memo.AppendToLastStatusLine(step.text);
        expected.AppendToLastStatusLine(step.text);
        break;
      case Op::Flush:
        memo.Flush();
        break;
    }
  }
};

static const bool registered = RegisterTest<StatusMemoTest>();

}  // namespace lw::gui::testing

#include "status_memo_test.moc"
