// What the window tests share: a seam that answers the platform's dialogs
// from queues, a registry file written for one test, the test registry of
// the one test program, and the status list read back from memStatus.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/status_memo.h"
#include "app/gui/ui_seam.h"
#include "tests/support/temp_dir.h"

namespace lw::gui::testing {

class FakeSeam : public WindowSeam {
 public:
  void ShowError(std::string_view text) override { errors.append(Text(text)); }
  bool AskYesNo(std::string_view text) override {
    questions.append(Text(text));
    if (answers.empty()) {
      unexpected.append(QStringLiteral("question: ") + Text(text));
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseExistingFile(const std::string& initialFolder,
                                                const std::vector<FileFilter>& filterList) override {
    fileFolders.append(Text(initialFolder));
    filters = QtFilters(filterList);
    return Next(files, QStringLiteral("file dialog"));
  }
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& initialFolder) override {
    folderTitles.append(Text(title));
    folderStarts.append(Text(initialFolder));
    return Next(folders, QStringLiteral("folder dialog"));
  }

  QStringList errors;
  QStringList questions;
  std::deque<bool> answers;
  std::deque<std::optional<QString>> files;
  QStringList fileFolders;
  QStringList filters;
  std::deque<std::optional<QString>> folders;
  QStringList folderTitles;
  QStringList folderStarts;
  QStringList unexpected;

 private:
  static QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  std::optional<std::string> Next(std::deque<std::optional<QString>>& queue, const QString& what) {
    if (queue.empty()) {
      unexpected.append(what);
      return std::nullopt;
    }
    std::optional<QString> answer = queue.front();
    queue.pop_front();
    if (!answer) return std::nullopt;
    return answer->toStdString();
  }
};

// A registry file in the store's export format. `sections` maps a key
// below HKEY_CURRENT_USER to its value lines, e.g. "\"LogExt\"=\".log\"".
struct RegistryKey {
  std::string key;
  std::vector<std::string> values;
};
inline std::string RegistryText(const std::vector<RegistryKey>& keys) {
  std::string text = "REGEDIT4\r\n\r\n";
  for (const RegistryKey& key : keys) {
    text += "[HKEY_CURRENT_USER\\" + key.key + "]\r\n";
    for (const std::string& value : key.values) text += value + "\r\n";
    text += "\r\n";
  }
  return text;
}
inline const std::string kSettingsKey = "Software\\Kestrel\\logwright\\Settings";
inline std::string Value(const std::string& name, const std::string& text) {
  return "\"" + name + "\"=\"" + text + "\"";
}

// The bundled sample log, copied into a scratch folder.
inline std::string CopySampleLog(const TempDir& dir, const std::string& name) {
  return dir.Write(name, TempDir::ReadFile(std::string(LOGWRIGHT_SOURCE_DIR) + "/samples/session.log"));
}

// The rows memStatus's view knows of, in the given role (the full text by
// default).
inline QStringList ShownLines(const TStatusMemo& memo, int role = StatusLinesModel::kFullTextRole) {
  QStringList lines;
  const QAbstractItemModel* model = memo.model();
  for (int row = 0; row < model->rowCount(); ++row) lines.append(model->index(row, 0).data(role).toString());
  return lines;
}

// Runs `step` once the next modal window has started its own event loop.
inline void WhenModal(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& Tests();
template <typename T>
bool RegisterTest() {
  Tests().push_back([] { return std::make_unique<T>(); });
  return true;
}

}  // namespace lw::gui::testing
