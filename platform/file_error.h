// The one mapping from a system error number to the file-error texts that the
// user sees. Every converter and the settings store go through it. The
// numbers are the platform's own: errno values, or Win32 error codes.
#pragma once

#include <string>

#include "run/errors.h"

namespace lw {

// The Shift_JIS message for a system error number.
std::string FileErrorMessage(int systemError);

// Throws FileError for the given system error number.
[[noreturn]] void ThrowFileError(int systemError);

// Throws FileError for the calling thread's last system error.
[[noreturn]] void ThrowLastFileError();

// Throws FileError for "access denied", in the platform's own number.
[[noreturn]] void ThrowAccessDenied();

}  // namespace lw
