// One log imported twice with the same settings, once into the Datula import
// file and once into a standard mbox file: both must hold the same messages
// in the same order, with the same body lines and the same Subject, Date,
// From and Message-Id meaning where both formats have them. The mbox file
// leaves out a message whose identifier it already holds (a log that shows a
// message twice, a mail identical to an earlier one); only such a message
// may be missing from it.
//
// The Datula file quotes nothing, so a body line "From ..." looks like a
// separator to a naive reader. This model splits it only where a message
// header of the exact shape the settings ask for starts, and where a body
// could end at more than one such place, tries each in turn against the
// mbox file's messages, which are unambiguous.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datula_layout.h"
#include "encoding/ascii_text.h"
#include "encoding/untMIME.h"
#include "platform/code_page.h"
#include "run/message_id.h"
#include "support.h"

namespace {

using lw::fuzz::Check;
using lw::fuzz::DatulaFile;
using lw::fuzz::DatulaHeader;
using lw::fuzz::DatulaKind;

// A header value with its RFC 2047 words decoded: blanks between two encoded
// words go, all other text stays as it is.
std::string DecodeWords(std::string_view value) {
  std::string out;
  std::string blanks;
  bool afterWord = false;
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ' || value[i] == '\t') {
      blanks.push_back(value[i++]);
      continue;
    }
    std::size_t end = value.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view token = value.substr(i, end - i);
    i = end;
    const bool word = token.size() > 4 && token.starts_with("=?") && token.substr(token.size() - 2) == "?=";
    if (!(word && afterWord)) out.append(blanks);
    blanks.clear();
    if (word) {
      out.append(lw::DecodeEncodedWord(token.substr(2, token.size() - 4)));
    } else {
      out.append(token);
    }
    afterWord = word;
  }
  out.append(blanks);
  return out;
}

// "display <address>" split in two; the display name unquoted and decoded.
struct Mailbox {
  std::string display;
  std::string address;
};

Mailbox MboxMailbox(std::string_view value) {
  Mailbox box;
  // The angle bracket that opens the address is the first outside a quoted
  // string: a quoted display name or local part may hold brackets.
  std::size_t open = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size() && open == std::string_view::npos; ++i) {
    if (quoted && value[i] == '\\') {
      ++i;
    } else if (value[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && value[i] == '<') {
      open = i;
    }
  }
  if (open == std::string_view::npos || value.back() != '>') {
    box.address.assign(value);
    return box;
  }
  box.address.assign(value.substr(open + 1, value.size() - open - 2));
  const std::string_view display = lw::TrimSpacesAndTabs(value.substr(0, open));
  if (display.size() >= 2 && display.front() == '"' && display.back() == '"') {
    for (std::size_t i = 1; i + 1 < display.size(); ++i) {
      if (display[i] == '\\' && i + 2 < display.size()) ++i;
      box.display.push_back(display[i]);
    }
  } else {
    box.display = DecodeWords(display);
  }
  return box;
}

// One message of the mbox file: its header unfolded, its body as it was
// before the mboxrd quoting.
struct MboxMessage {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::string> body;

  std::optional<std::string> Field(std::string_view name) const {
    for (const auto& [fieldName, value] : fields)
      if (lw::EqualsIgnoreAsciiCase(fieldName, name)) return value;
    return std::nullopt;
  }
};

bool IsQuotedSeparator(std::string_view line) {
  const std::size_t quotes = line.find_first_not_of('>');
  return quotes != 0 && quotes != std::string_view::npos && line.substr(quotes).starts_with("From ");
}

