#include "app/gui/status_memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "widgets/gui_support.h"

namespace lw::gui {

TStatusMemo::TStatusMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("memStatus"));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
}

void TStatusMemo::AddStatusLine(std::string_view text) {
  if (lineCount_ > 0) {
    if (lastInWidget_) {
      // The line being finished is already on screen; bring it up to date
      // now so that the lines after it can simply be appended later.
      if (last_ != lastShown_) Flush();
    } else {
      unshown_.push_back(std::move(last_));
    }
  }
  last_.assign(text);
  lastInWidget_ = false;
  ++lineCount_;
}

std::string TStatusMemo::GetLastStatusLine() const { return last_; }

void TStatusMemo::SetLastStatusLine(std::string_view text) {
  if (lineCount_ == 0) {
    AddStatusLine(text);
    return;
  }
  last_.assign(text);
}

void TStatusMemo::AppendToLastStatusLine(std::string_view tail) {
  if (lineCount_ == 0) {
    AddStatusLine(tail);
    return;
  }
  last_.append(tail);
}

bool TStatusMemo::Pending() const {
  return lineCount_ > 0 && (!lastInWidget_ || !unshown_.empty() || last_ != lastShown_);
}

void TStatusMemo::Flush() {
  if (!Pending()) return;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  if (lastInWidget_) {
    const bool extended = last_.size() >= lastShown_.size() &&
                          std::string_view(last_).substr(0, lastShown_.size()) == lastShown_;
    // A shown prefix that ends in an ASCII byte ends on a whole character,
    // so only the new tail needs decoding.
    if (extended && (lastShown_.empty() || static_cast<unsigned char>(lastShown_.back()) < 0x80)) {
      cursor.insertText(FromSjis(std::string_view(last_).substr(lastShown_.size())));
    } else {
      cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
      cursor.insertText(FromSjis(last_));
    }
  } else {
    QString text;
    bool first = shownLines_ == 0;
    auto add = [&](const std::string& line) {
      if (!first) text += QLatin1Char('\n');
      first = false;
      text += FromSjis(line);
    };
    for (const std::string& line : unshown_) add(line);
    add(last_);
    cursor.insertText(text);
  }
  cursor.endEditBlock();
  unshown_.clear();
  lastShown_ = last_;
  lastInWidget_ = true;
  shownLines_ = lineCount_;
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace lw::gui
