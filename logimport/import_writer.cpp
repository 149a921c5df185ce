#include "logimport/import_writer.h"

#include "encoding/ascii_text.h"
#include "logimport/datula_writer.h"
#include "logimport/standard_writer.h"

namespace lw {

void ImportWriter::BodyLines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    BodyLine(lines.substr(0, end));
    if (end == std::string_view::npos) return;
    lines.remove_prefix(end + 2);
  }
}

ImportFormat ParseImportFormat(std::string_view setting) {
  if (EqualsIgnoreAsciiCase(setting, "mbox")) return ImportFormat::Mbox;
  if (EqualsIgnoreAsciiCase(setting, "Maildir")) return ImportFormat::Maildir;
  return ImportFormat::Datula;
}

std::unique_ptr<ImportWriter> OpenImportWriter(ImportFormat format, const std::string& path,
                                               std::string_view mailDomain, StatusList& status) {
  switch (format) {
    case ImportFormat::Mbox:
      return std::make_unique<StandardImportWriter>(OpenMboxStore(path, status), mailDomain, status);
    case ImportFormat::Maildir:
      return std::make_unique<StandardImportWriter>(OpenMaildirStore(path), mailDomain, status);
    case ImportFormat::Datula:
      break;
  }
  return std::make_unique<DatulaImportWriter>(path, status);
}

}  // namespace lw