std::vector<MboxMessage> ReadMbox(const std::string& text) {
  const std::vector<std::string> lines = lw::fuzz::LfLines(text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("From ") && (i == 0 || lines[i - 1].empty())) starts.push_back(i);
  Check(lines.empty() || (!starts.empty() && starts[0] == 0), "mbox file does not open with a From line");
  std::vector<MboxMessage> messages;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : lines.size();
    MboxMessage message;
    std::size_t i = starts[k] + 1;
    for (; i < end && !lines[i].empty(); ++i) {
      const std::string& line = lines[i];
      if ((line[0] == ' ' || line[0] == '\t') && !message.fields.empty()) {
        message.fields.back().second.append(line);
        continue;
      }
      const std::size_t colon = line.find(':');
      Check(colon != std::string::npos, "mbox header line that is no field");
      // The value is all that follows the blank after the colon: a blank at
      // its end is the value's own.
      std::string_view value = std::string_view(line).substr(colon + 1);
      if (value.starts_with(' ')) value.remove_prefix(1);
      message.fields.emplace_back(line.substr(0, colon), std::string(value));
    }
    Check(i < end, "mbox message without the end of its header");
    message.body.assign(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                        lines.begin() + static_cast<std::ptrdiff_t>(end));
    Check(!message.body.empty() && message.body.back().empty(), "mbox message not ended by an empty line");
    message.body.pop_back();
    for (std::string& line : message.body)
      if (IsQuotedSeparator(line)) line.erase(0, 1);
    messages.push_back(std::move(message));
  }
  return messages;
}

std::string Utf8(std::string_view sjis) { return lw::SjisToUtf8(sjis); }

bool IsGateway(const DatulaHeader& header) {
  return header.kind == DatulaKind::Gateway || header.kind == DatulaKind::GatewayBare;
}

// Walks both files in step: every Datula message is the next mbox message,
// or one the mbox file left out because it held its identifier already.
class Comparison {
 public:
  Comparison(const DatulaFile& datula, const std::vector<MboxMessage>& mbox, std::string mailDomain)
      : datula_(datula), mbox_(mbox), mailDomain_(std::move(mailDomain)) {}

  // Empty when the files agree, else what differs where the walk got
  // furthest.
  std::string Run() {
    if (Align(0, 0)) return {};
    return furthestReason_.empty() ? "the files hold different messages" : furthestReason_;
  }

 private:
  // The messages from Datula line `line` and mbox message `next` on agree.
  bool Align(std::size_t line, std::size_t next) {
    if (line == datula_.size()) {
      if (next != mbox_.size()) Differ(line, "the mbox file holds more messages than the Datula file");
      return next == mbox_.size();
    }
    if (!failed_.insert({line, next}).second) return false;
    bool header = false;
    for (DatulaKind kind : lw::fuzz::kDatulaKinds) {
      if (const std::optional<DatulaHeader> candidate = datula_.HeaderAt(line, kind)) {
        header = true;
        if (AlignFrom(*candidate, line, next)) return true;
      }
    }
    if (!header) Differ(line, "a Datula message does not start with the writer's header");
    return false;
  }

  bool AlignFrom(const DatulaHeader& header, std::size_t line, std::size_t next) {
    if (next < mbox_.size()) {
      const std::size_t end = header.bodyStart + mbox_[next].body.size();
      const char* difference = Difference(header, end, mbox_[next]);
      if (difference != nullptr) {
        Differ(line, difference);
      } else if (Align(end, next + 1)) {
        return true;
      }
    }
    // Left out of the mbox file: its body ends where some next message's
    // header may start, or at the end.
    for (std::size_t end = header.bodyStart; end <= datula_.size(); ++end) {
      if (!datula_.MessageMayStartAt(end)) continue;
      if (HeldBefore(header, end, next) && Align(end, next)) return true;
    }
    Differ(line, "a Datula message is neither the next mbox message nor one the mbox file holds already");
    return false;
  }

