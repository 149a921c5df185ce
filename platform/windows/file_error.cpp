/*
 * Turns a Windows system error code into a FileError with a user message. Related codes share one
 * fixed message from the sjis literals, and any other code gets a formatted message carrying its
 * number. Every thrower goes through ThrowFileError, so the exception keeps the raw system code
 * beside the message.
 */
#include "platform/file_error.h"

#include "platform/windows/windows_api.h"

#include "encoding/sjis_literals.h"

namespace lw {

std::string FileErrorMessage(int systemError) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:  // a file where a folder should be, as ENOTDIR
      return std::string(sjis::kErrFileNotFound);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION:
      return std::string(sjis::kErrInvalidFileName);
    case ERROR_TOO_MANY_OPEN_FILES:
      return std::string(sjis::kErrTooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return std::string(sjis::kErrAccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::string(sjis::kErrDiskFull);
    default:
      // An unlisted code such as 1117 is formatted with the text "1117".
      return FormatMessage(sjis::kErrIoFormat, std::to_string(systemError));
  }
}

void ThrowFileError(int systemError) { throw FileError(FileErrorMessage(systemError), systemError); }

// Must be called right after the failing call, before anything else can overwrite the thread's
// last error.
void ThrowLastFileError() { ThrowFileError(static_cast<int>(::GetLastError())); }

void ThrowAccessDenied() { ThrowFileError(ERROR_ACCESS_DENIED); }

}  // namespace lw
