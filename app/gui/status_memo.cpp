/*
 * Holds the status lines in TStatusMemo's own vector, and StatusLinesModel reads them by
 * reference. The model reports only rows_ rows, so adding or editing a line touches memory alone
 * until Flush. Flush compares shownLines_ and lastShownChanged_ with the list, calls Publish to
 * emit one dataChanged and one insert range, then scrolls to the end. Rows have a fixed height, so
 * the view places them by multiplying: row r lies at r times RowHeight minus the scroll value.
 * Painting covers only the rows in the dirty rectangle.
 */
#include "app/gui/status_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "encoding/sjis_text.h"
#include "widgets/gui_support.h"

namespace lw::gui {

namespace {

// Draws a row no further than the view is wide: a glyph is at least one
// pixel wide, so no more characters than pixels are handed to the text
// layout, and the style elides what still doesn't fit.
class ClippedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // Keeps at least one character when the width is zero or negative. For example, a 300-pixel
    // row with an 8192-character line passes 300 characters.
    const qsizetype fits = std::max(1, row.rect.width());
    if (row.text.size() > fits) row.text.truncate(fits);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
  }

  // Every row is one line of the font high; the view gives it its width.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Must match TStatusMemo::RowHeight, because the view places rows by that value, not by this
    // hint.
    return QSize(1, option.fontMetrics.height() + 2);
  }
};

}  // namespace

int StatusLinesModel::rowCount(const QModelIndex& parent) const {
  // rows_, not lines_.size(): lines added since the last Publish stay invisible until the next
  // Flush.
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant StatusLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_) return {};
  const std::string& line = lines_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      // Decodes no more than kShownBytes of the line, so a very long line costs no more to show
      // than that.
      return FromSjis(LeadingCharacters(line, kShownBytes));
    case kFullTextRole:
      // The whole line, used by SelectedText for copying.
      return FromSjis(line);
    default:
      return {};
  }
}

void StatusLinesModel::Publish(std::optional<std::size_t> changedRow) {
  // A row at or past rows_ is not yet known to the view; it arrives whole through the insert
  // below.
  if (changedRow && *changedRow < rows_) {
    const QModelIndex changed = index(static_cast<int>(*changedRow));
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
  if (lines_.size() > rows_) {
    // Inserts rows rows_ to size minus one; for example, with 3 rows shown and 5 lines, rows 3 and
    // 4.
    beginInsertRows(QModelIndex(), static_cast<int>(rows_), static_cast<int>(lines_.size() - 1));
    rows_ = lines_.size();
    endInsertRows();
  }
}

TStatusMemo::TStatusMemo(QWidget* parent) : QAbstractItemView(parent) {
  setObjectName(QStringLiteral("memStatus"));
  // model_ is declared after lines_ in the class, so the reference it holds is to an
  // already-constructed vector.
  setModel(&model_);
  setItemDelegate(new ClippedRowDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
}

// Only appends; the view learns of it at the next Flush.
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
  // Flags only a line the view already shows. If the last line is not shown yet, it will be
  // inserted whole: with 4 lines shown and 4 held the flag is set, with 5 held it is not.
  if (lines_.size() == shownLines_) lastShownChanged_ = true;
}

bool TStatusMemo::Pending() const { return lines_.size() != shownLines_ || lastShownChanged_; }

void TStatusMemo::Flush() {
  if (!Pending()) return;
  std::optional<std::size_t> changed;
  // Safe: the flag is set only while lines_ is non-empty and its size equals shownLines_, so
  // shownLines_ is at least 1 here.
  if (lastShownChanged_) changed = shownLines_ - 1;
  // Publish's insert runs rowsInserted, which widens the scroll range before scrollToBottom below.
  model_.Publish(changed);
  shownLines_ = lines_.size();
  lastShownChanged_ = false;
  scrollToBottom();
}

QString TStatusMemo::SelectedText() const {
  QModelIndexList rows = selectionModel()->selectedRows();
  // selectedRows returns rows in the order they were selected; sorting gives list order.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : rows) lines.append(row.data(StatusLinesModel::kFullTextRole).toString());
  return lines.join(QLatin1Char('\n'));
}

void TStatusMemo::keyPressEvent(QKeyEvent* event) {
  // Copy puts the full text of each selected line, not its displayed start.
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(SelectedText());
    event->accept();
    return;
  }
  QAbstractItemView::keyPressEvent(event);
}

