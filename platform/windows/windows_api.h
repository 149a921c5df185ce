// <windows.h> for platform/windows/: without the min/max macros, and without
// the FormatMessage macro, which would otherwise rename the program's own
// FormatMessage (run/errors.h) in every file that includes both.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef FormatMessage
