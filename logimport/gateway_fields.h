// The header that a mail gateway copied into a message, cleaned up for a
// standard message: unfolded into its fields, the fields the standard header
// writes itself left out, a once-only field kept once, identifiers made
// valid, and the rest as standard header text in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace lw {

// Which of the fields every standard message needs the gateway header gave.
struct GatewayFieldsGiven {
  bool date = false;
  bool from = false;
  std::string messageId;  // as written; empty when the header gave none
};

// Appends the fields of the copied header `lines` (Shift_JIS, up to the
// first empty line) to `header`; a line that is neither a field nor a
// continuation is no header at all and is left out. `mailDomain` stands in
// for a missing domain of an address or identifier.
GatewayFieldsGiven AppendGatewayFields(const std::vector<std::string>& lines, std::string_view mailDomain,
                                       const Cp932Decoder& decoder, std::string& header);

}  // namespace lw
