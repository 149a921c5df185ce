/*
 * Loads the qtbase translation for a locale from Qt's translations folder, returning null on
 * failure so that callers install nothing.
 */
#include "app/gui/qt_translation.h"

#include <QLibraryInfo>

namespace lw::gui {

std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translator;
}

}  // namespace lw::gui
