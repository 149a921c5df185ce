// The header block that Datula reads in front of each message of the import
// file: an mbox "From " line and RFC 822 lines, chosen by the section kind
// and the header switches of the settings.
#pragma once

#include <string>
#include <string_view>

#include "app/settings.h"
#include "logimport/log_grammar.h"
#include "platform/file_io.h"

namespace lw {

// What the software calls itself in X-NewsReader and X-Mailer.
inline constexpr std::string_view kLogwrightAgent = "Logwright Version 1.2b";
// The handle name of mail that came in from the Internet.
inline constexpr std::string_view kGatewayHandle = "INET GATE";

// Folds stacked reply prefixes (Re:, RE:, Re^2:, Re[2]:, ...) at the start of
// a subject into one "Re: "; a subject without such a prefix stays as it is.
void NormalizeRe(std::string& subject);

// Writes the header block of one accepted message. For gateway mail the
// Internet header that the log shows after the mail's own two lines is
// copied from `log` up to and including its empty line, so `log` must stand
// right after the second header line.
void WriteMessageHeader(LogMessage& message, const LogRunState& state, const Settings& settings,
                        std::string_view mailDomain, LineReader& log, OutputFile& out);

}  // namespace lw
