// The header block in front of each message of the import file: which
// parts a message has (the "From " separator, RFC 822 fields, the service's
// own header lines), chosen by the section kind and the header switches of
// the settings. The sink lays them out in the import format.
#pragma once

#include <string>
#include <string_view>

#include "logimport/log_grammar.h"
#include "logimport/header_sink.h"
#include "run/settings.h"

namespace lw {

// What the software calls itself in X-NewsReader and X-Mailer.
inline constexpr std::string_view kLogwrightAgent = "Logwright Version 1.2b";
// The handle name of mail that came in from the Internet.
inline constexpr std::string_view kGatewayHandle = "INET GATE";

// How many bytes of stacked reply prefixes, with the blanks after each, open
// the subject; 0 when it has none.
std::size_t StackedRePrefixLength(std::string_view subject);

// True for mail that came in from the Internet: its header block carries the
// Internet header that the log shows after the mail's own two lines.
bool IsGatewayMail(const LogMessage& message, const LogRunState& state);

// Writes the header block of one accepted message, opening the message in
// the sink.
void WriteMessageHeader(const LogMessage& message, const LogRunState& state, const Settings& settings,
                        HeaderSink& sink);

}  // namespace lw
