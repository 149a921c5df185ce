/*
 * Builds and runs the Windows properties dialog: a modal popup holding a tab control, with four
 * child-dialog pages laid over the tab control's display area. Build runs when Procedure gets
 * WM_INITDIALOG; it creates every page's controls, the font and the browse icon, then fills the
 * controls from settings_ through ShowSettings, and ReadControls copies them back. ShowModal runs
 * a message loop until Command sets done_ on OK or Cancel, and accepted_ tells the two apart.
 * Controls on a page notify the page, whose PageProcedure forwards WM_COMMAND to the same Command
 * the form uses, so both routes share one switch. updating_ makes the account combo box's change
 * handler ignore the changes the code itself makes.
 */
#include "app/win32/untProperty.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "app/form_design.h"
#include "platform/code_page.h"
#include "widgets/win32/form_support.h"
#include "widgets/win32/resource_ids.h"

namespace lw::win32 {

namespace {

using namespace property_design;

// The group box's width; the folder edit's width and the browse button's left edge are both
// derived from it.
constexpr int kGroupWidth = 329;
constexpr int kEditHeight = 21;
constexpr int kBrowseWidth = 80;

// Identifiers for the controls whose commands are handled, counting up from 1000; the check boxes
// take ids from kIdFirstCheck upward, and labels pass -1 instead.
enum ControlId : int {
  kIdTabs = 1000,
  kIdLogExt, kIdLogDir, kIdLogBrowse, kIdUpExt, kIdUpDir, kIdUpBrowse, kIdMyID,
  kIdImpExt, kIdImportFormat, kIdImpDir, kIdImpBrowse, kIdRWoutbox, kIdRWdraft, kIdRWno, kIdAccount,
  kIdDatulaDir, kIdFirstCheck,
};

// Labels are 14 high and 300 wide unless a width is given; their id is -1 because Command handles
// nothing from them.
HWND Label(HWND page, const wchar_t* text, int left, int top, int width = 300) {
  return CreateControl(page, L"STATIC", text, SS_LEFT, -1, left, top, width, 14);
}

// ES_AUTOHSCROLL lets the text run past the edit's visible width.
HWND Edit(HWND page, int id, int left, int top, int width) {
  return CreateControl(page, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, id, left, top, width, kEditHeight,
                       WS_EX_CLIENTEDGE);
}

// Auto check boxes toggle themselves on a click; their state is only read back through Checked
// when the settings are collected.
HWND Check(HWND page, int id, const wchar_t* text, int left, int top) {
  return CreateControl(page, L"BUTTON", text, BS_AUTOCHECKBOX | WS_TABSTOP, id, left, top, 320, 20);
}

struct FileGroupControls {
  HWND ext, dir, browse;
};

// An extension edit and a folder edit with its browse button, in a group;
// `extRow` is room on the extension's row for more controls.
FileGroupControls FileGroup(HWND page, int top, const wchar_t* title, const wchar_t* extCaption, int extId,
                            const wchar_t* dirCaption, int dirId, const wchar_t* browseCaption, int browseId) {
  // The group is 112 high, room for two captioned rows: a group at top 6 ends at 118, and the next
  // group on the Nifty page starts at 126.
  CreateControl(page, L"BUTTON", title, BS_GROUPBOX, -1, kMargin, top, kGroupWidth, 112);
  FileGroupControls controls{};
  Label(page, extCaption, 20, top + 20);
  controls.ext = Edit(page, extId, 20, top + 36, kShortEditWidth);
  Label(page, dirCaption, 20, top + 64);
  // The folder edit fills the group less the browse button and the gaps: 329 - 36 - 80 = 213 wide.
  controls.dir = Edit(page, dirId, 20, top + 80, kGroupWidth - 36 - kBrowseWidth);
  // The button's right edge sits 12 inside the group's: left = kMargin + 329 - 12 - 80. It is one
  // row higher and two taller than the 21-high edit so that the two line up.
  controls.browse = CreateControl(page, L"BUTTON", browseCaption, BS_PUSHBUTTON | WS_TABSTOP, browseId,
                                  kMargin + kGroupWidth - 12 - kBrowseWidth, top + 79, kBrowseWidth, 23);
  return controls;
}

// Only BST_CHECKED counts as on; any other state reads as off.
bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND box, bool on) { SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

}  // namespace

// `this` goes to CreateForm so that Procedure can store it and build the controls when
// WM_INITDIALOG arrives.
TfrmProperty::TfrmProperty(HWND owner, const SettingsStore& store, WindowSeam& seam) : PropertyForm(store, seam) {
  form_ = CreateForm(owner, Procedure, this, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_CONTROLPARENT);
}

// Destroying the form also destroys its pages and controls; the font and the icon they used are
// freed afterwards.
TfrmProperty::~TfrmProperty() {
  if (form_ != nullptr) DestroyWindow(form_);
  if (font_ != nullptr) DeleteObject(font_);
  if (browseIcon_ != nullptr) DestroyIcon(browseIcon_);
}

void TfrmProperty::Build() {
  SetWindowTextW(form_, L"Logwright のプロパティ");
  SetClientSize(form_, kClientWidth, kClientHeight);
  hints_ = CreateHints(form_);
  // The tab control covers the client area above the button bar, with a margin on every side.
  PageControl1 = CreateControl(form_, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, kIdTabs, kMargin, kMargin,
                               kClientWidth - 2 * kMargin, kClientHeight - kButtonBar - kMargin);
  // MakePage gives each page the next tab index, so the order of these calls sets the tab order
  // and each page's slot in pages_, which has room for exactly four pages.
  BuildNiftyTab();
  BuildDatulaTab();
  BuildHeaderTab();
  BuildProgramTab();

  const int buttonTop = kClientHeight - kButtonBar + (kButtonBar - 25) / 2;
  // Both buttons are 97 wide. Cancel's left edge is kClientWidth - kMargin - 97 and OK's is
  // kClientWidth - 2 * kMargin - 194, which leaves one margin between them.
  btnOK = CreateControl(form_, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
                        kClientWidth - 2 * kMargin - 2 * 97, buttonTop, 97, 25);
  btnCancel = CreateControl(form_, L"BUTTON", L"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
                            kClientWidth - kMargin - 97, buttonTop, 97, 25);
  AddHint(hints_, btnOK, L"設定の変更を有効にします");
  AddHint(hints_, btnCancel, L"設定の変更を取り消します");
  // The browse icon is 16 pixels scaled for the form; if it fails to load, the three browse
  // buttons just keep their text captions.
  const int iconSize = Scaled(form_, 16);
  browseIcon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LW_ICON_BROWSE),
                                              IMAGE_ICON, iconSize, iconSize, 0));
  if (browseIcon_ != nullptr) {
    for (HWND button : {btnLogBrouse, btnUpBrouse, btnImpBrouse}) {
      SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(browseIcon_));
    }
  }

  font_ = CreateFormFont(form_);
  ApplyFont(form_, font_);
  // The pages lie over the tab control's display area, which depends on
  // the font of its captions.
  RECT area;
  // The screen rectangle is mapped as two points into form coordinates, and TabCtrl_AdjustRect
  // with FALSE shrinks it from the window rectangle to the display area.
  GetWindowRect(PageControl1, &area);
  MapWindowPoints(nullptr, form_, reinterpret_cast<POINT*>(&area), 2);
  TabCtrl_AdjustRect(PageControl1, FALSE, &area);
  // Every page gets the same rectangle; HWND_TOP puts it above the tab control so that it draws
  // over the display area.
  for (HWND page : pages_) {
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
  }

  // The first page is shown first, then the controls are filled from the settings.
  ShowPage(0);
  ShowSettings();
}

