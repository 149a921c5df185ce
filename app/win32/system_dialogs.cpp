/*
 * Implements the window seam with Windows' message box and its common item dialog. Each text is
 * widened by FromStored before it is shown, and a chosen path is narrowed back by ToStored. Both
 * choosers go through RunOpenDialog, which returns nullopt when the dialog cannot be created, when
 * it is cancelled, or when no file-system path comes back.
 */
#include "app/win32/system_dialogs.h"

#include "platform/windows/windows_api.h"

#include <shobjidl.h>

#include "widgets/win32/form_support.h"
#include "app/window_rules.h"
#include "platform/windows/wide_text.h"

namespace lw::win32 {

namespace {

const std::wstring& Caption() {
  // Built on first use and kept for the rest of the run; C++ makes the one-time initialisation
  // thread-safe.
  static const std::wstring caption = FromStored(kMainCaption);
  return caption;
}

// A COM pointer released on every way out.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Each call in this file passes Out() of a still-empty pointer to a COM out-parameter, so no
  // held interface is overwritten.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The item dialog: one existing file, or (FOS_PICKFOLDERS) one folder.
std::optional<std::string> RunOpenDialog(DWORD options, const std::wstring& title, const std::string& initialFolder,
                                         const std::vector<FileFilter>& filters) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.Out())))) {
    return std::nullopt;
  }
  DWORD current = 0;
  dialog->GetOptions(&current);
  // Keeps the dialog's own default options and adds the requested ones. FOS_FORCEFILESYSTEM limits
  // the choice to file-system items, so the SIGDN_FILESYSPATH request below can return a path.
  dialog->SetOptions(current | options | FOS_FORCEFILESYSTEM);
  if (!title.empty()) dialog->SetTitle(title.c_str());
  // Every text is pushed before any spec is made: the specs point into these strings, and a
  // reallocation during a shared loop would leave those pointers dangling.
  std::vector<std::wstring> texts;
  for (const FileFilter& filter : filters) {
    texts.push_back(FromStored(filter.caption));
    texts.push_back(FromStored(filter.pattern));
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  // Pairs each caption with its pattern; two filters give four texts and two specs.
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  if (!specs.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    // The file type index is 1-based, so this selects the first filter.
    dialog->SetFileTypeIndex(1);
  }
  if (!initialFolder.empty()) {
    ComPtr<IShellItem> folder;
    // A folder name that cannot be parsed is skipped, and the dialog opens where it would by
    // default.
    if (SUCCEEDED(SHCreateItemFromParsingName(FromStored(initialFolder).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out())))) {
      dialog->SetFolder(folder.operator->());
    }
  }
  // Cancelling makes Show return a failure code, so a cancelled dialog also gives nullopt.
  if (FAILED(dialog->Show(GetActiveWindow()))) return std::nullopt;
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.Out()))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::string result = ToStored(path);
  // GetDisplayName allocates the string with the COM task allocator, so it is freed here once
  // copied.
  CoTaskMemFree(path);
  return result;
}

}  // namespace

void SystemDialogs::ShowError(std::string_view text) {
  MessageBoxW(GetActiveWindow(), FromStored(text).c_str(), Caption().c_str(), MB_OK | MB_ICONERROR);
}

bool SystemDialogs::AskYesNo(std::string_view text) {
  return MessageBoxW(GetActiveWindow(), FromStored(text).c_str(), Caption().c_str(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

std::optional<std::string> SystemDialogs::ChooseExistingFile(const std::string& initialFolder,
                                                             const std::vector<FileFilter>& filters) {
  // An empty title leaves the dialog's own title.
  return RunOpenDialog(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, L"", initialFolder, filters);
}

std::optional<std::string> SystemDialogs::ChooseFolder(std::string_view title, const std::string& initialFolder) {
  // A typed folder need not exist: the properties dialog offers to make it.
  return RunOpenDialog(FOS_PICKFOLDERS, FromStored(title), initialFolder, {});
}

}  // namespace lw::win32
