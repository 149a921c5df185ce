#include "logimport/message_header.h"

#include "encoding/sjis_text.h"

namespace lw {

namespace {

// "<group.number@domain>", the identifier of a message in a room.
void AppendMessageId(std::string& line, std::string_view group, int number, std::string_view mailDomain) {
  line.push_back('<');
  line.append(group);
  line.push_back('.');
  line.append(std::to_string(number));
  line.push_back('@');
  line.append(mailDomain);
  line.push_back('>');
}

void WriteGatewayHeader(LineReader& log, OutputFile& out) {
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
  std::string line;

  line.assign("From ").append(message.FromAddress).append(" ").append(message.Date);
  out.WriteLine(line);
  // Misspelt as Datula expects it.
  line.assign("Recieved: ").append(state.ReceivedText);
  out.WriteLine(line);
  if (!gateway) {
    line.assign("Date: ").append(message.Date);
    out.WriteLine(line);
    line.assign("From: ").append(message.AuthorName).append(" ").append(message.FromAddress);
    out.WriteLine(line);
  }

  line.assign("Subject: ");
  if (settings.RichSubject && forum) {
    line.append("[").append(state.CurrentForum).append(":");
    line.append(std::to_string(state.CurrentRoomNumber)).append(":");
    line.append(std::to_string(message.MessageNumber)).append("] ");
  }
  if (settings.NoDupRe) NormalizeRe(message.Subject);
  line.append(message.Subject);
  out.WriteLine(line);
  out.WriteLine("MIME-Version: 1.0");
  out.WriteLine("Content-Type: text/plain; charset=shift_jis");

  if (forum) {
    line.assign("Message-Id: ");
    AppendMessageId(line, state.Newsgroup, message.MessageNumber, mailDomain);
    out.WriteLine(line);
    if (reply && settings.InReplyTo) {
      line.assign("In-Reply-To: ");
      AppendMessageId(line, state.Newsgroup, message.ReplyToNumber, mailDomain);
      out.WriteLine(line);
    }
    if (reply && settings.References) {
      line.assign("References: ");
      AppendMessageId(line, state.Newsgroup, message.ReplyToNumber, mailDomain);
      out.WriteLine(line);
    }
    if (settings.Newsgroups) {
      line.assign(settings.NewsX ? "X-Newsgroups: " : "Newsgroups: ");
      if (settings.NewsLower) {
        line.append(AsciiLower(state.Newsgroup));
      } else {
        line.append(state.Newsgroup);
      }
      out.WriteLine(line);
    }
    line.assign("X-NewsReader: ").append(kLogwrightAgent);
    out.WriteLine(line);
    if (settings.Forum) {
      line.assign("X-NIFTY-Nntp-Forum: ").append(state.CurrentForum);
      out.WriteLine(line);
    }
    if (settings.RoomName) {
      line.assign("X-NIFTY-Nntp-Mesname: ").append(state.CurrentRoomName);
      out.WriteLine(line);
    }
    if (settings.RoomNumber) {
      line.assign("X-NIFTY-Nntp-Number: ").append(std::to_string(state.CurrentRoomNumber));
      line.append(" ").append(std::to_string(message.MessageNumber));
      out.WriteLine(line);
    }
  }

  if (mail) {
    line.assign("X-Mailer: ").append(kLogwrightAgent);
    out.WriteLine(line);
    if (gateway) {
      WriteGatewayHeader(log, out);
    } else {
      line.assign("To: ").append(settings.MyID).append("@").append(mailDomain);
      out.WriteLine(line);
    }
  }

  if (settings.NiftyHeader) {
    // The service's own header lines open the body, so the reader still sees
    // the room and the columns as the service showed them.
    out.WriteLine("");
    if (forum) out.WriteLine(state.RoomHeaderLine);
    out.WriteLine(message.HeaderLine1);
    out.WriteLine(message.HeaderLine2);
    out.WriteLine("");
  }
}

}  // namespace lw