HWND TfrmProperty::MakePage(const wchar_t* caption) {
  // The index is the tab count before the insert, so the first page gets 0; ShowPage compares the
  // same index against the slots of pages_.
  const int index = TabCtrl_GetItemCount(PageControl1);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(caption);
  TabCtrl_InsertItem(PageControl1, index, &item);
  HWND page = CreateForm(form_, PageProcedure, this, WS_CHILD | DS_CONTROL, WS_EX_CONTROLPARENT);
  // ETDT_ENABLETAB gives the page the tab control's themed background instead of the plain dialog
  // colour.
  EnableThemeDialogTexture(page, ETDT_ENABLETAB);
  pages_[static_cast<std::size_t>(index)] = page;
  return page;
}

void TfrmProperty::BuildNiftyTab() {
  tabNifty = MakePage(L"Niftyファイル");
  const FileGroupControls download = FileGroup(tabNifty, 6, L"ダウンロード", L"ファイルの拡張子(&L):", kIdLogExt,
                                               L"ファイルを置くフォルダ(&D):", kIdLogDir, L"参照(&R)", kIdLogBrowse);
  edtLogExt = download.ext;
  edtLogDir = download.dir;
  btnLogBrouse = download.browse;
  const FileGroupControls upload = FileGroup(tabNifty, 126, L"アップロード", L"ファイルの拡張子(&U):", kIdUpExt,
                                             L"ファイルを置くフォルダ(&F):", kIdUpDir, L"参照(&B)", kIdUpBrowse);
  edtUpExt = upload.ext;
  edtUpDir = upload.dir;
  btnUpBrouse = upload.browse;
  Label(tabNifty, L"自分の Nifty ID(&I):", kMargin, 250);
  // The ID row follows the second group, which spans 126 to 238.
  edtMyID = Edit(tabNifty, kIdMyID, kMargin, 266, 160);
}

