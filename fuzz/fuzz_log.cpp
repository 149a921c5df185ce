// A whole log conversion on any log. The import file must be the log's
// messages one after another, each a header of the writer's layout followed
// by the lines the log gives that message, in the log's order: the walk below
// goes through the log and the import file in step, so that a body line
// lost, written twice or put out of order fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datula_layout.h"
#include "encoding/sjis_literals.h"
#include "logimport/convert_log.h"
#include "logimport/log_grammar.h"
#include "run/errors.h"
#include "support.h"

namespace {

using lw::fuzz::DatulaFile;
using lw::fuzz::DatulaHeader;
using lw::fuzz::DatulaKind;

// What the log gives one message whose header line is log line `h`: the
// gateway's copied header, and the body lines in the order they are
// written; `next` is the first log line after the message.
struct LoggedMessage {
  std::vector<std::string_view> copied;
  std::vector<std::optional<std::string_view>> body;  // nothing: the room header line, not followed here
  std::size_t next = 0;
};

bool IsGateway(DatulaKind kind) { return kind == DatulaKind::Gateway || kind == DatulaKind::GatewayBare; }

class LogWalk {
 public:
  LogWalk(const std::vector<std::string>& log, const DatulaFile& written, const lw::Settings& settings)
      : log_(log), written_(written), settings_(settings) {}

  bool Matches() { return Walk(0, 0); }

 private:
  // A message header of this kind can be read from log line `h`: the
  // import's own order of line shapes decides which one a line is.
  bool HeaderLine(std::size_t h, DatulaKind kind) const {
    const std::string& line = log_[h];
    if (lw::IsPatioPrompt(line) || lw::IsRoomHeader(line)) return false;
    const bool forum = lw::IsForumHeader(line);
    switch (kind) {
      case DatulaKind::Gateway: return !forum && lw::IsMailHeader(line);
      case DatulaKind::Mail: return forum || lw::IsMailHeader(line);
      default: return forum;
    }
  }

  std::string_view LogLine(std::size_t i) const { return i < log_.size() ? std::string_view(log_[i]) : ""; }

  LoggedMessage FromLog(std::size_t h, DatulaKind kind) const {
    LoggedMessage message;
    std::size_t q = h + 2;
    if (kind == DatulaKind::Gateway) {
      ++q;  // the gateway's own line, before the header it copied
      // Up to and including the header's empty line; the end of the log
      // reads as one.
      for (;; ++q) {
        message.copied.push_back(LogLine(q));
        if (LogLine(q).empty()) break;
      }
      ++q;
    }
    if (settings_.NiftyHeader) {
      if (IsGateway(kind)) message.body.emplace_back("");
      if (kind == DatulaKind::Forum) message.body.emplace_back(std::nullopt);
      message.body.emplace_back(LogLine(h));
      message.body.emplace_back(LogLine(h + 1));
      message.body.emplace_back("");
    }
    while (q < log_.size()) {
      const std::string& line = log_[q];
      if (lw::IsPatioPrompt(line)) {
        q += 2;  // the prompt and the owner typed after it
      } else if (lw::IsRoomHeader(line)) {
        ++q;
      } else if (lw::IsForumHeader(line) || lw::IsMailHeader(line) || lw::IsCommandPrompt(line) ||
                 lw::IsMailMenu(line)) {
        break;
      } else {
        message.body.emplace_back(line);
        ++q;
      }
    }
    message.next = q;
    return message;
  }

  // The written message with `header` is what the log gives from line `h`;
  // gives the written line after it.
  std::optional<std::size_t> Written(const DatulaHeader& header, const LoggedMessage& logged) const {
    if (header.copiedEnd - header.copiedStart != logged.copied.size()) return std::nullopt;
    for (std::size_t i = 0; i < logged.copied.size(); ++i)
      if (written_.line(header.copiedStart + i) != logged.copied[i]) return std::nullopt;
    const std::size_t end = header.bodyStart + logged.body.size();
    if (end > written_.size()) return std::nullopt;
    for (std::size_t i = 0; i < logged.body.size(); ++i)
      if (logged.body[i] && written_.line(header.bodyStart + i) != *logged.body[i]) return std::nullopt;
    if (!written_.MessageMayStartAt(end)) return std::nullopt;
    return end;
  }

  // The written messages from line `line` on are the log's messages from log
  // line `from` on.
  bool Walk(std::size_t line, std::size_t from) {
    if (line == written_.size()) return true;
    if (!failed_.insert({line, from}).second) return false;
    for (DatulaKind kind : lw::fuzz::kDatulaKinds) {
      const std::optional<DatulaHeader> header = written_.HeaderAt(line, kind);
      if (!header) continue;
      for (std::size_t h = from; h < log_.size(); ++h) {
        if (!HeaderLine(h, kind)) continue;
        const LoggedMessage logged = FromLog(h, kind);
        const std::optional<std::size_t> end = Written(*header, logged);
        if (end && Walk(*end, logged.next)) return true;
      }
    }
    return false;
  }

  const std::vector<std::string>& log_;
  const DatulaFile& written_;
  const lw::Settings& settings_;
  std::set<std::pair<std::size_t, std::size_t>> failed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  if (size == 0) return 0;
  fuzz::LogImportRun r(data, size, "out.txt");
  bool unreadableDate = false;
  try {
    ConvertLog(r.context);
  } catch (const NotNumberOrDateError&) {
    unreadableDate = true;
  }

  const std::string written = fuzz::ReadFile(r.context.outputFile);
  // A run that fails leaves the file as it found it: missing here.
  if (unreadableDate) fuzz::Check(written.empty(), "a failed run left lines in the import file");
  fuzz::Check(written.empty() || written.size() >= 2, "short import file");
  if (!written.empty()) fuzz::Check(written.compare(written.size() - 2, 2, "\r\n") == 0, "last line without CR LF");
  const std::vector<std::string> log = fuzz::TextLines(r.log);
  const DatulaFile file(fuzz::CrLfLines(written), r.settings);
  fuzz::Check(LogWalk(log, file, r.settings).Matches(),
              "the import file is not the log's messages, their lines in the log's order");
  for (const std::string& line : r.status.lines()) {
    bool room = line.rfind(std::string(sjis::kStatusConverting), 0) == 0;
    bool stars = line.find_first_not_of('*') == std::string::npos;
    fuzz::Check(room || stars, "unexpected status line");
  }
  return 0;
}
