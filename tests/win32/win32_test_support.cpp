/*
 * Drives Win32 windows from tests, all on the calling thread. A single pending step sits in a
 * function-local static and is run by a thread timer, so a step queued before a modal window opens
 * fires inside that window's loop. PumpUntil dispatches messages in short waits until a condition
 * holds; the key helpers only post messages, so they take effect once something pumps. DropFiles
 * builds a wide DROPFILES block and sends it, and RunCommandLineProgram starts the command-line
 * program through Wine's Z: drive and waits for its exit status.
 */
#include "tests/win32/win32_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>

#include "platform/windows/wide_text.h"
#include "widgets/win32/form_support.h"

namespace lw::win32::testing {

namespace {

// There is one slot only: a second WhenModal before the first step fires replaces it.
std::function<void()>& PendingStep() {
  static std::function<void()> step;
  return step;
}

void CALLBACK RunPendingStep(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer is killed and the slot emptied before the step runs, so the step fires once and may
  // itself queue the next step with WhenModal.
  KillTimer(nullptr, timer);
  std::function<void()> step = std::move(PendingStep());
  PendingStep() = nullptr;
  if (step) step();
}

}  // namespace

void ClearProgramKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestrel\\logwright"); }

std::optional<std::wstring> StoredValue(const wchar_t* section, const wchar_t* name) {
  const std::wstring key = std::wstring(L"Software\\Kestrel\\logwright\\") + section;
  wchar_t data[1024];
  DWORD size = sizeof data;
  // Only string values are read; any failure, a missing key included, gives nullopt. The size is
  // counted in bytes.
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

void WhenModal(std::function<void()> step) {
  PendingStep() = std::move(step);
  // This is a new thread timer that fires after 20 ms in whichever message loop is running then.
  SetTimer(nullptr, 0, 20, RunPendingStep);
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchOne(message);
    // The thread waits up to 20 ms for new input instead of spinning.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

void PressKey(UINT virtualKey) {
  HWND focus = GetFocus();
  PostMessageW(focus, WM_KEYDOWN, virtualKey, 1);
  PostMessageW(focus, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void PressAccessKey(wchar_t letter) {
  constexpr LPARAM kAltDown = 1 << 29;
  // Bit 29 of lParam marks Alt as held, which is how the window tells an access key apart.
  PostMessageW(GetFocus(), WM_SYSCHAR, letter, kAltDown | 1);
}

void DropFiles(HWND window, const std::vector<std::string>& files) {
  std::wstring names;
  // Each name ends with a null, and one more null closes the list.
  for (const std::string& file : files) names += win::Widen(file) + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  // The window releases the drop (DragFinish), as it does a real one.
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

int RunCommandLineProgram(const std::vector<std::string>& arguments) {
  // The program's Linux path, on Wine's drive for the whole file system.
  std::wstring program = L"Z:" + win::Widen(LOGWRIGHT_CLI);
  for (wchar_t& c : program) {
    if (c == L'/') c = L'\\';
  }
  // Every argument is quoted, so a path with spaces stays one argument.
  std::wstring line = L"\"" + program + L"\"";
  for (const std::string& argument : arguments) line += L" \"" + win::Widen(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

std::string TextOf(HWND control) { return ToStored(WindowText(control)); }
void SetTextOf(HWND control, const std::string& utf8) { SetStoredText(control, utf8); }

}  // namespace lw::win32::testing
