#pragma once

#include <array>
#include <string>

#include "run/conversion_context.h"

namespace lw {

// Posts every waiting message of the mailbox `context.inputFile` into the
// upload file `context.outputFile` and then marks them done in the index;
// see the implementation for the format. The caller has kept the mailbox,
// its companion files and the upload file apart. Throws AppError.
void ConvertMailbox(ConversionContext& context);

// The files a mailbox run rewrites beside the mailbox: its index and the
// temporary index. The run must not write its upload file over either, and
// neither may be the mailbox itself.
std::array<std::string, 2> MailboxCompanionFiles(const std::string& mailbox);

}  // namespace lw
