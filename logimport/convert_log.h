#pragma once

#include "run/conversion_context.h"

namespace lw {

// The log import: reads the session log `context.inputFile` once,
// from start to end, and appends every forum, Patio and mail message found
// in it to the import output `context.outputFile` in the ImportFormat of the
// settings: Datula's import file, an mbox file (both created when missing,
// never truncated) or a Maildir folder (created when missing). Adds one "変換中：" status line per room, and
// with DispGraph a row of "*", one per message. Throws AppError; both files
// are closed on every path.
void ConvertLog(ConversionContext& context);

}  // namespace lw
