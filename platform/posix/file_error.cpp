/*
 * Maps POSIX errno values to the program's Shift_JIS messages, several numbers sharing one
 * message, and throws them as FileError with the original number kept.
 */
#include "platform/file_error.h"

#include <cerrno>

#include "encoding/sjis_literals.h"

namespace lw {

std::string FileErrorMessage(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return std::string(sjis::kErrFileNotFound);
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return std::string(sjis::kErrInvalidFileName);
    case EMFILE:
    case ENFILE:
      return std::string(sjis::kErrTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return std::string(sjis::kErrAccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return std::string(sjis::kErrDiskFull);
    default:
      // Any other number becomes a general I/O message that shows the number itself.
      return FormatMessage(sjis::kErrIoFormat, std::to_string(systemError));
  }
}

void ThrowFileError(int systemError) { throw FileError(FileErrorMessage(systemError), systemError); }

// Reads errno when called, so call it before anything else can change it.
void ThrowLastFileError() { ThrowFileError(errno); }

void ThrowAccessDenied() { ThrowFileError(EACCES); }

}  // namespace lw