void TfrmProperty::BuildDatulaTab() {
  tabDatula = MakePage(L"Datulaファイル");
  const FileGroupControls files =
      FileGroup(tabDatula, 6, L"インポート/エクスポート", L"ファイルの拡張子(&U):", kIdImpExt,
                L"ファイルを置くフォルダ(&F):", kIdImpDir, L"参照(&B)", kIdImpBrowse);
  edtImpExt = files.ext;
  edtImpDir = files.dir;
  btnImpBrouse = files.browse;
  // The format sits beside the short extension edit, where the row has room.
  HWND formatLabel = Label(tabDatula, L"形式(&M):", 104, 46, 56);
  cmbImportFormat = CreateControl(tabDatula, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL,
                                  kIdImportFormat, 160, 42, 100, 120);
  // Items are added in the order of ImportFormatItems, so a list index is also an index into that
  // vector, as ReadControls relies on.
  for (const std::string& format : ImportFormatItems()) {
    SendMessageW(cmbImportFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromStored(format).c_str()));
  }
  // The label's access key leads to the combo box: it comes right before it.
  SetWindowPos(formatLabel, edtImpExt, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(cmbImportFormat, formatLabel, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  CreateControl(tabDatula, L"BUTTON", L"Datulaのメイルボックス", BS_GROUPBOX, -1, kMargin, 126, kGroupWidth, 160);
  // WS_GROUP on the first radio button starts a group, and the WS_GROUP on Label8 ends it, so the
  // three auto radio buttons uncheck one another and the arrow keys move only among them.
  radRWoutbox = CreateControl(tabDatula, L"BUTTON", L"送信控えのファイルを直接読み書きする(&O)",
                              BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kIdRWoutbox, 20, 144, 305, 20);
  radRWdraft = CreateControl(tabDatula, L"BUTTON", L"草稿のファイルを直接読み書きする(&D)", BS_AUTORADIOBUTTON,
                             kIdRWdraft, 20, 164, 305, 20);
  radRWno = CreateControl(tabDatula, L"BUTTON", L"メイルボックスの直接の読み書きはしない(&N)", BS_AUTORADIOBUTTON,
                          kIdRWno, 20, 184, 305, 20);
  // Label8 is kept as a field because radRWnoClick enables and disables it together with the combo
  // box.
  Label8 = CreateControl(tabDatula, L"STATIC", L"対象アカウント(&A):", SS_LEFT | WS_GROUP, -1, 20, 214, 124, 14);
  // CBS_DROPDOWN also accepts a typed name that is not in the list; typing arrives in Command as
  // CBN_EDITCHANGE.
  cmbDatulaAccount = CreateControl(tabDatula, WC_COMBOBOXW, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP |
                                   WS_VSCROLL, kIdAccount, 148, 210, 177, 160);
  Label(tabDatula, L"ファイルの置かれているフォルダ:", 20, 242);
  // The folder edit is read-only and disabled; only ShowDatulaDir writes to it.
  edtDatulaDir = CreateControl(tabDatula, L"EDIT", L"", ES_AUTOHSCROLL | ES_READONLY | WS_DISABLED, kIdDatulaDir,
                               20, 258, 305, kEditHeight, WS_EX_CLIENTEDGE);
}

void TfrmProperty::BuildHeaderTab() {
  tabHeader = MakePage(L"メイルヘッダ");
  struct Row {
    HWND* box;
    const wchar_t* caption;
    int row;
    bool indented;
  };
  // In the order of the Tab key: the room number before the room name.
  const Row rows[] = {
      {&chkNewsgroups, L"Newsgroups: を出力する(&G)", 0, false},
      {&chkNewsLower, L"Newsgroups: は小文字で出力する(&L)", 1, true},
      {&chkNewsX, L"Newsgroups: に X- を付ける(&X)", 2, true},
      {&chkInReplyTo, L"In-Reply-To: を出力する(&I)", 3, false},
      {&chkReferences, L"References: を出力する(&R)", 4, false},
      {&chkRichSubject, L"Subject: に会議室情報を付加する(&S)", 5, false},
      {&chkNoDupRe, L"重なった Re: を整理する(&D)", 6, false},
      {&chkForum, L"X-NIFTY-Nntp-Forum: を出力する(&F)", 7, false},
      {&chkRoomNumber, L"X-NIFTY-Nntp-Number: を出力する(&N)", 9, false},
      {&chkRoomName, L"X-NIFTY-Nntp-Mesname: を出力する(&M)", 8, false},
      {&chkNiftyHeader, L"Niftyのヘッダを本文にも出力する(&H)", 10, false},
  };
  int id = kIdFirstCheck;
  // Ids follow the array's order while the top follows `row`, so the room number (row 9, top 224)
  // comes before the room name (row 8, top 200) in creation and Tab order. Indented rows start at
  // 28 instead of 12.
  for (const Row& row : rows) *row.box = Check(tabHeader, id++, row.caption, row.indented ? 28 : 12, 8 + 24 * row.row);
}

void TfrmProperty::BuildProgramTab() {
  tabProgram = MakePage(L"プログラムの挙動");
  // These ids start 20 past kIdFirstCheck, beyond the header page's eleven, so no two check boxes
  // share an id.
  int id = kIdFirstCheck + 20;
  chkDispGraph = Check(tabProgram, id++, L"会議室ごとの発言数をグラフ表示する(G)", 12, 8);
  chkConvertNow = Check(tabProgram, id++, L"ファイルをドロップしたらすぐ変換を開始する(&I)", 12, 32);
  chkQuitWhenDone = Check(tabProgram, id++, L"変換が完了したら終了する(&Q)", 12, 56);
}

void TfrmProperty::ShowPage(int index) {
  page_ = index;
  // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so calling this from the WM_NOTIFY handler does not
  // come back here.
  TabCtrl_SetCurSel(PageControl1, index);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
  }
}

