// What the main window holds for the life of the process: the two file names
// of a run, the kind of conversion, and the texts read once at start-up.
#pragma once

#include <string>

namespace lw {

enum class ConversionMode { LogImport, ExportPosting, MailboxPosting };

inline constexpr const char* kDefaultPostFormat = "%Header%%n%SUB:%Subject%%n%%Body%/POST%n%";
inline constexpr const char* kDefaultMailDomain = "niftyserve.or.jp";

struct RunState {
  std::string InputFileName;
  std::string OutputFileName;
  ConversionMode Mode = ConversionMode::ExportPosting;
  // The upload-file template, read once at start-up.
  std::string PostFormat = kDefaultPostFormat;
  // The service's mail domain: the text after "@" in the addresses and
  // message identifiers that the log import writes.
  std::string MailDomain = kDefaultMailDomain;
};

}  // namespace lw
