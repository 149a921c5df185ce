#include "posting/convert_mailbox.h"

#include "encoding/sjis_literals.h"
#include "platform/errors.h"

namespace lw {

void ConvertMailbox(ConversionContext&) { throw AppError(FormatMessage(sjis::kErrConverterMissing, "ConvertMailbox")); }

}  // namespace lw