void TfrmProperty::ShowSettings() {
  // TextSettingControls and SwitchSettingControls pair Settings members with controls, so this
  // loop and the one in ReadControls cover the same fields.
  for (const auto& [field, edit] : TextSettingControls(*this)) SetStoredText(edit, settings_.*field);
  // The account text goes through SetAccountText so that the change handler ignores it.
  SetAccountText(settings_.DatulaAccount);
  SendMessageW(cmbImportFormat, CB_SETCURSEL, ImportFormatItem(settings_.ImportFormat), 0);
  for (const auto& [field, box] : SwitchSettingControls(*this)) SetChecked(box, settings_.*field);
  // A store with all three mailbox switches off shows none selected.
  SetChecked(radRWoutbox, settings_.RWoutbox);
  SetChecked(radRWdraft, settings_.RWdraft);
  SetChecked(radRWno, settings_.RWno);
  // Enables or disables the account controls to match the radio buttons that were just set.
  radRWnoClick();
}

void TfrmProperty::ReadControls() {
  for (const auto& [field, edit] : TextSettingControls(*this)) settings_.*field = ToStored(WindowText(edit));
  settings_.DatulaAccount = ToStored(WindowText(cmbDatulaAccount));
  // CB_GETCURSEL returns -1 when nothing is selected; that, or any index past the list, stores the
  // first format.
  const LRESULT format = SendMessageW(cmbImportFormat, CB_GETCURSEL, 0, 0);
  const std::vector<std::string>& formats = ImportFormatItems();
  settings_.ImportFormat = formats[format >= 0 && static_cast<std::size_t>(format) < formats.size()
                                       ? static_cast<std::size_t>(format)
                                       : 0];
  for (const auto& [field, box] : SwitchSettingControls(*this)) settings_.*field = Checked(box);
  settings_.RWoutbox = Checked(radRWoutbox);
  settings_.RWdraft = Checked(radRWdraft);
  settings_.RWno = Checked(radRWno);
}

