/*
 * Builds the import writer for the chosen format and recognises the format of an output already on
 * disk. Mbox and Maildir share the standard writer over different stores, and Datula's writer is
 * built for every other case.
 */
#include "logimport/import_writer.h"

#include "logimport/datula_writer.h"
#include "logimport/standard_writer.h"
#include "platform/file_access.h"

namespace lw {

void ImportWriter::BodyLines(std::string_view lines) {
  // For example, "a\r\nb" gives the lines "a" and "b", while "a\r\n" gives only "a": a trailing CR
  // LF adds no empty line.
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    BodyLine(lines.substr(0, end));
    if (end == std::string_view::npos) return;
    lines.remove_prefix(end + 2);
  }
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
  // This is reached for Datula and for any value the switch does not return on.
  return std::make_unique<DatulaImportWriter>(path, mailDomain, status);
}

std::optional<ImportFormat> ExistingImportFormat(const std::string& path) {
  switch (os::KindOf(path)) {
    case os::EntryKind::Missing: return std::nullopt;
    // An entry that is neither missing nor a regular file counts as a Maildir only when it is a
    // folder.
    case os::EntryKind::Other: return IsFolder(path) ? std::optional(ImportFormat::Maildir) : std::nullopt;
    case os::EntryKind::RegularFile: break;
  }
  // The first line of either file is a "From " line of modest length.
  constexpr std::size_t kLook = 4096;
  FileHandle file = OpenForReading(path);
  const std::string head = ReadAt(file, 0, kLook);
  file.Close();
  const std::size_t lf = head.find('\n');
  if (lf == std::string::npos) return std::nullopt;
  // "From ...\r\n" is Datula's format and "From ...\n" is mbox. A first line longer than 4096
  // bytes shows no LF, so it gives nothing.
  return lf > 0 && head[lf - 1] == '\r' ? ImportFormat::Datula : ImportFormat::Mbox;
}

}  // namespace lw
