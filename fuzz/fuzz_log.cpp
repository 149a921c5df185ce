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
  // The first byte picks the header switches; the rest is the log.
  const std::uint8_t switches = data[0];
  std::string_view log(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string in = fuzz::ScratchDir() + "/in.log";
  const std::string out = fuzz::ScratchDir() + "/out.txt";
  fuzz::WriteFile(in, log);
  fuzz::RemoveFile(out);

  fuzz::ConverterRun r(in, out, true);
  Settings& settings = r.settings;
  settings.MyID = "me00001";
  settings.DispGraph = switches & 1;
  settings.NiftyHeader = switches & 2;
  settings.RichSubject = switches & 4;
  settings.NoDupRe = switches & 8;
  settings.NewsLower = switches & 16;
  settings.References = switches & 32;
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
