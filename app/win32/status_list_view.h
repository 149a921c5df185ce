// memStatus on Windows: the status lines in memory, shown by a list view
// that holds no items of its own (an owner-data list view asks for the text
// of the rows on screen only), so any number of lines costs the same to add
// and to show. Its one column is as wide as the view: a long row is drawn
// as far as the window is wide, and Ctrl+C copies the selected lines whole.
#pragma once

#include "platform/windows/windows_api.h"

#include <string>
#include <string_view>
#include <vector>

#include "run/status_list.h"

namespace lw::win32 {

class StatusListView : public lw::StatusList {
 public:
  // The most of a line decoded for display: wider than any screen.
  static constexpr std::size_t kShownBytes = 4096;

  // Creates the view as a child of `parent`, without a tab stop.
  void Create(HWND parent, int id);
  HWND Handle() const { return view_; }

  void AddStatusLine(std::string_view text) override;
  std::string GetLastStatusLine() const override;
  void SetLastStatusLine(std::string_view text) override;
  void AppendToLastStatusLine(std::string_view tail) override;

  // Shows every change since the last flush and scrolls to the end.
  void Flush();
  const std::vector<std::string>& Lines() const { return lines_; }
  // The selected lines, whole, joined by CR LF.
  std::wstring SelectedText() const;
  // Sets the column to the view's width.
  void FitColumn();

  // The parent's WM_NOTIFY from this view; true when handled.
  bool Notify(const NMHDR& header, LRESULT& result);

 private:
  void CopySelection() const;

  HWND view_ = nullptr;
  std::vector<std::string> lines_;
  std::size_t shownLines_ = 0;
  bool lastShownChanged_ = false;
  // The text handed to the view for the row it last asked about.
  mutable std::wstring shown_;
};

}  // namespace lw::win32
