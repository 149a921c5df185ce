#include "logimport/standard_writer.h"

#include <algorithm>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "logimport/gateway_fields.h"
#include "logimport/mail_header_text.h"
#include "run/errors.h"
#include "run/message_id.h"

namespace lw {

namespace {

constexpr std::string_view kBodyType =
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: 8bit\n";

// A "From " separator line, possibly quoted already: ">" any number of
// times, then "From ".
bool LooksLikeSeparator(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '>') ++i;
  return line.substr(i, 5) == "From ";
}

// Room for a line's UTF-8 form: its quoting ">", its characters and its LF.
std::size_t BodyLineRoom(std::size_t sjisBytes) { return Cp932Decoder::MaxDecodedSize(sjisBytes) + 2; }

// The sender as the "From " line names it: "MAILER-DAEMON" stands in for an
// address that would need quoting there.
std::string SeparatorAddress(const std::string& addrSpec) {
  if (addrSpec.find_first_of(" \t\"") != std::string::npos) return "MAILER-DAEMON";
  return addrSpec;
}

}  // namespace

StandardImportWriter::StandardImportWriter(std::unique_ptr<MessageStore> store, std::string_view mailDomain,
                                           StatusList& status)
    : store_(std::move(store)),
      status_(status),
      mailDomain_(mailDomain),
      quoteFromLines_(store_->QuotesFromLines()),
      knownIds_(store_->MessageIds()) {}

StandardImportWriter::~StandardImportWriter() {
  // A run that ends on an unreadable date leaves its messages whole, the
  // last one too; after a failed write the store is not written again. (An
  // mbox file is then cut back by its journal all the same; a Maildir keeps
  // what it delivered, and the retry skips it.)
  if (!inMessage_ || failed_ || skipping_ || idPending_) return;
  try {
    store_->Finish();
  } catch (...) {
    // The failure that brought us here is the one the user sees.
  }
}

template <typename Step>
void StandardImportWriter::Guarded(Step step) {
  try {
    step();
  } catch (...) {
    failed_ = true;
    throw;
  }
}

std::string StandardImportWriter::Utf8(std::string_view sjis) const {
  std::string text;
  decoder_.Append(sjis, text);
  return text;
}

void StandardImportWriter::BeginMessage(std::string_view userId, const MailDateTime& date) {
  EndMessage();
  inMessage_ = true;
  senderAddress_ = AddrSpec(userId, mailDomain_);
  separatorAddress_ = SeparatorAddress(senderAddress_);
  date_ = date;
  header_.clear();
  seen_ = Seen{};
  idPending_ = false;
  pendingBody_.clear();
  skipping_ = false;
}

void StandardImportWriter::Trace(const std::optional<MailDateTime>& receivedAt) {
  std::string text;
  if (receivedAt) AppendMailDate(*receivedAt, text.assign(kTraceHost));
  AppendUnstructuredField("Received", text, header_);
}

void StandardImportWriter::Date(const MailDateTime& date) {
  AppendUnstructuredField("Date", FormatMailDate(date), header_);
  seen_.date = true;
}

void StandardImportWriter::BeginField(std::string_view name) {
  fieldName_.assign(name);
  fieldValue_.clear();
}

void StandardImportWriter::EndField() {
  // Most fields of a message say what the one before said (the room, its
  // name, the program): a field is encoded and folded again only when its
  // value changed since that field was last written.
  auto cached = std::find_if(fields_.begin(), fields_.end(),
                             [&](const EncodedField& field) { return field.name == fieldName_; });
  if (cached == fields_.end()) cached = fields_.insert(fields_.end(), EncodedField{fieldName_, {}, {}, false});
  if (!cached->valid || cached->value != fieldValue_) {
    cached->value = fieldValue_;
    cached->text.clear();
    AppendUnstructuredField(fieldName_, Utf8(fieldValue_), cached->text);
    cached->valid = true;
  }
  header_.append(cached->text);
}

void StandardImportWriter::Originator(std::string_view authorName, std::string_view userId) {
  AppendMailboxField("From", Utf8(authorName), AddrSpec(userId, mailDomain_), header_);
  seen_.from = true;
}

void StandardImportWriter::Recipient(std::string_view myId) {
  if (myId.empty()) {
    // Nobody to name: the empty group says so in a valid way.
    header_.append("To: undisclosed-recipients:;\n");
    return;
  }
  header_.append("To: ").append(AddrSpec(Utf8(myId), mailDomain_)).append("\n");
}