void TfrmProperty::SetAccountText(const std::string& text) {
  updating_ = true;
  // Clearing the selection first lets the edit part hold any text, including a name that is not in
  // the list.
  SendMessageW(cmbDatulaAccount, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetStoredText(cmbDatulaAccount, text);
  updating_ = false;
}

bool TfrmProperty::ShowModal() {
  FormShow();
  done_ = false;
  accepted_ = false;
  // WM_NEXTDLGCTL with TRUE in lParam gives the focus to the tab control itself.
  SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(PageControl1), TRUE);
  // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page Up
  // to the one before, as in every tabbed dialog of the system.
  auto pageKeys = [this](const MSG& message) {
    // GetKeyState is negative while the key is held, so only keys pressed with Ctrl are handled.
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
    int step = 0;
    if (message.wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    if (message.wParam == VK_NEXT) step = 1;
    if (message.wParam == VK_PRIOR) step = -1;
    if (step == 0) return false;
    const int count = static_cast<int>(pages_.size());
    // Wraps around: with four pages, page 0 and step -1 give (0 - 1 + 4) % 4 = 3, and page 3 with
    // step 1 gives 0.
    ShowPage((page_ + step + count) % count);
    SendMessageW(form_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(PageControl1), TRUE);
    return true;
  };
  // The loop ends once Command sets done_, which was cleared above; accepted_ then tells OK from
  // Cancel.
  RunModal(form_, GetWindow(form_, GW_OWNER), done_, pageKeys);
  return accepted_;
}

std::string TfrmProperty::AccountText() const { return ToStored(WindowText(cmbDatulaAccount)); }

std::string TfrmProperty::DatulaDirText() const { return ToStored(WindowText(edtDatulaDir)); }

void TfrmProperty::ListAccounts(const std::vector<std::string>& captions, const std::string& text) {
  updating_ = true;
  // The items are replaced while updating_ is set; the text is then set the same way, and the
  // account controls' state is checked again.
  SendMessageW(cmbDatulaAccount, CB_RESETCONTENT, 0, 0);
  for (const std::string& caption : captions) {
    SendMessageW(cmbDatulaAccount, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromStored(caption).c_str()));
  }
  updating_ = false;
  SetAccountText(text);
  radRWnoClick();
}

