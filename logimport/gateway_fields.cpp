#include "logimport/gateway_fields.h"

#include <iterator>
#include <vector>

#include "encoding/ascii_text.h"
#include "logimport/mail_header_text.h"
#include "run/message_id.h"

namespace lw {

namespace {

// The fields the standard header writes itself, whatever the gateway
// header says: one subject, and the body's type as this writer encodes it.
bool IsReplacedGatewayField(std::string_view name) {
  return EqualsIgnoreAsciiCase(name, "Subject") || EqualsIgnoreAsciiCase(name, "MIME-Version") ||
         (name.size() >= 8 && EqualsIgnoreAsciiCase(name.substr(0, 8), "Content-"));
}

// The fields a message has at most once (RFC 5322, 3.6): bit i for name i,
// or 0 for a field that may repeat.
unsigned OnceOnlyBit(std::string_view name) {
  static constexpr std::string_view kOnceOnly[] = {"Date",       "From",       "Sender",      "Reply-To",
                                                   "To",         "Cc",         "Bcc",         "Message-Id",
                                                   "In-Reply-To", "References", "Subject"};
  for (unsigned i = 0; i < std::size(kOnceOnly); ++i) {
    if (EqualsIgnoreAsciiCase(name, kOnceOnly[i])) return 1u << i;
  }
  return 0;
}

bool IsAddressField(std::string_view name) {
  for (std::string_view field : {"From", "To", "Cc", "Bcc", "Reply-To", "Sender"}) {
    if (EqualsIgnoreAsciiCase(name, field)) return true;
  }
  return false;
}

bool IsFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c <= ' ' || c >= 0x7F || c == ':') return false;
  }
  return true;
}

// Every "<...>" of a field that lists identifiers.
std::vector<std::string_view> IdentifiersIn(std::string_view value) {
  std::vector<std::string_view> ids;
  std::size_t open;
  while ((open = value.find('<')) != std::string_view::npos) {
    const std::size_t close = value.find('>', open);
    if (close == std::string_view::npos) break;
    ids.push_back(value.substr(open, close - open + 1));
    value.remove_prefix(close + 1);
  }
  return ids;
}

// The fields of one copied header, one after another.
class GatewayFieldWriter {
 public:
  GatewayFieldWriter(std::string_view mailDomain, const Cp932Decoder& decoder, std::string& header)
      : mailDomain_(mailDomain), decoder_(decoder), header_(header) {}

  void Add(std::string_view name, std::string_view value);
  GatewayFieldsGiven Given() const { return given_; }

 private:
  std::string_view mailDomain_;
  const Cp932Decoder& decoder_;
  std::string& header_;
  GatewayFieldsGiven given_;
  unsigned onceOnlySeen_ = 0;  // the once-only fields met so far
};

void GatewayFieldWriter::Add(std::string_view name, std::string_view value) {
  if (IsReplacedGatewayField(name)) return;
  // A header that repeats a once-only field keeps its first.
  const unsigned once = OnceOnlyBit(name);
  if ((onceOnlySeen_ & once) != 0) return;
  onceOnlySeen_ |= once;
  if (EqualsIgnoreAsciiCase(name, "Message-Id")) {
    given_.messageId = RepairMessageId(value, mailDomain_);
    header_.append("Message-Id: ").append(given_.messageId).append("\n");
    return;
  }
  if (EqualsIgnoreAsciiCase(name, "In-Reply-To") || EqualsIgnoreAsciiCase(name, "References")) {
    std::string ids;
    for (std::string_view id : IdentifiersIn(value)) {
      if (!ids.empty()) ids += ' ';
      ids += RepairMessageId(id, mailDomain_);
    }
    if (!ids.empty()) AppendUnstructuredField(name, ids, header_);
    return;
  }
  if (EqualsIgnoreAsciiCase(name, "Date")) given_.date = true;
  if (EqualsIgnoreAsciiCase(name, "From")) given_.from = true;
  std::string text;
  decoder_.Append(value, text);
  const std::size_t open = text.rfind('<');
  if (IsAddressField(name) && NeedsEncodedWords(text) && open != std::string::npos && text.back() == '>') {
    // "display name <address>": only the name needs encoding.
    std::string_view display = TrimSpaceAndControls(std::string_view(text).substr(0, open));
    if (display.size() >= 2 && display.front() == '"' && display.back() == '"') {
      display = display.substr(1, display.size() - 2);
    }
    AppendMailboxField(name, display, AddrSpecOf(AngleContent(std::string_view(text).substr(open)), mailDomain_),
                       header_);
    return;
  }
  AppendUnstructuredField(name, text, header_);
}

}  // namespace

GatewayFieldsGiven AppendGatewayFields(const std::vector<std::string>& lines, std::string_view mailDomain,
                                       const Cp932Decoder& decoder, std::string& header) {
  GatewayFieldWriter fields(mailDomain, decoder, header);
  // Unfolds the copied header into its fields; a line that is neither a
  // field nor a continuation is no header at all and is left out.
  std::string name;
  std::string value;
  bool open = false;
  for (const std::string& line : lines) {
    if (line.empty()) break;
    if ((line.front() == ' ' || line.front() == '\t') && open) {
      value.append(line);
      continue;
    }
    if (open) fields.Add(name, value);
    const std::size_t colon = line.find(':');
    open = colon != std::string_view::npos && IsFieldName(line.substr(0, colon));
    if (open) {
      name.assign(line.substr(0, colon));
      value.assign(TrimSpaceAndControls(line.substr(colon + 1)));
    }
  }
  if (open) fields.Add(name, value);
  return fields.Given();
}

}  // namespace lw
