// Finds the Message-Id of a message from its header lines: how a store
// learns which messages it holds, and the writer which message it is
// writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

// Fed a message's header lines one by one (each without its line end, up to
// the empty line that ends the header; continuation lines are unfolded),
// gives the Message-Id field's identifier from its "<" to its ">", or
// nothing when the header has none.
class HeaderMessageId {
 public:
  // False once the header has ended (the empty line, or any line after it).
  bool Line(std::string_view line);
  std::optional<std::string> Id() const;

 private:
  bool inId_ = false;
  bool ended_ = false;
  std::string value_;
};

// The same over a whole header text, lines ended by LF or CR LF.
std::optional<std::string> MessageIdOfHeader(std::string_view header);

}  // namespace lw
