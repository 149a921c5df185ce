#include "logimport/convert_log.h"

#include "encoding/sjis_literals.h"
#include "platform/errors.h"

namespace lw {

void ConvertLog(ConversionContext&) { throw AppError(FormatMessage(sjis::kErrConverterMissing, "ConvertLog")); }

}  // namespace lw
