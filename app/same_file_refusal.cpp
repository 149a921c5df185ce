/*
 * Throws an AppError with the written name converted to Shift_JIS whenever SameFile reports both
 * paths as one file.
 */
#include "app/same_file_refusal.h"

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_access.h"
#include "run/errors.h"

namespace lw {

void RefuseSameFile(const std::string& read, const std::string& written) {
  if (SameFile(read, written)) throw AppError(FormatMessage(sjis::kErrSameFile, Utf8ToSjis(written)));
}

}  // namespace lw
