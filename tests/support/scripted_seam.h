// A window seam for tests: answers the platform's dialogs from queues (an
// empty queue answers no, or cancels) and records what was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_seam.h"

namespace lw::testing {

// Each method records what it was given before answering, so a test can check both what was asked
// and in what order.
class ScriptedSeam : public WindowSeam {
 public:
  void ShowError(std::string_view text) override { errors.emplace_back(text); }
  // An empty queue answers no; otherwise the front answer is used once and removed.
  bool AskYesNo(std::string_view text) override {
    questions.emplace_back(text);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The file filters are ignored; only the starting folder is recorded.
  std::optional<std::string> ChooseExistingFile(const std::string& initialFolder,
                                                const std::vector<FileFilter>&) override {
    fileFolders.push_back(initialFolder);
    return Next(files);
  }
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& initialFolder) override {
    folderTitles.emplace_back(title);
    folderStarts.push_back(initialFolder);
    return Next(folders);
  }

  std::vector<std::string> errors, questions, fileFolders, folderTitles, folderStarts;
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> files, folders;

 private:
  // Both an empty queue and a queued nullopt return nullopt, which the caller sees as a cancelled
  // dialog.
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<std::string> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace lw::testing
