// Qt's own texts (the standard buttons, the file and folder dialogs, the
// context menus of text fields) in the user's language, from the
// translations that come with Qt.
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace lw::gui {

// The loaded translation for `locale`, or nothing when Qt has none for it.
std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale);

}  // namespace lw::gui
