// A whole log conversion on any log. The import file may hold nothing but
// header lines and lines of the log, every line ending in CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "encoding/sjis_literals.h"
#include "logimport/convert_log.h"
#include "run/errors.h"
#include "support.h"

namespace {

bool IsHeaderLine(const std::string& line) {
  static const char* const kPrefixes[] = {"From ", "Recieved: ", "Date: ", "From: ", "Subject: ",
                                          "MIME-Version: 1.0", "Content-Type: text/plain; charset=shift_jis",
                                          "Message-Id: <", "In-Reply-To: <", "References: <", "X-Newsgroups: ",
                                          "Newsgroups: ", "X-NewsReader: ", "X-NIFTY-Nntp-", "X-Mailer: ", "To: "};
  for (const char* prefix : kPrefixes)
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  if (size == 0) return 0;
  fuzz::LogImportRun r(data, size, "out.txt");
  const std::string& out = r.context.outputFile;
  const std::string_view log = r.log;
  try {
    ConvertLog(r.context);
  } catch (const NotNumberOrDateError&) {
    // An unreadable date ends the run; what was written must still hold.
  }

  const std::string written = fuzz::ReadFile(out);
  fuzz::Check(written.empty() || written.size() >= 2, "short import file");
  if (!written.empty()) fuzz::Check(written.compare(written.size() - 2, 2, "\r\n") == 0, "last line without CR LF");
  const auto logLines = fuzz::TextLines(log);
  std::unordered_set<std::string> known(logLines.begin(), logLines.end());
  for (const std::string& line : fuzz::CrLfLines(written))
    fuzz::Check(line.empty() || known.count(line) || IsHeaderLine(line), "import line neither header nor log line");
  for (const std::string& line : r.status.lines()) {
    bool room = line.rfind(std::string(sjis::kStatusConverting), 0) == 0;
    bool stars = line.find_first_not_of('*') == std::string::npos;
    fuzz::Check(room || stars, "unexpected status line");
  }
  return 0;
}
