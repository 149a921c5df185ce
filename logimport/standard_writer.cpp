#include "logimport/standard_writer.h"

#include <iterator>
#include <vector>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "logimport/content_message_id.h"
#include "logimport/mail_header_text.h"
#include "run/errors.h"
#include "platform/append_journal.h"
#include "platform/maildir.h"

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

// Reads the identifiers of an mbox file's messages: each begins with a
// "From " line at the file's start or after an empty line.
std::unordered_set<std::string> MboxMessageIds(const std::string& path) {
  std::unordered_set<std::string> ids;
  if (!FileExists(path)) return ids;
  LineReader reader(path, LineRules::Faithful);
  std::string_view line;
  bool afterEmpty = true;
  std::optional<HeaderMessageId> header;
  while (reader.ReadLine(line)) {
    if (header) {
      if (header->Line(line)) continue;
      if (std::optional<std::string> id = header->Id()) ids.insert(std::move(*id));
      header.reset();
      afterEmpty = true;
      continue;
    }
    if (afterEmpty && line.starts_with("From ")) header.emplace();
    afterEmpty = line.empty();
  }
  if (header)
    if (std::optional<std::string> id = header->Id()) ids.insert(std::move(*id));
  reader.Close();
  return ids;
}

// The same for the messages of a Maildir folder's new/ and cur/.
std::unordered_set<std::string> MaildirMessageIds(const MaildirFolder& folder) {
  // A header longer than this is no header this program wrote or threads by.
  constexpr std::size_t kHeaderRead = 64 * 1024;
  std::unordered_set<std::string> ids;
  for (const std::string& message : folder.DeliveredMessages()) {
    FileHandle file = OpenForReading(message);
    const std::string head = ReadAt(file, 0, kHeaderRead);
    file.Close();
    HeaderMessageId header;
    std::string_view rest = head;
    while (!rest.empty()) {
      const std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!header.Line(line)) break;
      if (lf == std::string_view::npos) break;
      rest.remove_prefix(lf + 1);
    }
    if (std::optional<std::string> id = header.Id()) ids.insert(std::move(*id));
  }
  return ids;
}

class MboxStore final : public MessageStore {
 public:
  MboxStore(const std::string& path, StatusList& status)
      : file_(path, status), out_(file_.out()), ids_(MboxMessageIds(path)) {
    out_.Write(LineEndsLacking(path));
  }

  OutputFile& Open(std::string_view separatorAddress, std::string_view asctimeDate) override {
    // Every message before this one ended with its empty line: a write that
    // fails inside this one cuts the file back to here.
    out_.MarkBoundary();
    out_.Write("From ");
    out_.Write(separatorAddress);
    out_.Write(" ");
    out_.Write(asctimeDate);
    out_.Write("\n");
    return out_;
  }
  bool QuotesFromLines() const override { return true; }
  void Finish() override { out_.Write("\n"); }
  void Close() override { file_.Commit(); }
  std::unordered_set<std::string> MessageIds() const override { return ids_; }

 private:
  // A message in an mbox file ends with an empty line; a file cut short by
  // an earlier failure gets what it lacks, so the next "From " line starts
  // a message of its own.
  static std::string_view LineEndsLacking(const std::string& path) {
    if (!FileExists(path)) return {};
    FileHandle file = OpenForReading(path);
    const std::uint64_t size = FileSize(file);
    if (size == 0) return {};
    const std::string tail = ReadAt(file, size >= 2 ? size - 2 : 0, 2);
    file.Close();
    if (tail.size() == 2 && tail == "\n\n") return {};
    if (tail.back() == '\n') return "\n";
    return "\n\n";
  }

  JournaledAppend file_;
  OutputFile& out_;
  std::unordered_set<std::string> ids_;
};

class MaildirStore final : public MessageStore {
 public:
  explicit MaildirStore(const std::string& path) : folder_(path) {}

  OutputFile& Open(std::string_view, std::string_view) override { return folder_.Begin(); }
  bool QuotesFromLines() const override { return false; }
  void Finish() override { folder_.Deliver(); }
  void Close() override {}
  std::unordered_set<std::string> MessageIds() const override { return MaildirMessageIds(folder_); }

 private:
  MaildirFolder folder_;
};

}  // namespace

std::unique_ptr<MessageStore> OpenMboxStore(const std::string& path, StatusList& status) {
  return std::make_unique<MboxStore>(path, status);
}

std::unique_ptr<MessageStore> OpenMaildirStore(const std::string& path) {
  return std::make_unique<MaildirStore>(path);
}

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
  inId_ = false;
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && EqualsIgnoreAsciiCase(line.substr(0, colon), "Message-Id") &&
      value_.empty()) {
    inId_ = true;
    value_.assign(line.substr(colon + 1));
  }
  return true;
}

