#include "logimport/convert_log.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/sjis_literals.h"
#include "logimport/import_writer.h"
#include "logimport/log_grammar.h"
#include "logimport/message_header.h"
#include "platform/file_access.h"
#include "platform/line_reader.h"
#include "run/errors.h"

namespace lw {

namespace {

// How often a long run tells the window how far it has come: a megabyte
// takes well under a tenth of a second even from a slow disk, so the window
// can keep painting; the call itself costs a clock read.
constexpr std::uint64_t kProgressStep = 1 << 20;

void EnterRoom(std::string_view line, LogRunState& state, ConversionContext& context) {
  state.SectionKind = LogSection::Forum;
  state.Room = ParseRoomHeader(line, state.PatioOwner);
  state.ReceivedAt = state.Room.Date;
  std::string status(sjis::kStatusConverting);
  status.append(state.Room.Name);
  context.status.AddStatusLine(status);
  if (context.settings.DispGraph) context.status.AddStatusLine("");
}

void CountMessage(ConversionContext& context) {
  if (context.settings.DispGraph) context.status.AppendToLastStatusLine("*");
}

// Gateway mail shows the Internet header after the gateway's own line; the
// header goes into the import file up to and including its empty line. At the
// end of the log the read gives the empty line, which ends the copy like the
// header's own empty line would.
void ReadGatewayHeader(LineReader& log, std::vector<std::string>& header) {
  std::string_view line;
  log.ReadLine(line);  // the gateway's own line before the Internet header
  do {
    log.ReadLine(line);
    header.emplace_back(line);
  } while (!line.empty());
}

}  // namespace

void ConvertLog(ConversionContext& context) {
  // The log first: when it cannot be opened, no import file is created.
  LineReader log(context.inputFile, LineRules::Text);
  // Declared after the log, so that on a failure it is closed (and flushed)
  // first.
  std::unique_ptr<ImportWriter> out =
      OpenImportWriter(context.importFormat, context.outputFile, context.mailDomain, context.status);

  LogRunState state;
  LogMessage message;
  std::string_view line;
  std::uint64_t nextProgress = kProgressStep;

  while (log.ReadLine(line)) {

    if (IsPatioPrompt(line)) {
      state.SectionKind = LogSection::Forum;
      log.ReadLine(line);
      state.PatioOwner = ParsePatioOwner(line, state.PatioOwner, context.settings.MyID);
    } else if (IsRoomHeader(line)) {
      EnterRoom(line, state, context);
    } else if (IsForumHeader(line)) {
      out->EndMessage();
      // The line is only valid until the next read; keep it first.
      message.HeaderLine1.assign(line);
      log.ReadLine(line);
      message.HeaderLine2.assign(line);
      message.GatewayHeader.clear();
      state.InBody = ParseForumHeader(message.HeaderLine1, message.HeaderLine2, message);
      if (state.InBody) {
        CountMessage(context);
        WriteMessageHeader(message, state, context.settings, *out);
      }
    } else if (IsMailHeader(line)) {
      out->EndMessage();
      state.SectionKind = LogSection::Mail;
      message.HeaderLine1.assign(line);
      log.ReadLine(line);
      message.HeaderLine2.assign(line);
      message.GatewayHeader.clear();
      state.InBody = ParseMailHeader(message.HeaderLine1, message.HeaderLine2, message);
      if (state.InBody) {
        CountMessage(context);
        state.ReceivedAt = message.Date;
        if (IsGatewayMail(message, state)) ReadGatewayHeader(log, message.GatewayHeader);
        WriteMessageHeader(message, state, context.settings, *out);
      }
    } else if (state.InBody) {
      if (IsCommandPrompt(line) || IsMailMenu(line)) {
        state.InBody = false;
        out->EndMessage();
      } else {
        out->BodyLine(line);
        // The lines after it that cannot be anything but body text go over
        // in one piece, as they stand in the log.
        out->BodyLines(log.ReadRawLines(kInformationMarkByte, IsPlainLine));
      }
    }

    if (context.progress != nullptr && log.BytesConsumed() >= nextProgress) {
      context.progress->Progress(log.BytesConsumed(), log.FileSizeAtOpen());
      nextProgress = log.BytesConsumed() + kProgressStep;
    }
  }

  out->Close();
  log.Close();
  if (context.progress != nullptr) context.progress->Progress(log.BytesConsumed(), log.FileSizeAtOpen());
}

}  // namespace lw
