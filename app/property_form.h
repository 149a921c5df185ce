// The properties dialog without its toolkit: the one Settings record it
// edits, the Datula accounts its combo box lists, and the order in which its
// handlers load, save and ask. A window derives from it and gives it the
// controls; it puts nothing on the screen by itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings_store.h"
#include "app/window_seam.h"
#include "run/settings.h"

namespace lw {

// Which control of a properties dialog shows which setting, for a dialog of
// any toolkit whose controls bear the form's names: each edit with its text
// setting, each check box with its switch. The three mailbox radio buttons
// are left to the toolkit, whose radio groups behave each its own way.
template <class Dialog>
auto TextSettingControls(const Dialog& dialog) {
  using Edit = decltype(dialog.edtMyID);
  return std::vector<std::pair<std::string Settings::*, Edit>>{
      {&Settings::MyID, dialog.edtMyID},     {&Settings::LogExt, dialog.edtLogExt},
      {&Settings::LogDir, dialog.edtLogDir}, {&Settings::UpExt, dialog.edtUpExt},
      {&Settings::UpDir, dialog.edtUpDir},   {&Settings::ImpExt, dialog.edtImpExt},
      {&Settings::ImpDir, dialog.edtImpDir}, {&Settings::DatulaDir, dialog.edtDatulaDir}};
}
template <class Dialog>
auto SwitchSettingControls(const Dialog& dialog) {
  using Box = decltype(dialog.chkNewsgroups);
  return std::vector<std::pair<bool Settings::*, Box>>{
      {&Settings::Newsgroups, dialog.chkNewsgroups},   {&Settings::NewsLower, dialog.chkNewsLower},
      {&Settings::NewsX, dialog.chkNewsX},             {&Settings::InReplyTo, dialog.chkInReplyTo},
      {&Settings::References, dialog.chkReferences},   {&Settings::RichSubject, dialog.chkRichSubject},
      {&Settings::NoDupRe, dialog.chkNoDupRe},         {&Settings::Forum, dialog.chkForum},
      {&Settings::RoomNumber, dialog.chkRoomNumber},   {&Settings::RoomName, dialog.chkRoomName},
      {&Settings::NiftyHeader, dialog.chkNiftyHeader}, {&Settings::DispGraph, dialog.chkDispGraph},
      {&Settings::ConvertNow, dialog.chkConvertNow},   {&Settings::QuitWhenDone, dialog.chkQuitWhenDone}};
}

// The import format combo box's items, in order.
const std::vector<std::string>& ImportFormatItems();
// The item that shows the setting ImportFormat: the one it names, letter
// case aside; an empty or unknown value shows the first (Datula).
std::size_t ImportFormatItem(std::string_view setting);

class PropertyForm {
 public:
  PropertyForm(const SettingsStore& store, WindowSeam& seam) : store_(store), seam_(seam) {}
  virtual ~PropertyForm() = default;
  PropertyForm(const PropertyForm&) = delete;
  PropertyForm& operator=(const PropertyForm&) = delete;

  // The current settings, as the run reads them.
  const Settings& settings() const { return settings_; }

  // Store → record → controls. A value of the wrong type throws StoreError;
  // the controls then show what was read before it.
  void LoadSettings();
  // Controls → record → store. Throws StoreError.
  void SaveSettings();
  // How the dialog closed: OK stores the controls, anything else reloads
  // what is stored. A failure either way is shown, and the dialog is
  // closed all the same.
  void StoreOrReload(bool accepted);

  // Datula's account key names, item i of the combo box belonging to key i.
  const std::vector<std::string>& AccountKeys() const { return accountKeys_; }

 protected:
  // The dialog opens: Datula's accounts are read afresh and listed, the
  // text kept when it names one of them. A store that can't be read is
  // shown as an error, and the dialog opens with the list it had.
  void FormShow();
  // The account box now shows `text`: the folder follows the account it
  // names, and stays when it names none.
  void AccountTextChanged(std::string_view text);
  // A browse button beside an edit holding `folder`: the folder the user
  // picked (created when they agreed), or nothing.
  std::optional<std::string> BrowseFolder(const std::string& folder);

  Settings settings_;

 private:
  // The controls, as the toolkit has them. Texts are Shift_JIS.
  virtual void ShowSettings() = 0;  // settings_ → every control
  virtual void ReadControls() = 0;  // every control → settings_
  virtual std::string AccountText() const = 0;
  virtual std::string DatulaDirText() const = 0;
  // The account box's items replaced by `captions` and its text set, the
  // account box's enabled state brought up to date; neither counts as the
  // user's change.
  virtual void ListAccounts(const std::vector<std::string>& captions, const std::string& text) = 0;
  virtual void ShowDatulaDir(const std::string& folder) = 0;

  const SettingsStore& store_;
  WindowSeam& seam_;
  std::vector<std::string> accountKeys_;
  std::vector<std::string> accountCaptions_;
};

}  // namespace lw
