// The one mapping from a system error number to the file-error texts that the
// user sees. Every converter and the settings store go through it.
#pragma once

#include <string>

#include "run/errors.h"

namespace lw {

// The Shift_JIS message for a system error number (errno).
std::string FileErrorMessage(int systemError);

// Throws FileError for the given errno value.
[[noreturn]] void ThrowFileError(int systemError);

// Throws FileError for the current errno.
[[noreturn]] void ThrowLastFileError();

}  // namespace lw
