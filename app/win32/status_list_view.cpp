/*
 * Keeps the status lines in memory as Shift JIS text and hands them to an owner-data report view
 * only when it asks for a row. Adding or changing lines touches only the vector and records
 * whether the last row on screen changed. Flush then gives the view the new row count or redraws
 * that row, so callers can make many changes and call Flush once. Notify supplies each row's text
 * and handles Ctrl+C and Ctrl+A. SelectedText and CopySelection decode the whole selected lines
 * for the clipboard.
 */
#include "app/win32/status_list_view.h"

#include <commctrl.h>

#include <cstring>

#include "widgets/win32/form_support.h"
#include "encoding/sjis_text.h"

namespace lw::win32 {

void StatusListView::Create(HWND parent, int id) {
  view_ = CreateControl(parent, WC_LISTVIEWW, L"",
                        LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_VSCROLL, id, 0, 0,
                        10, 10, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(view_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // A width of 10 lasts only until FitColumn, which Layout calls, sets the column to the view's
  // client width.
  column.cx = 10;
  ListView_InsertColumn(view_, 0, &column);
}

void StatusListView::AddStatusLine(std::string_view text) { lines_.emplace_back(text); }

std::string StatusListView::GetLastStatusLine() const { return lines_.empty() ? std::string() : lines_.back(); }

void StatusListView::SetLastStatusLine(std::string_view text) {
  if (lines_.empty()) lines_.emplace_back();
  lines_.back().assign(text);
  // A redraw is needed only when the last line is already on screen. With 3 shown and 3 held the
  // flag is set; with 3 shown and 4 held, the count change in Flush brings the new row in.
  if (shownLines_ == lines_.size()) lastShownChanged_ = true;
}

void StatusListView::AppendToLastStatusLine(std::string_view tail) {
  if (lines_.empty()) lines_.emplace_back();
  lines_.back().append(tail);
  if (shownLines_ == lines_.size()) lastShownChanged_ = true;
}

void StatusListView::Flush() {
  // If no lines were added and the last shown row is unchanged, Flush does no work and does not
  // scroll.
  if (shownLines_ == lines_.size() && !lastShownChanged_) return;
  if (lastShownChanged_ && shownLines_ > 0) {
    const int row = static_cast<int>(shownLines_ - 1);
    ListView_RedrawItems(view_, row, row);
  }
  if (shownLines_ != lines_.size()) {
    // NOINVALIDATEALL keeps the rows already drawn, and NOSCROLL stops the view from scrolling
    // here; EnsureVisible below scrolls to the new end.
    ListView_SetItemCountEx(view_, static_cast<int>(lines_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    shownLines_ = lines_.size();
  }
  lastShownChanged_ = false;
  if (!lines_.empty()) ListView_EnsureVisible(view_, static_cast<int>(lines_.size() - 1), FALSE);
}

void StatusListView::FitColumn() {
  RECT client;
  GetClientRect(view_, &client);
  ListView_SetColumnWidth(view_, 0, client.right - client.left);
}

std::wstring StatusListView::SelectedText() const {
  std::wstring text;
  int row = -1;
  while ((row = ListView_GetNextItem(view_, row, LVNI_SELECTED)) >= 0) {
    // Copying stops at the first selected row with no stored line.
    if (static_cast<std::size_t>(row) >= lines_.size()) break;
    text += FromSjis(lines_[static_cast<std::size_t>(row)]);
    text += L"\r\n";
  }
  return text;
}

void StatusListView::CopySelection() const {
  const std::wstring text = SelectedText();
  if (text.empty() || !OpenClipboard(GetParent(view_))) return;
  EmptyClipboard();
  // Counts the terminating null as well, which CF_UNICODETEXT text must carry. For example, 5
  // characters take 12 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // When SetClipboardData succeeds the clipboard owns the memory; it is freed here only on
    // failure.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

bool StatusListView::Notify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != view_) return false;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header));
      const auto row = static_cast<std::size_t>(info.item.iItem);
      if ((info.item.mask & LVIF_TEXT) != 0 && row < lines_.size() && info.item.cchTextMax > 0) {
        // Only the start of a long row is decoded, cut at a whole character.
        const std::string& line = lines_[row];
        // lstrcpynW cuts the text to cchTextMax including the null, so with 260 at most 259
        // characters reach the row.
        shown_ = FromSjis(LeadingCharacters(line, kShownBytes));
        lstrcpynW(info.item.pszText, shown_.c_str(), info.item.cchTextMax);
      }
      result = 0;
      return true;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      // A negative GetKeyState result means Ctrl is held down.
      if (key.wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) CopySelection();
      // Index -1 applies the state to every row.
      if (key.wVKey == 'A' && GetKeyState(VK_CONTROL) < 0) ListView_SetItemState(view_, -1, LVIS_SELECTED, LVIS_SELECTED);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lw::win32
