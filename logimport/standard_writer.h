// The standard import formats: every message of the log as an Internet
// message that any mail reader opens: UTF-8 text in 8 bits, header values
// that are not ASCII as RFC 2047 words, valid and unique identifiers, lines
// ended by LF. Where the messages go is a MessageStore's business: one mbox
// file, or one Maildir folder.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "logimport/import_writer.h"
#include "logimport/message_store.h"
#include "platform/code_page.h"
#include "run/status_list.h"

namespace lw {

// A message whose Message-Id the store already holds, or this run wrote
// before, is left out, so that a run again after a kill, a log imported
// twice and logs that overlap all leave each message in the store once;
// Close says how many were left out.
class StandardImportWriter final : public ImportWriter {
 public:
  StandardImportWriter(std::unique_ptr<MessageStore> store, std::string_view mailDomain, StatusList& status);
  // Without Close (a run ending on an error), still ends the message being
  // written, unless writing is what failed.
  ~StandardImportWriter() override;

  void BeginMessage(std::string_view userId, const MailDateTime& date) override;
  void Trace(const std::optional<MailDateTime>& receivedAt) override;
  void Date(const MailDateTime& date) override;
  void BeginField(std::string_view name) override;
  void Text(std::string_view piece) override { fieldValue_.append(piece); }
  void EndField() override;
  void Originator(std::string_view authorName, std::string_view userId) override;
  void Recipient(std::string_view myId) override;
  void MessageId(std::string_view name, std::string_view group, int number) override;
  void BodyType() override;
  void GatewayHeader(const std::vector<std::string>& lines) override;
  void EndHeader(HeaderEnd end) override;
  void BodyLine(std::string_view line) override;
  void BodyLines(std::string_view lines) override;
  void EndMessage() override;
  void Close() override;

 private:
  // Which fields a header must have once, and whether this one has them.
  struct Seen {
    bool date = false;
    bool from = false;
    std::string messageId;  // the Message-Id as written; empty until then
    bool gatewayHeader = false;
  };

  std::string Utf8(std::string_view sjis) const;
  // Writes one body line's UTF-8 form, quoted where it must be, with its LF.
  char* BodyLineAt(std::string_view line, char* dst) const;
  // Runs a step that writes to the store, remembering when it failed.
  template <typename Step>
  void Guarded(Step step);
  // Opens the message in the store and writes its header, unless the store
  // holds its identifier (seen_.messageId) already.
  void StartWriting();
  void WriteBody(std::string_view utf8Lines);

  std::unique_ptr<MessageStore> store_;
  StatusList& status_;
  std::string mailDomain_;
  bool quoteFromLines_;
  Cp932Decoder decoder_;
  OutputFile* body_ = nullptr;  // the open message's file, once its header is out
  bool inMessage_ = false;
  bool failed_ = false;  // a write to the store failed: it is not written again
  std::string senderAddress_;     // the log's sender as an addr-spec
  std::string separatorAddress_;  // the same for the "From " line
  MailDateTime date_;
  std::string header_;
  std::string fieldName_;
  std::string fieldValue_;
  // Each field name's last value (Shift_JIS) and the header text it gave.
  struct EncodedField {
    std::string name;
    std::string value;
    std::string text;
    bool valid;
  };
  std::vector<EncodedField> fields_;
  // The body lines' UTF-8 form on their way out; only ever grows, to the
  // longest run of lines the log reader hands over at once.
  std::string lines_;
  Seen seen_;
  std::unordered_set<std::string> knownIds_;  // in the store, or written by this run
  std::string headerEnd_;  // the empty line(s) after the header's fields
  // A message without an identifier of its own is held until it ends: its
  // identifier is made from all of it.
  bool idPending_ = false;
  std::string pendingBody_;
  bool skipping_ = false;  // the store holds this message already
  std::size_t skipped_ = 0;
};

}  // namespace lw
