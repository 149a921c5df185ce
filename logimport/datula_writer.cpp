/*
 * Writes each log message into Datula's import file as the header synthesis calls it: BeginMessage
 * opens with a "From <id@domain> date" line, the field methods write header lines, and the body
 * follows. Every line ends in CR LF. text_ is scratch space shared by the date and identifier
 * writers, cleared before each use, and the mail domain completes every address and identifier.
 */
#include "logimport/datula_writer.h"

#include "run/message_id.h"

namespace lw {

void DatulaImportWriter::WriteAddress(std::string_view userId) {
  out_.Write("<");
  out_.Write(userId);
  out_.Write("@");
  out_.Write(mailDomain_);
  out_.Write(">");
}

void DatulaImportWriter::WriteDateLine(const MailDateTime& date) {
  // AppendMailDate appends, so the buffer is emptied first or the previous date would stay in
  // front.
  text_.clear();
  AppendMailDate(date, text_);
  out_.WriteLine(text_);
}

void DatulaImportWriter::BeginMessage(std::string_view userId, const MailDateTime& date) {
  // What is written so far is whole: a write that fails inside this
  // message cuts the file back to here, so the next run's "From " line
  // never lands inside a message.
  out_.MarkBoundary();
  out_.Write("From ");
  WriteAddress(userId);
  out_.Write(" ");
  WriteDateLine(date);
}

void DatulaImportWriter::Trace(const std::optional<MailDateTime>& receivedAt) {
  // Misspelt as Datula expects it.
  out_.Write("Recieved: ");
  // With no receipt time, the field is written with no text: "Recieved: " and the line end.
  if (!receivedAt) {
    out_.Write("\r\n");
    return;
  }
  // kTraceHost ends in "; ", so the date follows it directly on the same line.
  out_.Write(kTraceHost);
  WriteDateLine(*receivedAt);
}

void DatulaImportWriter::Date(const MailDateTime& date) {
  out_.Write("Date: ");
  WriteDateLine(date);
}

void DatulaImportWriter::BeginField(std::string_view name) {
  out_.Write(name);
  out_.Write(": ");
}

void DatulaImportWriter::Originator(std::string_view authorName, std::string_view userId) {
  out_.Write("From: ");
  out_.Write(authorName);
  out_.Write(" ");
  WriteAddress(userId);
  out_.Write("\r\n");
}

void DatulaImportWriter::Recipient(std::string_view myId) {
  // An empty myId still writes the field, as "To: @" and the domain.
  out_.Write("To: ");
  out_.Write(myId);
  out_.Write("@");
  out_.WriteLine(mailDomain_);
}

void DatulaImportWriter::MessageId(std::string_view name, std::string_view group, int number) {
  BeginField(name);
  text_.clear();
  AppendMessageId(group, number, mailDomain_, text_);
  out_.WriteLine(text_);
}

void DatulaImportWriter::BodyType() {
  out_.Write("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=shift_jis\r\n");
}

void DatulaImportWriter::GatewayHeader(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out_.WriteLine(line);
}

void DatulaImportWriter::EndHeader(HeaderEnd end) {
  // BodyFollows writes nothing, so the body's first line comes straight after the last header
  // line.
  if (end == HeaderEnd::EmptyLine) out_.Write("\r\n");
}

}  // namespace lw
