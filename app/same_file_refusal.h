// A run never writes to a file it reads: appending to its input, or
// rewriting a file the converter is still reading, would destroy it.
#pragma once

#include <string>

namespace lw {

// Throws AppError naming `written` when it is `read` (the same text, or the
// same existing file).
void RefuseSameFile(const std::string& read, const std::string& written);

}  // namespace lw
