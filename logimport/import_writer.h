// The import file of one log conversion, in the format the settings choose.
// The driver hands every message to it through the header synthesis and its
// body lines; the writer owns the output file (or folder).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logimport/header_sink.h"
#include "run/status_list.h"
#include "run/import_format.h"

namespace lw {

class ImportWriter : public HeaderSink {
 public:
  // Body lines as they stand in the log, each ending in CR LF. A format
  // that keeps the log's text as it is takes them in one piece; the others
  // get them line by line through BodyLine.
  virtual void BodyLines(std::string_view lines);
  // Ends the message being written, if any: after it, the output holds that
  // message whole. A new BeginMessage ends the one before it all the same.
  virtual void EndMessage() = 0;
  // Ends the last message and closes the output; throws FileError. Without
  // Close, the destructor closes on the way out of a failure.
  virtual void Close() = 0;
};

// Opens (appends to, or creates) the import output `path` in `format`.
// `mailDomain` completes every address and identifier the writer writes. What it finds of an earlier run that did not end goes to
// `status`. Throws FileError.
std::unique_ptr<ImportWriter> OpenImportWriter(ImportFormat format, const std::string& path,
                                               std::string_view mailDomain, StatusList& status);

// The format of the import output already at `path`, as far as it shows:
// a folder is a Maildir, a file whose first line ends in CR LF is Datula's,
// one whose first line ends in LF alone is an mbox file. Nothing when there
// is nothing there, or nothing that tells (an empty file, no line end).
// Throws FileError when what is there cannot be read.
std::optional<ImportFormat> ExistingImportFormat(const std::string& path);

}  // namespace lw
