#pragma once

#include "app/conversion_context.h"

namespace lw {

// Converter of the log import; see the file's implementation for the format.
void ConvertLog(ConversionContext& context);

}  // namespace lw
