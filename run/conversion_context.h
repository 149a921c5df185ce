// What a run reports to and asks, and everything one converter reads: the
// services are the same for every run of a session; the run adds its two
// files and what it settled from the settings before the converter starts.
// A converter never sees the window's own state.
#pragma once

#include <cstddef>
#include <string>

#include "run/import_format.h"
#include "run/progress.h"
#include "run/settings.h"
#include "run/status_list.h"

namespace lw {

class NewMessagePrompt;
class TAutoSjisConv;

inline constexpr const char* kDefaultPostFormat = "%Header%%n%SUB:%Subject%%n%%Body%/POST%n%";
inline constexpr const char* kDefaultMailDomain = "niftyserve.or.jp";

// Messages a posting run left undecided: not posted and, for the mailbox,
// left waiting for a later run. The caller tells the user after the run.
struct UndecidedMessages {
  // New messages the prompt got no answer for (its input ended).
  std::size_t unanswered = 0;
  // Mailbox entries whose stored message could not be read whole (no end of
  // its header, or nothing to read at its position), as while Datula is
  // still writing the mailbox.
  std::size_t unreadable = 0;
};

// The settings, and the status list, prompt, code converter and progress
// sink that a run reports through: what a front end hands every run.
struct RunServices {
  const Settings& settings;
  StatusList& status;
  NewMessagePrompt& newMessagePrompt;
  TAutoSjisConv& sjisConv;
  ProgressListener* progress = nullptr;
};

struct ConversionContext : RunServices {
  // The file the converter reads and the file it appends to.
  std::string inputFile{};
  std::string outputFile{};
  // What a log import writes, as the run resolved it from the settings.
  ImportFormat importFormat = ImportFormat::Datula;
  // The upload-file template, read once at start-up.
  std::string postFormat = kDefaultPostFormat;
  // The service's mail domain: the text after "@" in the addresses and
  // message identifiers that the log import writes.
  std::string mailDomain = kDefaultMailDomain;
  // Filled in by the posting converters as they go.
  UndecidedMessages undecided{};
};

}  // namespace lw
