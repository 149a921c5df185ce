#pragma once

#include "app/conversion_context.h"

namespace lw {

// Converter of posting from an exported file; see the file's implementation for the format.
void ConvertExportFile(ConversionContext& context);

}  // namespace lw
