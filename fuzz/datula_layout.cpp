/*
 * Matches a Datula message header, field by field, against one layout from a given line. HeaderAt
 * moves a cursor over lines_ with two helpers: one takes a line that starts with a prefix and can
 * keep the rest of it, the other takes an empty line. Any required field that is missing gives no
 * header, and the run's settings decide which forum fields and which trailing empty line are
 * required. MessageMayStartAt tries every layout at a line, so callers can find all the places
 * where a message boundary is possible.
 */
#include "datula_layout.h"

namespace lw::fuzz {

std::optional<DatulaHeader> DatulaFile::HeaderAt(std::size_t i, DatulaKind kind) const {
  DatulaHeader header;
  header.kind = kind;
  std::size_t j = i;
  auto take = [&](std::string_view prefix, std::string* value = nullptr) {
    if (j >= lines_.size() || !lines_[j].starts_with(prefix)) return false;
    if (value != nullptr) *value = lines_[j].substr(prefix.size());
    ++j;
    return true;
  };
  auto takeEmpty = [&] {
    if (j >= lines_.size() || !lines_[j].empty()) return false;
    ++j;
    return true;
  };
  const bool gateway = kind == DatulaKind::Gateway || kind == DatulaKind::GatewayBare;
  if (!take("From ", &header.separator) || !take("Recieved: ")) return std::nullopt;
  // Gateway mail takes its date and sender from the header it copies.
  if (!gateway && (!take("Date: ", &header.date) || !take("From: ", &header.from))) return std::nullopt;
  if (!take("Subject: ", &header.subject) || !take("MIME-Version: 1.0") ||
      !take("Content-Type: text/plain; charset=shift_jis"))
    return std::nullopt;
  switch (kind) {
    case DatulaKind::Plain:
      break;
    case DatulaKind::Forum:
      if (!take("Message-Id: ", &header.messageId)) return std::nullopt;
      // Optional fields: a false result is ignored and the cursor only moves past the field if it
      // is present.
      take("In-Reply-To: ");
      take("References: ");
      if (settings_.Newsgroups && !take(settings_.NewsX ? "X-Newsgroups: " : "Newsgroups: ")) return std::nullopt;
      if (!take("X-NewsReader: ")) return std::nullopt;
      if (settings_.Forum && !take("X-NIFTY-Nntp-Forum: ")) return std::nullopt;
      if (settings_.RoomName && !take("X-NIFTY-Nntp-Mesname: ")) return std::nullopt;
      if (settings_.RoomNumber && !take("X-NIFTY-Nntp-Number: ")) return std::nullopt;
      break;
    case DatulaKind::Mail:
      if (!take("X-Mailer: ") || !take("To: ")) return std::nullopt;
      break;
    case DatulaKind::Gateway:
    case DatulaKind::GatewayBare:
      if (!take("X-Mailer: ")) return std::nullopt;
      // Gateway runs the copied range up to and including its first empty line, while GatewayBare
      // leaves the range empty (copiedStart == copiedEnd).
      header.copiedStart = j;
      if (kind == DatulaKind::Gateway) {
        while (j < lines_.size() && !lines_[j].empty()) ++j;
        if (!takeEmpty()) return std::nullopt;
      }
      header.copiedEnd = j;
      break;
  }
  if (settings_.NiftyHeader && !gateway && !takeEmpty()) return std::nullopt;
  header.bodyStart = j;
  return header;
}

bool DatulaFile::MessageMayStartAt(std::size_t i) const {
  // The end of the file counts as a start, so the last message's body can run to the end.
  if (i == lines_.size()) return true;
  if (!lines_[i].starts_with("From ")) return false;
  for (DatulaKind kind : kDatulaKinds)
    if (HeaderAt(i, kind)) return true;
  return false;
}

}  // namespace lw::fuzz
