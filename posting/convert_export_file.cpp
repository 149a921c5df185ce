#include "posting/convert_export_file.h"

#include "encoding/sjis_literals.h"
#include "platform/errors.h"

namespace lw {

void ConvertExportFile(ConversionContext&) { throw AppError(FormatMessage(sjis::kErrConverterMissing, "ConvertExportFile")); }

}  // namespace lw
