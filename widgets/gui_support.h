// Small pieces every window of the desktop program shares: the form font,
// the bridge between the core's byte strings and Qt's text, and the
// pictures of the buttons.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <string>
#include <string_view>

class QLineEdit;
class QWidget;

namespace lw::gui {

// "ＭＳ Ｐゴシック" at 12 pixels where the system has it, else the closest
// Japanese Gothic face installed, at the same size, chosen by family
// whatever the user's locale.
QFont FormFont();
void ApplyFormFont(QWidget* form);

// For a field whose text the program sets (a path, a subject): it shows the
// start of each new text rather than its end, and its tooltip holds the
// whole text, which a disabled field can't scroll to.
void ShowTextFromStart(QLineEdit* edit);

// Core text (Shift_JIS bytes) for display, and typed text back to Shift_JIS.
QString FromSjis(std::string_view sjis);
std::string ToSjis(const QString& text);

// Paths and stored settings are the file system's bytes, UTF-8 here; a value
// written by a program that used Shift_JIS still shows readably.
QString FromStored(std::string_view bytes);
std::string ToStored(const QString& text);

// A button picture with its normal and its disabled look, from the
// resources (":/pictures/<name>.png" and "<name>_disabled.png").
QIcon ButtonIcon(const QString& name);

}  // namespace lw::gui
