/*
 * Keeps the raw value of a header's first Message-Id field, with its continuation lines unfolded
 * into it. Id then cuts the "<...>" out of that value. MessageIdOfHeader drives the same reader
 * over a whole header text, splitting it at LF and dropping a CR before it.
 */
#include "logimport/header_message_id.h"

#include "encoding/ascii_text.h"

namespace lw {

bool HeaderMessageId::Line(std::string_view line) {
  if (ended_) return false;
  if (line.empty()) {
    ended_ = true;
    return false;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    if (inId_) value_.append(line);
    return true;
  }
  // Any new field line ends a Message-Id's continuation.
  inId_ = false;
  const std::size_t colon = line.find(':');
  // The first Message-Id field counts, as a reader threads by it.
  if (value_.empty() && colon != std::string_view::npos &&
      EqualsIgnoreAsciiCase(line.substr(0, colon), "Message-Id")) {
    inId_ = true;
    value_.assign(line.substr(colon + 1));
  }
  return true;
}

std::optional<std::string> HeaderMessageId::Id() const {
  // For example, " <a@b> (x)" gives "<a@b>", and a "<" with no ">" after it gives nothing.
  const std::size_t open = value_.find('<');
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = value_.find('>', open);
  if (close == std::string::npos) return std::nullopt;
  return value_.substr(open, close - open + 1);
}

std::optional<std::string> MessageIdOfHeader(std::string_view header) {
  HeaderMessageId reader;
  while (!header.empty()) {
    const std::size_t lf = header.find('\n');
    std::string_view line = header.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Stops at the empty line that ends the header, or after a last line that has no LF.
    if (!reader.Line(line) || lf == std::string_view::npos) break;
    header.remove_prefix(lf + 1);
  }
  return reader.Id();
}

}  // namespace lw
