// A whole log conversion into an mbox file on any log. Whatever the log holds,
// the file must read as standard mail: UTF-8 throughout; a "From " line only
// where a message starts (after an empty line, or at the start); each
// message's header in ASCII, folded where it has a blank to fold at, with one
// Subject and one Message-Id, and ended by an empty line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

namespace {

bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// A line may pass 78 columns only when it has no blank to break at within
// them (after the field's name on a field's first line).
bool FoldedWherePossible(const std::string& line) {
  if (line.size() <= 78) return true;
  std::size_t from = 1;
  if (line[0] != ' ') {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) from = colon + 3;
  }
  // A blank inside a quoted string (the local part of an address) is no
  // place to fold: the string is one word.
  bool quoted = false;
  for (std::size_t i = from; i < line.size() && i <= 78; ++i) {
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == ' ' && !quoted) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  if (size == 0) return 0;
  fuzz::LogImportRun r(data, size, "out.mbox");
  const std::string& out = r.context.outputFile;
  // An unreadable date ends the run; the file must still hold whole messages.
  r.Import(ImportFormat::Mbox);

  const std::string written = fuzz::ReadFile(out);
  fuzz::Check(IsUtf8(written), "mbox file not UTF-8");
  fuzz::Check(written.empty() || StartsWith(written, "From "), "mbox file does not open with a From line");
  fuzz::Check(written.empty() || (written.size() >= 2 && written.compare(written.size() - 2, 2, "\n\n") == 0),
              "mbox file does not end with a whole message");
  bool inHeader = false;
  bool afterEmpty = true;
  int subjects = 0;
  int ids = 0;
  for (const std::string& line : fuzz::LfLines(written)) {
    if (StartsWith(line, "From ")) {
      fuzz::Check(afterEmpty && !inHeader, "From line inside a message");
      inHeader = true;
      subjects = ids = 0;
    } else if (inHeader) {
      if (line.empty()) {
        fuzz::Check(subjects == 1 && ids == 1, "header without one Subject and one Message-Id");
        inHeader = false;
      } else {
        for (char c : line) fuzz::Check((c >= 0x20 && c < 0x7F) || c == '\t', "header byte outside printable ASCII");
        fuzz::Check(FoldedWherePossible(line), "header line not folded");
        subjects += StartsWith(line, "Subject:");
        ids += StartsWith(line, "Message-Id:");
      }
    }
    afterEmpty = line.empty();
  }
  fuzz::Check(!inHeader, "mbox file ends inside a header");
  return 0;
}
