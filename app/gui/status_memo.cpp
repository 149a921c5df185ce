#include "app/gui/status_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "encoding/sjis_text.h"
#include "widgets/gui_support.h"

namespace lw::gui {

namespace {

// The start of a line, at most `limit` bytes, never cut inside a character.
std::string_view ShownStart(std::string_view line, std::size_t limit) {
  if (line.size() <= limit) return line;
  std::size_t end = 0;
  while (end < limit) {
    const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(line[end])) ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  return line.substr(0, end);
}

// Draws a row no further than the view is wide: a glyph is at least one
// pixel wide, so no more characters than pixels are handed to the text
// layout, and the style elides what still doesn't fit.
class ClippedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const qsizetype fits = std::max(1, row.rect.width());
    if (row.text.size() > fits) row.text.truncate(fits);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
  }

  // Every row is one line of the font high; the view gives it its width.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(1, option.fontMetrics.height() + 2);
  }
};

}  // namespace

int StatusLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant StatusLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_) return {};
  const std::string& line = lines_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return FromSjis(ShownStart(line, kShownBytes));
    case kFullTextRole:
      return FromSjis(line);
    default:
      return {};
  }
}

void StatusLinesModel::Publish(std::optional<std::size_t> changedRow) {
  if (changedRow && *changedRow < rows_) {
    const QModelIndex changed = index(static_cast<int>(*changedRow));
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
  if (lines_.size() > rows_) {
    beginInsertRows(QModelIndex(), static_cast<int>(rows_), static_cast<int>(lines_.size() - 1));
    rows_ = lines_.size();
    endInsertRows();
  }
}

TStatusMemo::TStatusMemo(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("memStatus"));
  setModel(&model_);
  setItemDelegate(new ClippedRowDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  setWordWrap(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
}

void TStatusMemo::AddStatusLine(std::string_view text) { lines_.emplace_back(text); }

std::string TStatusMemo::GetLastStatusLine() const { return lines_.empty() ? std::string() : lines_.back(); }

void TStatusMemo::SetLastStatusLine(std::string_view text) {
  if (lines_.empty()) {
    AddStatusLine(text);
    return;
  }
  lines_.back().assign(text);
  Touch();
}

void TStatusMemo::AppendToLastStatusLine(std::string_view tail) {
  if (lines_.empty()) {
    AddStatusLine(tail);
    return;
  }
  lines_.back().append(tail);
  Touch();
}

void TStatusMemo::Touch() {
  if (lines_.size() == shownLines_) lastShownChanged_ = true;
}

bool TStatusMemo::Pending() const { return lines_.size() != shownLines_ || lastShownChanged_; }

void TStatusMemo::Flush() {
  if (!Pending()) return;
  std::optional<std::size_t> changed;
  if (lastShownChanged_) changed = shownLines_ - 1;
  model_.Publish(changed);
  shownLines_ = lines_.size();
  lastShownChanged_ = false;
  scrollToBottom();
}

QString TStatusMemo::SelectedText() const {
  QModelIndexList rows = selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : rows) lines.append(row.data(StatusLinesModel::kFullTextRole).toString());
  return lines.join(QLatin1Char('\n'));
}

void TStatusMemo::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(SelectedText());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace lw::gui