void StandardImportWriter::MessageId(std::string_view name, std::string_view group, int number) {
  const std::size_t start = header_.append(name).append(": ").size();
  AppendValidMessageId(group, number, mailDomain_, header_);
  // The identifier the store is asked about: the message's own, not the
  // one it replies to.
  if (EqualsIgnoreAsciiCase(name, "Message-Id")) seen_.messageId = header_.substr(start);
  header_.append("\n");
}

void StandardImportWriter::BodyType() { header_.append(kBodyType); }

void StandardImportWriter::GatewayHeader(const std::vector<std::string>& lines) {
  const GatewayFieldsGiven given = AppendGatewayFields(lines, mailDomain_, decoder_, header_);
  seen_.gatewayHeader = true;
  seen_.date = seen_.date || given.date;
  seen_.from = seen_.from || given.from;
  if (seen_.messageId.empty()) seen_.messageId = given.messageId;
}

void StandardImportWriter::EndHeader(HeaderEnd end) {
  // Whatever the log lacks, a standard message has: a date, a sender and an
  // identifier of its own.
  if (!seen_.date) AppendUnstructuredField("Date", FormatMailDate(date_), header_);
  if (!seen_.from) AppendMailboxField("From", {}, senderAddress_, header_);
  // A standard message always has its empty line between header and body.
  headerEnd_.assign(1, '\n');  // not from a literal: MinGW GCC 12 sees a false overlap there
  // The gateway's copied header ended with its own empty line; an empty
  // line after it is then the body's first line, as the Datula file has it.
  if (seen_.gatewayHeader && end == HeaderEnd::EmptyLine) headerEnd_.append("\n");
  if (seen_.messageId.empty()) {
    // Made from the whole message once it has ended.
    idPending_ = true;
    return;
  }
  StartWriting();
}

void StandardImportWriter::StartWriting() {
  if (!knownIds_.insert(seen_.messageId).second) {
    skipping_ = true;
    ++skipped_;
    return;
  }
  Guarded([&] {
    body_ = &store_->Open(separatorAddress_, date_);
    body_->Write(header_);
    body_->Write(headerEnd_);
  });
}

void StandardImportWriter::WriteBody(std::string_view utf8Lines) {
  if (skipping_) return;
  if (idPending_) {
    pendingBody_.append(utf8Lines);
    return;
  }
  Guarded([&] { body_->Write(utf8Lines); });
}

char* StandardImportWriter::BodyLineAt(std::string_view line, char* dst) const {
  if (quoteFromLines_ && LooksLikeSeparator(line)) *dst++ = '>';
  dst = decoder_.Decode(line, dst);
  *dst++ = '\n';
  return dst;
}

void StandardImportWriter::BodyLine(std::string_view line) {
  if (lines_.size() < BodyLineRoom(line.size())) lines_.resize(BodyLineRoom(line.size()));
  const char* end = BodyLineAt(line, lines_.data());
  WriteBody(std::string_view(lines_.data(), static_cast<std::size_t>(end - lines_.data())));
}

void StandardImportWriter::BodyLines(std::string_view lines) {
  // Every line ends in CR LF and holds no other CR, so the room for the
  // whole run covers each line's LF and quoting, and the run is decoded in
  // one pass that stops only at each line's end.
  if (lines_.size() < BodyLineRoom(lines.size())) lines_.resize(BodyLineRoom(lines.size()));
  char* dst = lines_.data();
  while (!lines.empty()) {
    if (quoteFromLines_ && LooksLikeSeparator(lines)) *dst++ = '>';
    const std::size_t cr = decoder_.DecodeToCr(lines, dst);
    *dst++ = '\n';
    lines.remove_prefix(std::min(lines.size(), cr + 2));
  }
  WriteBody(std::string_view(lines_.data(), static_cast<std::size_t>(dst - lines_.data())));
}

void StandardImportWriter::EndMessage() {
  if (!inMessage_) return;
  inMessage_ = false;
  if (idPending_) {
    idPending_ = false;
    // The hash takes the header with the field's name already in it: the
    // messages in stores today carry identifiers made that way, and a run
    // again must give each the identifier it has.
    header_.append("Message-Id: ");
    seen_.messageId = ContentMessageId(header_ + headerEnd_ + pendingBody_, mailDomain_);
    header_.append(seen_.messageId).append("\n");
    StartWriting();
    WriteBody(pendingBody_);
    pendingBody_.clear();
  }
  body_ = nullptr;
  if (skipping_) {
    skipping_ = false;
    return;
  }
  Guarded([&] { store_->Finish(); });
}

void StandardImportWriter::Close() {
  EndMessage();
  Guarded([&] { store_->Close(); });
  if (skipped_ > 0)
    status_.AddStatusLine(FormatMessage(sjis::kStatusDuplicatesSkipped, std::to_string(skipped_)));
}

}  // namespace lw
