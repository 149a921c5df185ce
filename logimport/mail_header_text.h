// The text rules of standard Internet mail headers (RFC 5322, RFC 2047) for
// the header values of the standard import formats: pure functions over
// UTF-8 text; every header line they append ends in LF.
#pragma once

#include <string>
#include <string_view>

namespace lw {

// The longest line a header field is folded to.
inline constexpr std::size_t kFoldColumn = 78;

// True when the text cannot stand in a header as it is: bytes outside
// printable ASCII (TAB aside), or "=?", which a reader would take for the
// start of an encoded word.
bool NeedsEncodedWords(std::string_view text);

// "Name: value" for a field of free text: printable ASCII folded at the
// blanks, anything else as UTF-8 "B" encoded words, one to a line.
void AppendUnstructuredField(std::string_view name, std::string_view utf8Value, std::string& out);

// "Name: display name <addr-spec>": the display name as atoms, a quoted
// string, or encoded words, whichever it needs; no display name when empty.
void AppendMailboxField(std::string_view name, std::string_view utf8DisplayName, std::string_view addrSpec,
                        std::string& out);

// "local@domain": the local part as it is when a dot-atom, quoted when it is
// other printable ASCII, and otherwise made an atom by the rule of message
// identifiers (RepairMessageId), as is a domain that is no dot-atom. An
// empty domain gives the local part alone.
std::string AddrSpec(std::string_view local, std::string_view domain);
// The same for "local@domain" in one text (split at its last "@"); without
// an "@", `fallbackDomain` is the domain.
std::string AddrSpecOf(std::string_view address, std::string_view fallbackDomain);

// The part between "<" and ">" of "<id@domain>" (the whole text when it has
// no brackets).
std::string_view AngleContent(std::string_view address);

// The standard base64 alphabet with padding.
void AppendBase64(std::string_view bytes, std::string& out);

}  // namespace lw
