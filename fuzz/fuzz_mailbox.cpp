// Posting from any mailbox and index. The mailbox is never written; after a
// complete run the index has the same lines with only waiting flags marked;
// after a failed run it is byte for byte what it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoding/ascii_text.h"
#include "posting/convert_mailbox.h"
#include "run/errors.h"
#include "support.h"

namespace {

std::vector<std::string> FaithfulLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t lf = bytes.find('\n', pos);
    std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(pos, end - pos);
    // Only the CR of a CR LF ends a line; a last line's lone CR is its own.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  return lines;
}

// The flags of a waiting entry, or -1.
int WaitingFlags(const std::string& line) {
  std::size_t tab = line.find('\t');
  std::string_view field = std::string_view(line).substr(0, tab);
  if (field.size() != 4) return -1;
  int value = 0;
  for (char c : field) {
    int digit = lw::HexDigitValue(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return (value & 0x90) == 0x90 ? value : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  if (size < 2) return 0;
  const bool accept = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t split = rest.empty() ? 0 : data[1] % (rest.size() + 1);
  const std::string_view index = rest.substr(0, split);
  const std::string_view mailbox = rest.substr(split);
  const std::string dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir + "/sent.mbx", mailbox);
  fuzz::WriteFile(dir + "/sent.idx", index);
  fuzz::RemoveFile(dir + "/sent.txt");

  fuzz::ConverterRun r(dir + "/sent.mbx", dir + "/sent.txt", accept);
  bool completed = true;
  try {
    ConvertMailbox(r.context);
  } catch (const AppError&) {
    completed = false;
  }

  fuzz::Check(fuzz::ReadFile(dir + "/sent.mbx") == mailbox, "the mailbox was changed");
  const std::string after = fuzz::ReadFile(dir + "/sent.idx");
  if (!completed) {
    fuzz::Check(after == index, "a failed run changed the index");
    return 0;
  }
  // An index in which nothing was settled need not be rewritten at all.
  if (after == index) return 0;
  const auto oldLines = FaithfulLines(index);
  const auto newLines = fuzz::CrLfLines(after);
  fuzz::Check(after.empty() || after.compare(after.size() - 2, 2, "\r\n") == 0, "index line without CR LF");
  fuzz::Check(oldLines.size() == newLines.size(), "the index lost or gained lines");
  for (std::size_t i = 0; i < oldLines.size(); ++i) {
    int flags = WaitingFlags(oldLines[i]);
    if (flags < 0) {
      fuzz::Check(newLines[i] == oldLines[i], "a line that was not waiting changed");
      continue;
    }
    // An entry that could not be read whole, or that nobody answered, stays
    // waiting as it was; every other waiting entry is marked done.
    if (newLines[i] == oldLines[i]) continue;
    fuzz::Check(newLines[i].size() == oldLines[i].size(), "a marked line changed its length");
    fuzz::Check(newLines[i].compare(4, std::string::npos, oldLines[i], 4) == 0, "a marked line changed beyond its flags");
    char expected[5];
    std::snprintf(expected, sizeof expected, "%04X", (flags & ~0x10) | 0x01);
    fuzz::Check(newLines[i].compare(0, 4, expected) == 0, "wrong marked flags");
  }
  return 0;
}
