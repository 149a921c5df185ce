// memStatus: the status list of the main window. The lines live here in
// memory, as the core writes them; a view shows them through a model whose
// row count and last row are brought up to date by Flush. Every row is one
// line of the font high, so the view places rows by arithmetic: adding or
// extending a line, and showing it, costs the same whatever the list holds
// (Qt's own list view lays out every row again when one is added or
// changed). Only the rows on screen are painted, and a row is drawn only as
// far as the view is wide, however long it grows.
#pragma once

#include <QAbstractListModel>
#include <QAbstractItemView>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/status_list.h"

namespace lw::gui {

// The rows the view knows of, over the lines the list holds.
class StatusLinesModel : public QAbstractListModel {
 public:
  // A line's whole text; the display role holds only its start.
  static constexpr int kFullTextRole = Qt::UserRole;
  // The most of a line that is decoded for display: wider than any screen.
  static constexpr std::size_t kShownBytes = 8192;

  explicit StatusLinesModel(const std::vector<std::string>& lines, QObject* parent = nullptr)
      : QAbstractListModel(parent), lines_(lines) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Tells the view of the lines added since the last call, and of the one
  // shown line that may have changed since.
  void Publish(std::optional<std::size_t> changedRow);

 private:
  const std::vector<std::string>& lines_;
  std::size_t rows_ = 0;
};

class TStatusMemo : public QAbstractItemView, public lw::StatusList {
 public:
  explicit TStatusMemo(QWidget* parent = nullptr);

  void AddStatusLine(std::string_view text) override;
  std::string GetLastStatusLine() const override;
  void SetLastStatusLine(std::string_view text) override;
  void AppendToLastStatusLine(std::string_view tail) override;

  // Shows every change made since the last flush and scrolls to the end.
  void Flush();
  // True when the view lags behind the list.
  bool Pending() const;
  // Number of lines of the list.
  std::size_t LineCount() const { return lines_.size(); }
  // The selected lines, whole, one per text line.
  QString SelectedText() const;

 // The view's geometry: row r lies at r * row height from the top.
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;

 private:
  int RowHeight() const;
  // The row at viewport height `y`, clamped to the rows there are.
  int RowAt(int y) const;

  // Marks the last line as changed since the last flush.
  void Touch();

  std::vector<std::string> lines_;
  StatusLinesModel model_{lines_};
  // Lines the view knows of.
  std::size_t shownLines_ = 0;
  // The last line the view knows of changed after it was shown.
  bool lastShownChanged_ = false;
};

}  // namespace lw::gui