void TfrmProperty::ShowDatulaDir(const std::string& folder) { SetStoredText(edtDatulaDir, folder); }

// All three radio buttons call this: the account controls are enabled unless "no direct access" is
// checked.
void TfrmProperty::radRWnoClick() {
  const BOOL enabled = Checked(radRWno) ? FALSE : TRUE;
  EnableWindow(cmbDatulaAccount, enabled);
  EnableWindow(Label8, enabled);
}

void TfrmProperty::cmbDatulaAccountChange() {
  if (updating_) return;
  // On a choice from the list the edit part still holds the old text.
  std::wstring text = WindowText(cmbDatulaAccount);
  // After CBN_SELCHANGE the selection is valid and its list text is read. After CBN_EDITCHANGE,
  // Command has cleared the selection, so the typed text is used.
  const LRESULT selected = SendMessageW(cmbDatulaAccount, CB_GETCURSEL, 0, 0);
  if (selected >= 0) {
    text.assign(static_cast<std::size_t>(SendMessageW(cmbDatulaAccount, CB_GETLBTEXTLEN, selected, 0)), L'\0');
    SendMessageW(cmbDatulaAccount, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
  }
  AccountTextChanged(ToStored(text));
}

void TfrmProperty::Browse(HWND edit) {
  // The folder dialog starts at the edit's current text; on cancel the edit is left as it was.
  const std::optional<std::string> chosen = BrowseFolder(ToStored(WindowText(edit)));
  if (chosen) SetStoredText(edit, *chosen);
}

// Returns true for the ids it handles, so that the procedures report those messages as processed.
bool TfrmProperty::Command(int id, int code) {
  switch (id) {
    case IDOK:
      accepted_ = true;
      done_ = true;
      return true;
    case IDCANCEL:
      done_ = true;
      return true;
    case kIdLogBrowse:
      Browse(edtLogDir);
      return true;
    case kIdUpBrowse:
      Browse(edtUpDir);
      return true;
    case kIdImpBrowse:
      Browse(edtImpDir);
      return true;
    case kIdRWoutbox:
    case kIdRWdraft:
    case kIdRWno:
      if (code == BN_CLICKED) radRWnoClick();
      return true;
    case kIdAccount:
      if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) {
        // Typing clears the selection, so that cmbDatulaAccountChange reads the typed text and not
        // an item chosen earlier.
        if (code == CBN_EDITCHANGE) SendMessageW(cmbDatulaAccount, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        cmbDatulaAccountChange();
      }
      return true;
    default:
      return false;
  }
}

INT_PTR CALLBACK TfrmProperty::Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TfrmProperty*>(lParam);
    SetWindowLongPtrW(form, DWLP_USER, lParam);
    self->form_ = form;
    self->Build();
    // FALSE keeps the system from setting the focus; ShowModal sets it on the tab control.
    return FALSE;
  }
  auto* self = reinterpret_cast<TfrmProperty*>(GetWindowLongPtrW(form, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG has stored the pointer are left to the default
  // handling.
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return self->Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == self->PageControl1 && header->code == TCN_SELCHANGE) {
        self->ShowPage(TabCtrl_GetCurSel(self->PageControl1));
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Only WM_COMMAND is forwarded, since the controls on a page send their notifications to the page
// and not to the form.
INT_PTR CALLBACK TfrmProperty::PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, lParam);
    return FALSE;
  }
  auto* self = reinterpret_cast<TfrmProperty*>(GetWindowLongPtrW(page, DWLP_USER));
  if (self != nullptr && message == WM_COMMAND) {
    return self->Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
  }
  return FALSE;
}

}  // namespace lw::win32
