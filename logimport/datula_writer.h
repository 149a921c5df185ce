// The import file that Datula reads: mbox-style "From <id@domain> date"
// lines, RFC 822 header lines and the bodies, all in Shift_JIS as the log
// has them, every line ended by CR LF, nothing quoted.
#pragma once

#include <string>

#include "logimport/import_writer.h"
#include "platform/append_journal.h"
#include "platform/output_file.h"

namespace lw {

class DatulaImportWriter final : public ImportWriter {
 public:
  // The run's messages are appended under a journal: a run that does not
  // reach Close leaves the file as it found it. `mailDomain` completes the
  // addresses and identifiers.
  DatulaImportWriter(const std::string& path, std::string_view mailDomain, StatusList& status)
      : file_(path, status), out_(file_.out()), mailDomain_(mailDomain) {}

  void BeginMessage(std::string_view userId, const MailDateTime& date) override;
  void Trace(const std::optional<MailDateTime>& receivedAt) override;
  void Date(const MailDateTime& date) override;
  void BeginField(std::string_view name) override;
  void Text(std::string_view piece) override { out_.Write(piece); }
  void EndField() override { out_.Write("\r\n"); }
  void Originator(std::string_view authorName, std::string_view userId) override;
  void Recipient(std::string_view myId) override;
  void MessageId(std::string_view name, std::string_view group, int number) override;
  void BodyType() override;
  void GatewayHeader(const std::vector<std::string>& lines) override;
  void EndHeader(HeaderEnd end) override;
  void BodyLine(std::string_view line) override { out_.WriteLine(line); }
  void BodyLines(std::string_view lines) override { out_.Write(lines); }
  // A message ends where the next one's "From " line begins.
  void EndMessage() override {}
  void Close() override { file_.Commit(); }

 private:
  // "<id@domain>", as the "From " line and the From field name the sender.
  void WriteAddress(std::string_view userId);
  // The date's text, then the line end.
  void WriteDateLine(const MailDateTime& date);

  JournaledAppend file_;
  OutputFile& out_;
  std::string mailDomain_;
  std::string text_;  // a date or identifier on its way out
};

}  // namespace lw
