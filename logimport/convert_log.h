#pragma once

#include "run/conversion_context.h"

namespace lw {

// The log import: reads the session log `context.inputFile` once,
// from start to end, and appends every forum, Patio and mail message found
// in it to the import file `context.outputFile` (created when
// missing, never truncated). Adds one "変換中：" status line per room, and
// with DispGraph a row of "*", one per message. Throws AppError; both files
// are closed on every path.
void ConvertLog(ConversionContext& context);

}  // namespace lw
