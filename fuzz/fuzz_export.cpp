// Posting from any exported file, with a prompt that answers and one that
// cancels: every message is reported, and the upload file holds only whole
// blocks of the default template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoding/sjis_literals.h"
#include "posting/convert_export_file.h"
#include "run/errors.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lw;
  // Empty input has no mode byte.
  if (size == 0) return 0;
  // The low bit of the first byte chooses whether the prompt answers or cancels, and the remaining
  // bytes are the exported file.
  const bool accept = data[0] & 1;
  std::string_view exported(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string in = fuzz::ScratchDir() + "/export.txt";
  const std::string out = fuzz::ScratchDir() + "/upload.txt";
  fuzz::WriteFile(in, exported);
  // Removing it first keeps an upload file from an earlier input from being read as this run's
  // output.
  fuzz::RemoveFile(out);

  fuzz::ConverterRun r(in, out, accept);
  ConvertExportFile(r.context);
  const MemoryStatusList& status = r.status;

  const std::string converting(sjis::kStatusConverting);
  const std::string cancelled(sjis::kStatusCancelled);
  std::size_t messages = 0, cancels = 0;
  // Each status line either starts a message or is a cancel that repeats the subject of the line
  // just before it, for example "converting S" followed by "cancelled S".
  for (std::size_t i = 0; i < status.lines().size(); ++i) {
    const std::string& line = status.lines()[i];
    if (line.rfind(converting, 0) == 0) {
      ++messages;
    } else {
      fuzz::Check(line.rfind(cancelled, 0) == 0, "status line of an unknown kind");
      fuzz::Check(i > 0 && line.substr(cancelled.size()) == status.lines()[i - 1].substr(converting.size()),
                  "cancel line does not repeat the subject");
      ++cancels;
    }
  }
  fuzz::Check(r.prompt.asked <= static_cast<int>(messages), "asked more often than there were messages");
  const std::string written = fuzz::ReadFile(out);
  // With 3 messages and 1 cancel, the file must end with the 7 bytes "/POST\r\n"; with 2 messages
  // and 2 cancels, it must be empty.
  if (messages == cancels) {
    fuzz::Check(written.empty(), "a block was written although every message was cancelled");
  } else {
    fuzz::Check(written.size() >= 7 && written.compare(written.size() - 7, 7, "/POST\r\n") == 0,
                "upload file does not end with a whole block");
  }
  return 0;
}
