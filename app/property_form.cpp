/*
 * Implements the properties dialog's order of loading, saving and closing and its Datula account
 * list. Every touch of a control goes through the window's overrides; the account keys and
 * captions are kept here between opening the dialog and changes to the account text.
 */
#include "app/property_form.h"

#include <exception>

#include "app/window_rules.h"
#include "encoding/ascii_text.h"
#include "platform/code_page.h"

namespace lw {

const std::vector<std::string>& ImportFormatItems() {
  static const std::vector<std::string> items{"Datula", "mbox", "Maildir"};
  return items;
}

std::size_t ImportFormatItem(std::string_view setting) {
  const std::vector<std::string>& items = ImportFormatItems();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (EqualsIgnoreAsciiCase(items[i], setting)) return i;
  return 0;
}

void PropertyForm::LoadSettings() {
  try {
    store_.LoadSettings(settings_);
  } catch (...) {
    // The controls are refreshed even on failure, so they show the fields read before the bad
    // value; the error then propagates.
    ShowSettings();
    throw;
  }
  ShowSettings();
}

void PropertyForm::SaveSettings() {
  // The controls are read first, so the store receives what the user sees.
  ReadControls();
  store_.SaveSettings(settings_);
}

void PropertyForm::StoreOrReload(bool accepted) {
  try {
    if (accepted)
      SaveSettings();
    else
      LoadSettings();
  } catch (const std::exception& error) {
    // Caught and shown rather than thrown, so the dialog closes either way.
    seam_.ShowError(SjisToUtf8(error.what()));
  }
}

void PropertyForm::FormShow() {
  DatulaAccounts accounts;
  try {
    accounts = store_.ReadDatulaAccounts();
  } catch (const std::exception& error) {
    seam_.ShowError(SjisToUtf8(error.what()));
    // The previous keys and captions stay, still matching the list on screen.
    return;
  }
  const std::optional<AccountChoice> choice = ChooseAccountOnOpen(accounts, AccountText());
  if (!choice) return;
  // Keys and captions stay parallel by index, which AccountTextChanged relies on to map the text
  // back to an account.
  accountKeys_ = choice->keys;
  accountCaptions_ = choice->captions;
  ListAccounts(accountCaptions_, choice->text);
  if (choice->folder) ShowDatulaDir(*choice->folder);
}

void PropertyForm::AccountTextChanged(std::string_view text) {
  const std::optional<std::string> folder = FolderOfAccount(accountKeys_, accountCaptions_, text, DatulaDirText());
  if (folder) ShowDatulaDir(*folder);
}

std::optional<std::string> PropertyForm::BrowseFolder(const std::string& folder) {
  return ChooseFolderCreatingIt(seam_, folder);
}

}  // namespace lw