std::optional<std::string> HeaderMessageId::Id() const {
  const std::size_t open = value_.find('<');
  const std::size_t close = value_.find('>', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  return value_.substr(open, close - open + 1);
}

StandardImportWriter::StandardImportWriter(std::unique_ptr<MessageStore> store, std::string_view mailDomain,
                                           StatusList& status)
    : store_(std::move(store)),
      status_(status),
      mailDomain_(mailDomain),
      quoteFromLines_(store_->QuotesFromLines()),
      knownIds_(store_->MessageIds()) {}

StandardImportWriter::~StandardImportWriter() {
  // A run that ends on an unreadable date leaves its messages whole, the
  // last one too; after a failed write the store is not written again.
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

void StandardImportWriter::BeginMessage(std::string_view fromAddress, std::string_view date) {
  EndMessage();
  inMessage_ = true;
  senderAddress_ = AddrSpecOf(AngleContent(fromAddress), mailDomain_);
  separatorAddress_ = SeparatorAddress(senderAddress_);
  date_.assign(date);
  header_.clear();
  seen_ = Seen{};
  messageId_.clear();
  idPending_ = false;
  pendingBody_.clear();
  skipping_ = false;
}

void StandardImportWriter::Trace(std::string_view receivedText) {
  AppendUnstructuredField("Received", Utf8(receivedText), header_);
}

void StandardImportWriter::BeginField(std::string_view name) {
  fieldName_.assign(name);
  fieldValue_.clear();
}

void StandardImportWriter::EndField() {
  if (EqualsIgnoreAsciiCase(fieldName_, "Date")) seen_.date = true;
  AppendUnstructuredField(fieldName_, Utf8(fieldValue_), header_);
}

void StandardImportWriter::Originator(std::string_view authorName, std::string_view fromAddress) {
  AppendMailboxField("From", Utf8(authorName), AddrSpecOf(AngleContent(fromAddress), mailDomain_), header_);
  seen_.from = true;
}

void StandardImportWriter::Recipient(std::string_view myId, std::string_view mailDomain) {
  if (myId.empty()) {
    // Nobody to name: the empty group says so in a valid way.
    header_.append("To: undisclosed-recipients:;\n");
    return;
  }
  header_.append("To: ").append(AddrSpec(Utf8(myId), mailDomain)).append("\n");
}

void StandardImportWriter::MessageId(std::string_view name, std::string_view group, int number,
                                     std::string_view mailDomain) {
  std::string id = "<";
  id.append(group).append(".").append(std::to_string(number)).append("@").append(mailDomain).append(">");
  const std::string repaired = RepairMessageId(id, mailDomain_);
  header_.append(name).append(": ").append(repaired).append("\n");
  if (EqualsIgnoreAsciiCase(name, "Message-Id")) {
    seen_.messageId = true;
    messageId_ = repaired;
  }
}

void StandardImportWriter::BodyType() { header_.append(kBodyType); }

void StandardImportWriter::GatewayHeader(std::string_view lines) {
  seen_.gatewayHeader = true;
  // Unfolds the copied header into its fields; a line that is neither a
  // field nor a continuation is no header at all and is left out.
  std::string name;
  std::string value;
  bool open = false;
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
    if (line.empty()) break;
    if ((line.front() == ' ' || line.front() == '\t') && open) {
      value.append(line);
      continue;
    }
    if (open) GatewayField(name, value);
    const std::size_t colon = line.find(':');
    open = colon != std::string_view::npos && IsFieldName(line.substr(0, colon));
    if (open) {
      name.assign(line.substr(0, colon));
      value.assign(TrimSpaceAndControls(line.substr(colon + 1)));
    }
  }
  if (open) GatewayField(name, value);
}

void StandardImportWriter::GatewayField(std::string_view name, std::string_view value) {
  if (IsReplacedGatewayField(name)) return;
  // A header that repeats a once-only field keeps its first.
  const unsigned once = OnceOnlyBit(name);
  if ((seen_.gatewayFields & once) != 0) return;
  seen_.gatewayFields |= once;
  if (EqualsIgnoreAsciiCase(name, "Message-Id")) {
    messageId_ = RepairMessageId(value, mailDomain_);
    header_.append("Message-Id: ").append(messageId_).append("\n");
    seen_.messageId = true;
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
  if (EqualsIgnoreAsciiCase(name, "Date")) seen_.date = true;
  if (EqualsIgnoreAsciiCase(name, "From")) seen_.from = true;
  const std::string text = Utf8(value);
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

void StandardImportWriter::EndHeader(HeaderEnd end) {
  // Whatever the log lacks, a standard message has: a date, a sender and an
  // identifier of its own.
  if (!seen_.date) AppendUnstructuredField("Date", date_, header_);
  if (!seen_.from) AppendMailboxField("From", {}, senderAddress_, header_);
  // A standard message always has its empty line between header and body.
  headerEnd_ = "\n";
  // The gateway's copied header ended with its own empty line; an empty
  // line after it is then the body's first line, as the Datula file has it.
  if (seen_.gatewayHeader && end == HeaderEnd::EmptyLine) headerEnd_.append("\n");
  if (!seen_.messageId) {
    idPending_ = true;
    return;
  }
  StartWriting();
}

void StandardImportWriter::StartWriting() {
  if (!knownIds_.insert(messageId_).second) {
    skipping_ = true;
    ++skipped_;
    return;
  }
  Guarded([&] {
    body_ = &store_->Open(separatorAddress_, AsctimeFromMailDate(date_));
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
  // Every line ends in CR LF, so the room for the whole run covers each
  // line's LF and quoting.
  if (lines_.size() < BodyLineRoom(lines.size())) lines_.resize(BodyLineRoom(lines.size()));
  char* dst = lines_.data();
  while (!lines.empty()) {
    const std::size_t lf = lines.find('\n');
    const std::size_t next = lf == std::string_view::npos ? lines.size() : lf + 1;
    std::string_view line = lines.substr(0, next);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    dst = BodyLineAt(line, dst);
    lines.remove_prefix(next);
  }
  WriteBody(std::string_view(lines_.data(), static_cast<std::size_t>(dst - lines_.data())));
}

void StandardImportWriter::EndMessage() {
  if (!inMessage_) return;
  inMessage_ = false;
  if (idPending_) {
    idPending_ = false;
    messageId_ = ContentMessageId(header_ + headerEnd_ + pendingBody_, mailDomain_);
    header_.append("Message-Id: ").append(messageId_).append("\n");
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
