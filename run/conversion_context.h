// Everything one converter reads and reports to: its two files, the settings,
// the texts read at start-up, and the status list, prompt, code converter and
// progress sink it reports through. The run fills it in once it has settled
// the files; a converter never sees the window's own state.
#pragma once

#include <string>

#include "run/progress.h"
#include "run/settings.h"
#include "run/status_list.h"

namespace lw {

class NewMessagePrompt;
class TAutoSjisConv;

inline constexpr const char* kDefaultPostFormat = "%Header%%n%SUB:%Subject%%n%%Body%/POST%n%";
inline constexpr const char* kDefaultMailDomain = "niftyserve.or.jp";

struct ConversionContext {
  const Settings& settings;
  StatusList& status;
  NewMessagePrompt& newMessagePrompt;
  TAutoSjisConv& sjisConv;
  ProgressListener* progress = nullptr;
  // The file the converter reads and the file it appends to.
  std::string inputFile{};
  std::string outputFile{};
  // The upload-file template, read once at start-up.
  std::string postFormat = kDefaultPostFormat;
  // The service's mail domain: the text after "@" in the addresses and
  // message identifiers that the log import writes.
  std::string mailDomain = kDefaultMailDomain;
};

}  // namespace lw
