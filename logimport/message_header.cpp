#include "logimport/message_header.h"

#include <charconv>

#include "encoding/ascii_text.h"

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

}  // namespace

std::size_t StackedRePrefixLength(std::string_view subject) {
  std::size_t start = 0;
  for (;;) {
    const std::string_view rest = subject.substr(start);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon < 2 || colon > 5) break;
    if (!EqualsIgnoreAsciiCase(rest.substr(0, 2), "Re")) break;
    std::size_t end = colon + 1;
    while (end < rest.size() && static_cast<unsigned char>(rest[end]) <= 0x20) ++end;
    start += end;
  }
  return start;
}

std::string NormalizeRe(std::string_view subject) {
  const std::size_t prefix = StackedRePrefixLength(subject);
  if (prefix == 0) return std::string(subject);
  std::string folded("Re: ");
  folded.append(subject.substr(prefix));
  return folded;
}

bool IsGatewayMail(const LogMessage& message, const LogRunState& state) {
  return state.SectionKind == LogSection::Mail && message.AuthorName == kGatewayHandle;
}

void WriteMessageHeader(const LogMessage& message, const LogRunState& state, const Settings& settings,
                        std::string_view mailDomain, std::string_view gatewayHeader, OutputFile& out) {
  const bool forum = state.SectionKind == LogSection::Forum;
  const bool mail = state.SectionKind == LogSection::Mail;
  const bool gateway = IsGatewayMail(message, state);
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
  if (settings.NoDupRe) {
    const std::size_t prefix = StackedRePrefixLength(message.Subject);
    if (prefix != 0) block << "Re: ";
    block << std::string_view(message.Subject).substr(prefix);
  } else {
    block << message.Subject;
  }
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
      block << gatewayHeader;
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
