#pragma once

#include <string_view>

#include "run/conversion_context.h"

namespace lw {

// Converter of posting from an exported file; see the file's implementation for the format.
void ConvertExportFile(ConversionContext& context);

// True for the line that ends a message in an exported file: exactly 74
// asterisks and nothing else.
bool IsSeparatorLine(std::string_view line);

}  // namespace lw
