#include "logimport/datula_writer.h"

#include "run/message_id.h"

namespace lw {

void DatulaImportWriter::BeginMessage(std::string_view fromAddress, std::string_view date) {
  // What is written so far is whole: a write that fails inside this
  // message cuts the file back to here, so the next run's "From " line
  // never lands inside a message.
  out_.MarkBoundary();
  out_.Write("From ");
  out_.Write(fromAddress);
  out_.Write(" ");
  out_.WriteLine(date);
}

void DatulaImportWriter::Trace(std::string_view receivedText) {
  // Misspelt as Datula expects it.
  out_.Write("Recieved: ");
  out_.WriteLine(receivedText);
}

void DatulaImportWriter::BeginField(std::string_view name) {
  out_.Write(name);
  out_.Write(": ");
}

void DatulaImportWriter::Originator(std::string_view authorName, std::string_view fromAddress) {
  out_.Write("From: ");
  out_.Write(authorName);
  out_.Write(" ");
  out_.WriteLine(fromAddress);
}

void DatulaImportWriter::Recipient(std::string_view myId, std::string_view mailDomain) {
  out_.Write("To: ");
  out_.Write(myId);
  out_.Write("@");
  out_.WriteLine(mailDomain);
}

void DatulaImportWriter::MessageId(std::string_view name, std::string_view group, int number,
                                   std::string_view mailDomain) {
  BeginField(name);
  id_.clear();
  AppendMessageId(group, number, mailDomain, id_);
  out_.WriteLine(id_);
}

void DatulaImportWriter::BodyType() {
  out_.Write("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=shift_jis\r\n");
}

void DatulaImportWriter::EndHeader(HeaderEnd end) {
  if (end == HeaderEnd::EmptyLine) out_.Write("\r\n");
}

}  // namespace lw