  // Whether the Datula message with this header and its body up to line
  // `end` is mbox message `message`: nothing when it is, else what differs.
  const char* Difference(const DatulaHeader& header, std::size_t end, const MboxMessage& message) const {
    if (end > datula_.size() || !datula_.MessageMayStartAt(end)) return "bodies of different lengths";
    for (std::size_t i = 0; i < message.body.size(); ++i)
      if (Utf8(datula_.line(header.bodyStart + i)) != message.body[i]) return "a body line differs";
    if (DecodeWords(message.Field("Subject").value_or("")) != Utf8(header.subject)) return "the Subject differs";
    if (IsGateway(header)) return nullptr;
    if (message.Field("Date").value_or("") != Utf8(header.date)) return "the Date differs";
    // "From: name <id@domain>", the address as the separator line gives it
    // before the date.
    const std::string dateAfter = " " + header.date;
    if (header.separator.ends_with(dateAfter)) {
      const std::string address = header.separator.substr(0, header.separator.size() - dateAfter.size());
      if (!header.from.ends_with(" " + address)) return "the From field is not the separator's address";
      const Mailbox box = MboxMailbox(message.Field("From").value_or(""));
      if (box.display != Utf8(header.from.substr(0, header.from.size() - address.size() - 1)))
        return "the From display name differs";
      const std::string_view angle = std::string_view(address).substr(1, address.size() - 2);
      const std::size_t at = angle.rfind('@');
      const bool plain = address.starts_with('<') && address.ends_with('>') && at != std::string_view::npos &&
                         lw::IsDotAtom(angle.substr(0, at)) && lw::IsDotAtom(angle.substr(at + 1));
      if (plain && box.address != angle) return "the From address differs";
    }
    if (header.kind == DatulaKind::Forum &&
        message.Field("Message-Id") != lw::RepairMessageId(header.messageId, mailDomain_))
      return "the Message-Id differs";
    return nullptr;
  }

  // The identifiers the mbox file gives the message, where it has one of its
  // own: a forum message's, or any a gateway's copied header names.
  std::vector<std::string> IdsOf(const DatulaHeader& header) const {
    std::vector<std::string> ids;
    if (header.kind == DatulaKind::Forum) ids.push_back(lw::RepairMessageId(header.messageId, mailDomain_));
    // The copied header's Message-Id fields, continuation lines unfolded.
    std::optional<std::string> id;
    auto keep = [&] {
      if (id) ids.push_back(lw::RepairMessageId(lw::TrimSpaceAndControls(*id), mailDomain_));
      id.reset();
    };
    for (std::size_t i = header.copiedStart; i < header.copiedEnd; ++i) {
      const std::string& line = datula_.line(i);
      if (id && (line.starts_with(' ') || line.starts_with('\t'))) {
        id->append(line);
        continue;
      }
      keep();
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && lw::EqualsIgnoreAsciiCase(line.substr(0, colon), "Message-Id"))
        id = line.substr(colon + 1);
    }
    keep();
    return ids;
  }

  // The mbox messages before `next` hold the Datula message with this
  // header and body already: one of them has its identifier, or (mail, whose
  // identifier is made from its content) is the same message.
  bool HeldBefore(const DatulaHeader& header, std::size_t end, std::size_t next) const {
    const std::vector<std::string> ids = IdsOf(header);
    const bool forum = header.kind == DatulaKind::Forum;
    for (std::size_t k = 0; k < next; ++k) {
      for (const std::string& id : ids)
        if (mbox_[k].Field("Message-Id") == id) return true;
      if (!forum && header.bodyStart + mbox_[k].body.size() == end &&
          Difference(header, end, mbox_[k]) == nullptr)
        return true;
    }
    return false;
  }

  void Differ(std::size_t line, const char* what) {
    if (furthestReason_.empty() || line > furthestLine_) {
      furthestLine_ = line;
      furthestReason_ = std::string(what) + " (Datula message at line " + std::to_string(line + 1) + ")";
    }
  }

  const DatulaFile& datula_;
  const std::vector<MboxMessage>& mbox_;
  const std::string mailDomain_;
  std::set<std::pair<std::size_t, std::size_t>> failed_;
  std::size_t furthestLine_ = 0;
  std::string furthestReason_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  if (size == 0) return 0;
  fuzz::LogImportRun datulaRun(data, size, "out.txt");
  const bool datulaFailed = datulaRun.Import(ImportFormat::Datula);
  fuzz::LogImportRun mboxRun(data, size, "out.mbox");
  const bool mboxFailed = mboxRun.Import(ImportFormat::Mbox);
  Check(datulaFailed == mboxFailed, "an unreadable date ended one format's run but not the other's");

  const DatulaFile datula(fuzz::CrLfLines(fuzz::ReadFile(datulaRun.context.outputFile)), datulaRun.settings);
  const std::vector<MboxMessage> mbox = ReadMbox(fuzz::ReadFile(mboxRun.context.outputFile));
  const std::string differs = Comparison(datula, mbox, mboxRun.context.mailDomain).Run();
  if (!differs.empty()) fuzz::Fail(differs.c_str());
  return 0;
}
