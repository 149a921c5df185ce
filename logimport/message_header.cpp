#include "logimport/message_header.h"

#include <charconv>

#include "encoding/sjis_text.h"

namespace lw {

namespace {

// Writes the header block's pieces straight into the import file's buffer.
class HeaderBlock {
 public:
  explicit HeaderBlock(OutputFile& out) : out_(out) {}

  HeaderBlock& operator<<(std::string_view part) {
    out_.Write(part);
    return *this;
  }
  HeaderBlock& operator<<(int number) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    out_.Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    return *this;
  }
  void EndLine() { out_.Write("\r\n"); }

  // "<group.number@domain>", the identifier of a message in a room.
  void MessageId(std::string_view group, int number, std::string_view mailDomain) {
    *this << "<" << group << "." << number << "@" << mailDomain << ">";
  }

 private:
  OutputFile& out_;
};

void CopyGatewayHeader(LineReader& log, OutputFile& out) {
  std::string_view line;
  log.ReadLine(line);  // the gateway's own line before the Internet header
  do {
    // At the end of the log the read gives the empty line, which ends the
    // copy like the header's own empty line would.
    log.ReadLine(line);
    out.WriteLine(line);
  } while (!line.empty());
}

}  // namespace

void NormalizeRe(std::string& subject) {
  bool changed = false;
  for (;;) {
    const std::size_t colon = subject.find(':');
    if (colon == std::string::npos || colon < 2 || colon > 5) break;
    if (!EqualsIgnoreAsciiCase(std::string_view(subject).substr(0, 2), "Re")) break;
    std::size_t rest = colon + 1;
    while (rest < subject.size() && static_cast<unsigned char>(subject[rest]) <= 0x20) ++rest;
    subject.erase(0, rest);
    changed = true;
  }
  if (changed) subject.insert(0, "Re: ");
}

void WriteMessageHeader(LogMessage& message, const LogRunState& state, const Settings& settings,
                        std::string_view mailDomain, LineReader& log, OutputFile& out) {
  const bool forum = state.SectionKind == LogSection::Forum;
  const bool mail = state.SectionKind == LogSection::Mail;
  const bool gateway = mail && message.AuthorName == kGatewayHandle;
  const bool reply = forum && message.ReplyToNumber != 0;
  HeaderBlock block(out);

  block << "From " << message.FromAddress << " " << message.Date;
  block.EndLine();
  // Misspelt as Datula expects it.
  block << "Recieved: " << state.ReceivedText;
  block.EndLine();
  if (!gateway) {
    block << "Date: " << message.Date;
    block.EndLine();
    block << "From: " << message.AuthorName << " " << message.FromAddress;
    block.EndLine();
  }

  block << "Subject: ";
  if (settings.RichSubject && forum)
    block << "[" << state.CurrentForum << ":" << state.CurrentRoomNumber << ":" << message.MessageNumber << "] ";
  if (settings.NoDupRe) NormalizeRe(message.Subject);
  block << message.Subject;
  block.EndLine();
  block << "MIME-Version: 1.0";
  block.EndLine();
  block << "Content-Type: text/plain; charset=shift_jis";
  block.EndLine();

  if (forum) {
    block << "Message-Id: ";
    block.MessageId(state.Newsgroup, message.MessageNumber, mailDomain);
    block.EndLine();
    if (reply && settings.InReplyTo) {
      block << "In-Reply-To: ";
      block.MessageId(state.Newsgroup, message.ReplyToNumber, mailDomain);
      block.EndLine();
    }
    if (reply && settings.References) {
      block << "References: ";
      block.MessageId(state.Newsgroup, message.ReplyToNumber, mailDomain);
      block.EndLine();
    }
    if (settings.Newsgroups) {
      block << (settings.NewsX ? "X-Newsgroups: " : "Newsgroups: ");
      if (settings.NewsLower) {
        block << AsciiLower(state.Newsgroup);
      } else {
        block << state.Newsgroup;
      }
      block.EndLine();
    }
    block << "X-NewsReader: " << kLogwrightAgent;
    block.EndLine();
    if (settings.Forum) {
      block << "X-NIFTY-Nntp-Forum: " << state.CurrentForum;
      block.EndLine();
    }
    if (settings.RoomName) {
      block << "X-NIFTY-Nntp-Mesname: " << state.CurrentRoomName;
      block.EndLine();
    }
    if (settings.RoomNumber) {
      block << "X-NIFTY-Nntp-Number: " << state.CurrentRoomNumber << " " << message.MessageNumber;
      block.EndLine();
    }
  }

  if (mail) {
    block << "X-Mailer: " << kLogwrightAgent;
    block.EndLine();
    if (gateway) {
      CopyGatewayHeader(log, out);
    } else {
      block << "To: " << settings.MyID << "@" << mailDomain;
      block.EndLine();
    }
  }

  if (settings.NiftyHeader) {
    // The service's own header lines open the body, so the reader still sees
    // the room and the columns as the service showed them.
    block.EndLine();
    if (forum) {
      block << state.RoomHeaderLine;
      block.EndLine();
    }
    block << message.HeaderLine1;
    block.EndLine();
    block << message.HeaderLine2;
    block.EndLine();
    block.EndLine();
  }
}

}  // namespace lw
