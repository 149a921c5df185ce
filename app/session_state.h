// What the program holds for its whole life: the two file names of a run, the
// kind of conversion, and the texts read once at start-up.
#pragma once

#include <string>

#include "run/conversion_context.h"

namespace lw {

enum class ConversionMode { LogImport, ExportPosting, MailboxPosting };

struct SessionState {
  std::string InputFileName;
  std::string OutputFileName;
  ConversionMode Mode = ConversionMode::ExportPosting;
  // The upload-file template, read once at start-up.
  std::string PostFormat = kDefaultPostFormat;
  // The service's mail domain (see ConversionContext::mailDomain).
  std::string MailDomain = kDefaultMailDomain;
};

}  // namespace lw
