// memStatus: the status list of the main window. The list's own text lives
// here in memory; the widget is brought up to date in one edit by Flush, so
// adding or extending a line costs the same whatever the list holds, and a
// long run pays for the display only as often as it asks to be painted.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

#include "run/status_list.h"

namespace lw::gui {

class TStatusMemo : public QPlainTextEdit, public lw::StatusList {
 public:
  explicit TStatusMemo(QWidget* parent = nullptr);

  void AddStatusLine(std::string_view text) override;
  std::string GetLastStatusLine() const override;
  void SetLastStatusLine(std::string_view text) override;
  void AppendToLastStatusLine(std::string_view tail) override;

  // Shows every change made since the last flush and scrolls to the end.
  void Flush();
  // True when the widget lags behind the list.
  bool Pending() const;
  // Number of lines of the list.
  std::size_t LineCount() const { return lineCount_; }

 private:
  // Lines after the widget's last line and before the list's last line.
  std::vector<std::string> unshown_;
  // The list's last line, whole.
  std::string last_;
  // What the widget's last block shows of `last_`, when it shows it at all.
  std::string lastShown_;
  bool lastInWidget_ = false;
  std::size_t lineCount_ = 0;
  std::size_t shownLines_ = 0;
};

}  // namespace lw::gui