int TStatusMemo::RowHeight() const { return fontMetrics().height() + 2; }

int TStatusMemo::RowAt(int y) const {
  const int rows = model_.rowCount();
  if (rows == 0) return -1;
  // For example, with RowHeight 18, y 40 and offset 100, the row is 140 / 18 = 7, clamped into 0
  // to rows minus 1.
  return std::clamp((y + verticalOffset()) / RowHeight(), 0, rows - 1);
}

int TStatusMemo::verticalOffset() const { return verticalScrollBar()->value(); }

QRect TStatusMemo::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return QRect(0, index.row() * RowHeight() - verticalOffset(), viewport()->width(), RowHeight());
}

QModelIndex TStatusMemo::indexAt(const QPoint& point) const {
  const int row = (point.y() + verticalOffset()) / RowHeight();
  // Unclamped: a point below the last row gives an invalid index from the list model, and one
  // above the top gives none.
  return point.y() + verticalOffset() >= 0 ? model_.index(row) : QModelIndex();
}

void TStatusMemo::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int top = index.row() * RowHeight();
  const int height = viewport()->height();
  int value = verticalOffset();
  switch (hint) {
    case PositionAtTop:
      value = top;
      break;
    case PositionAtBottom:
      value = top + RowHeight() - height;
      break;
    case PositionAtCenter:
      value = top - (height - RowHeight()) / 2;
      break;
    case EnsureVisible:
      if (top < value) value = top;
      // For example, row 10 at height 18 has top 180; with a 100-pixel viewport at value 50, 198
      // is past 150, so the value becomes 98. setValue clamps it to the range.
      if (top + RowHeight() > value + height) value = top + RowHeight() - height;
      break;
  }
  verticalScrollBar()->setValue(value);
}

QModelIndex TStatusMemo::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = model_.rowCount();
  if (rows == 0) return {};
  const int current = currentIndex().isValid() ? currentIndex().row() : 0;
  // Rows that fit, minus one, and at least 1; for example, 100 / 18 is 5, giving 4.
  const int page = std::max(1, viewport()->height() / RowHeight() - 1);
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = current - page;
      break;
    case MovePageDown:
      row = current + page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    default:
      break;
  }
  return model_.index(std::clamp(row, 0, rows - 1));
}

void TStatusMemo::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const QRect area = rect.normalized();
  const int first = RowAt(area.top());
  const int last = RowAt(area.bottom());
  // Negative only when there are no rows.
  if (first < 0) return;
  selectionModel()->select(QItemSelection(model_.index(first), model_.index(last)), flags);
}

QRegion TStatusMemo::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    const QRect top = visualRect(model_.index(range.top()));
    const QRect bottom = visualRect(model_.index(range.bottom()));
    // The union of the first and last rows spans the whole range, clipped to the viewport.
    region += (top | bottom) & viewport()->rect();
  }
  return region;
}

void TStatusMemo::updateGeometries() {
  const int height = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  // A view that shows the newest line goes on showing it when it is
  // resized or the font changes.
  const bool atEnd = bar->value() == bar->maximum();
  bar->setSingleStep(RowHeight());
  bar->setPageStep(std::max(1, height));
  // Total height of the rows less the viewport; for example, 20 rows of 18 in 100 pixels give a
  // maximum of 260.
  bar->setRange(0, std::max(0, model_.rowCount() * RowHeight() - height));
  if (atEnd) bar->setValue(bar->maximum());
  QAbstractItemView::updateGeometries();
}

void TStatusMemo::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  viewport()->update();
}

void TStatusMemo::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  // A new font changes RowHeight, so the scroll range and step must be computed again.
  if (event->type() == QEvent::FontChange) updateGeometries();
}

void TStatusMemo::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = model_.rowCount();
  if (rows == 0) return;
  const QRect area = event->rect();
  const int first = RowAt(area.top());
  // Only the rows that meet the dirty rectangle are drawn.
  const int last = RowAt(area.bottom());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const bool focused = hasFocus();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model_.index(row);
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    if (selectionModel()->isSelected(index)) item.state |= QStyle::State_Selected;
    if (focused && index == currentIndex()) item.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, item, index);
  }
}

}  // namespace lw::gui
