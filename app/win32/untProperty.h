// frmProperty on Windows: the properties dialog, four pages on a tab
// control. It shows and edits the one Settings record that the runs read;
// OK stores it, anything else reloads it.
#pragma once

#include "platform/windows/windows_api.h"

#include <array>
#include <string>
#include <vector>

#include "app/property_form.h"
#include "app/settings_store.h"
#include "app/window_seam.h"
#include "run/settings.h"

namespace lw::win32 {

class TfrmProperty : public PropertyForm {
 public:
  // Created hidden, once, owned by `owner`.
  TfrmProperty(HWND owner, const SettingsStore& store, WindowSeam& seam);
  ~TfrmProperty();
  TfrmProperty(const TfrmProperty&) = delete;
  TfrmProperty& operator=(const TfrmProperty&) = delete;

  HWND Handle() const { return form_; }

  // Shows the dialog modally; true when it closed with OK.
  bool ShowModal();

  // Selects a page as a click on its tab does.
  void ShowPage(int index);
  int CurrentPage() const { return page_; }

  HWND PageControl1 = nullptr;
  HWND tabNifty = nullptr;
  HWND tabDatula = nullptr;
  HWND tabHeader = nullptr;
  HWND tabProgram = nullptr;
  HWND edtLogExt = nullptr;
  HWND edtLogDir = nullptr;
  HWND btnLogBrouse = nullptr;
  HWND edtUpExt = nullptr;
  HWND edtUpDir = nullptr;
  HWND btnUpBrouse = nullptr;
  HWND edtMyID = nullptr;
  HWND edtImpExt = nullptr;
  HWND edtImpDir = nullptr;
  HWND btnImpBrouse = nullptr;
  HWND cmbImportFormat = nullptr;
  HWND radRWoutbox = nullptr;
  HWND radRWdraft = nullptr;
  HWND radRWno = nullptr;
  HWND Label8 = nullptr;
  HWND cmbDatulaAccount = nullptr;
  HWND edtDatulaDir = nullptr;
  HWND chkNewsgroups = nullptr;
  HWND chkNewsLower = nullptr;
  HWND chkNewsX = nullptr;
  HWND chkInReplyTo = nullptr;
  HWND chkReferences = nullptr;
  HWND chkRichSubject = nullptr;
  HWND chkNoDupRe = nullptr;
  HWND chkForum = nullptr;
  HWND chkRoomName = nullptr;
  HWND chkRoomNumber = nullptr;
  HWND chkNiftyHeader = nullptr;
  HWND chkDispGraph = nullptr;
  HWND chkConvertNow = nullptr;
  HWND chkQuitWhenDone = nullptr;
  HWND btnOK = nullptr;
  HWND btnCancel = nullptr;

 private:
  static INT_PTR CALLBACK Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  HWND MakePage(const wchar_t* caption);
  void BuildNiftyTab();
  void BuildDatulaTab();
  void BuildHeaderTab();
  void BuildProgramTab();
  bool Command(int id, int code);

  void radRWnoClick();
  void cmbDatulaAccountChange();
  void Browse(HWND edit);

  void ShowSettings() override;
  void ReadControls() override;
  std::string AccountText() const override;
  std::string DatulaDirText() const override;
  void ListAccounts(const std::vector<std::string>& captions, const std::string& text) override;
  void ShowDatulaDir(const std::string& folder) override;
  void SetAccountText(const std::string& text);

  bool updating_ = false;

  HWND form_ = nullptr;
  HWND hints_ = nullptr;
  HFONT font_ = nullptr;
  HICON browseIcon_ = nullptr;
  std::array<HWND, 4> pages_{};
  int page_ = 0;
  bool done_ = true;
  bool accepted_ = false;
};

}  // namespace lw::win32
