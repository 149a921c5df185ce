// What every window of the Win32 front end shares: windows made from an
// empty dialog template, so that the system's dialog manager gives them
// Tab, access keys, the default button and Esc, with their controls placed
// at run time in pixels of a 96-dpi screen, scaled to the window's real
// dpi; the form font; the modal loop of a window created once and shown
// many times; and the bridge between the core's texts and UTF-16.
#pragma once

#include "platform/windows/windows_api.h"

#include <functional>
#include <string>
#include <string_view>

namespace lw::win32 {

// Core text (Shift_JIS) and stored text (UTF-8) as UTF-16, and back.
std::wstring FromSjis(std::string_view sjis);
std::wstring FromStored(std::string_view utf8);
std::string ToStored(std::wstring_view text);
std::string ToSjis(std::wstring_view text);

// A window's text, and setting it from UTF-8.
std::wstring WindowText(HWND window);
void SetStoredText(HWND window, std::string_view utf8);

// A form: a dialog window without controls, made from an empty template.
// `procedure` receives WM_INITDIALOG with `self` as its parameter. `child`
// makes a page that lives inside another window.
HWND CreateForm(HWND parent, DLGPROC procedure, void* self, DWORD style, DWORD extendedStyle = 0);

// Pixels of the design (96 dpi) at the window's dpi.
int Scaled(HWND window, int designPixels);

// Gives `form` a client area of the design size, keeping its position.
void SetClientSize(HWND form, int width, int height);
// Centres `form` on the screen it is on.
void CentreOnScreen(HWND form);

// "ＭＳ Ｐゴシック" at 12 pixels where the system has it, else the first
// Japanese Gothic face it has, at the same size and dpi. Owned by the
// caller (DeleteObject).
HFONT CreateFormFont(HWND window);
// Puts the font on the window and every child.
void ApplyFont(HWND window, HFONT font);

// A control of the system class `className` at the design rectangle.
HWND CreateControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style, int id, int left,
                   int top, int width, int height, DWORD extendedStyle = 0);

// A tooltip ("hint") over `control`.
void AddHint(HWND tooltips, HWND control, const wchar_t* text);
HWND CreateHints(HWND form);

// Shows the hidden `form` modally over `owner` and returns once `done` is
// set by one of its handlers. The owner takes no input meanwhile; its
// enabled state is put back as it was, so a form opened during a run leaves
// the run's disabled main window disabled. A WM_QUIT that arrives is
// posted again after the loop. `keys`, when given, sees each message first
// and returns true for one it has handled (a form's own shortcuts).
void RunModal(HWND form, HWND owner, const bool& done, const std::function<bool(const MSG&)>& keys = {});

// Gets and dispatches one message the way every loop of the program does:
// a form's keys go through the dialog manager.
void DispatchOne(MSG& message);

}  // namespace lw::win32
