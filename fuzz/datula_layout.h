// The fuzz targets' reading of a Datula import file: where a message's header
// starts and ends, by the exact layout the writer gives it under the run's
// settings. The file quotes nothing, so a body line may look like a "From "
// separator, or even like a whole header; a header is therefore only a
// candidate, and the targets decide between candidates by what else they
// know (the log, or the same log imported as mbox).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/settings.h"

namespace lw::fuzz {

// The header layouts a message of the import file can have.
enum class DatulaKind {
  Forum,        // a forum or Patio message: identifiers, newsgroup, room fields
  Mail,         // mail: X-Mailer and To
  Gateway,      // mail from the Internet: X-Mailer and the copied header
  GatewayBare,  // the same without a copied header (its header line was a forum's)
  Plain,        // a message outside any forum or mail section
};
// Each layout's fields open with the fields of the ones after it: a reader
// tries the longer ones first.
inline constexpr DatulaKind kDatulaKinds[] = {DatulaKind::Forum, DatulaKind::Mail, DatulaKind::Gateway,
                                              DatulaKind::GatewayBare, DatulaKind::Plain};

struct DatulaHeader {
  DatulaKind kind = DatulaKind::Forum;
  // Field values as written (Shift_JIS); empty where the layout has none.
  std::string separator;  // what follows "From " on the message's first line
  std::string date;
  std::string from;
  std::string subject;
  std::string messageId;
  // The lines of a gateway's copied header, its empty line included.
  std::size_t copiedStart = 0;
  std::size_t copiedEnd = 0;
  // The first line after the header.
  std::size_t bodyStart = 0;
};

class DatulaFile {
 public:
  DatulaFile(std::vector<std::string> lines, const Settings& settings)
      : lines_(std::move(lines)), settings_(settings) {}

  std::size_t size() const { return lines_.size(); }
  const std::string& line(std::size_t i) const { return lines_[i]; }

  // The header of layout `kind` that starts at line `i`, if one does. With
  // NiftyHeader, the empty line after the fields belongs to the header,
  // except after a gateway's copied header, which brought its own: there
  // the body opens with it, as a standard message's does.
  std::optional<DatulaHeader> HeaderAt(std::size_t i, DatulaKind kind) const;
  // Some header starts at line `i`, or `i` is the end of the file.
  bool MessageMayStartAt(std::size_t i) const;

 private:
  std::vector<std::string> lines_;
  const Settings& settings_;
};

}  // namespace lw::fuzz
