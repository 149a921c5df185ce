// What the Win32 window tests share: a seam that answers the platform's
// dialogs from queues, the program's registry key emptied for each test,
// steps run inside a modal window's loop, messages handled until a
// condition holds, and the command-line program run on the same input.
#pragma once

#include "platform/windows/windows_api.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scripted_seam.h"

namespace lw::win32::testing {

using FakeSeam = lw::testing::ScriptedSeam;

// Deletes HKEY_CURRENT_USER\Software\Kestrel\logwright with everything in it.
void ClearProgramKey();
// A value of the program's key, or nothing when missing.
std::optional<std::wstring> StoredValue(const wchar_t* section, const wchar_t* name);

// Runs `step` once the modal window that the next call opens is up (from a
// timer that the modal loop dispatches).
void WhenModal(std::function<void()> step);

// Handles this thread's messages until `done` holds or `seconds` passed;
// returns `done()`.
bool PumpUntil(const std::function<bool()>& done, double seconds = 20);

// A keystroke as the keyboard gives it to the window with the focus:
// WM_KEYDOWN, or WM_SYSCHAR for an access key (Alt + letter).
void PressKey(UINT virtualKey);
void PressAccessKey(wchar_t letter);

// A WM_DROPFILES of these files sent to `window`.
void DropFiles(HWND window, const std::vector<std::string>& files);

// Runs logwright-cli.exe with these arguments; its exit status.
int RunCommandLineProgram(const std::vector<std::string>& arguments);

// The text of a control, as UTF-8.
std::string TextOf(HWND control);
void SetTextOf(HWND control, const std::string& utf8);

}  // namespace lw::win32::testing
