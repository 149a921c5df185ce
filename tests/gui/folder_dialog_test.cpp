// The folder dialog opens at the folder its edit names, with the tree
// expanded down to it, or at the nearest existing parent of a folder that
// doesn't exist yet; a typed name is taken relative to the folder shown.
#include <QObject>
#include <QTest>
#include <filesystem>

#include "app/gui/folder_dialog.h"
#include "tests/gui/gui_test_support.h"

namespace lw::gui::testing {

class FolderDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensAtTheEditsFolder_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("existing folder") << "logs/2024/june" << "logs/2024/june";
    QTest::newRow("missing folder: its nearest parent") << "logs/2024/july/week1" << "logs/2024";
  }
  void opensAtTheEditsFolder() {
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    TempDir dir;
    std::filesystem::create_directories(dir.Path("logs/2024/june"));
    const QString root = QString::fromStdString(dir.Path(""));
    FolderDialog dialog(nullptr, QStringLiteral("t"), root + asked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString expected = QDir::cleanPath(root + shown);
    QCOMPARE(dialog.Current(), expected);
    const QModelIndex folder = dialog.model().index(expected);
    QTRY_COMPARE(dialog.tree().currentIndex(), folder);
    for (QModelIndex open = folder.parent(); open.isValid(); open = open.parent()) {
      QTRY_VERIFY2(dialog.tree().isExpanded(open), qPrintable(dialog.model().filePath(open)));
    }
    QTRY_VERIFY(dialog.tree().viewport()->rect().intersects(dialog.tree().visualRect(folder)));
    QCOMPARE(dialog.Chosen(), QDir::cleanPath(root + asked));
  }
};

static const bool registered = RegisterTest<FolderDialogTest>();

}  // namespace lw::gui::testing

#include "folder_dialog_test.moc"
