// The identifier of a message that brings none of its own (a mail the log
// shows without a service identifier): derived from the message itself, so
// that every run importing it gives it the same one, and a mail store can
// tell a message it already holds. Not the clock, not the process.
#pragma once

#include <string>
#include <string_view>

namespace lw {

// "<" 32 hexadecimal digits ".logwright@" domain ">", the digits a hash of
// `message` (the message's header without an identifier, and its body).
std::string ContentMessageId(std::string_view message, std::string_view mailDomain);

}  // namespace lw
