#pragma once

#include "app/conversion_context.h"

namespace lw {

// Converter of posting from the mailbox; see the file's implementation for the format.
void ConvertMailbox(ConversionContext& context);

}  // namespace lw
