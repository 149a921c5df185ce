/*
 * Compares against each name in turn, ignoring letter case; the empty text counts as Datula.
 */
#include "run/import_format.h"

#include "encoding/ascii_text.h"

namespace lw {

std::optional<ImportFormat> ParseImportFormat(std::string_view setting) {
  if (setting.empty() || EqualsIgnoreAsciiCase(setting, "Datula")) return ImportFormat::Datula;
  if (EqualsIgnoreAsciiCase(setting, "mbox")) return ImportFormat::Mbox;
  if (EqualsIgnoreAsciiCase(setting, "Maildir")) return ImportFormat::Maildir;
  return std::nullopt;
}

}  // namespace lw
