// What one conversion run is going to do, settled in one place before
// anything is read or written: the input, the output, the kind of
// conversion, the log import's format and the files beside the input that
// the run rewrites. A pure function of the input chosen and the settings, so
// both front ends, the command line's checks and the run itself get the
// same answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/session_state.h"
#include "run/errors.h"
#include "run/import_format.h"
#include "run/settings.h"

namespace lw {

struct RunPlan {
  ConversionMode mode = ConversionMode::ExportPosting;
  std::string input;
  std::string output;
  // What a log import writes; Datula for the postings, which import nothing.
  ImportFormat format = ImportFormat::Datula;
  // The files beside the input that the run rewrites: a mailbox's index and
  // its temporary index.
  std::vector<std::string> companions;
};

// A log import whose ImportFormat names no format. The stored value is left
// as it is; the run does not start.
class UnknownImportFormatError : public AppError {
 public:
  explicit UnknownImportFormatError(std::string_view value);
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};

// The plan for `input`, or, when it is empty, for the mailbox the settings
// choose (sent.mbx, or draft.mbx with RWdraft, in the account's folder
// DatulaDir); with RWno an empty input is the caller's to fill in first.
//
// An input whose extension is LogExt (letter case aside) is a log import
// into ImpExt and ImpDir; any other is posted into UpExt and UpDir. The
// output lies beside the input, or in the target folder when one is set,
// its extension changed keeping the old one's letter case. A standard
// import format does not take Datula's ".txt" while ImpExt is still that
// default: mbox writes ".mbox", Maildir ".maildir", so that a standard
// import never lands in the Datula file's name.
//
// Throws UnknownImportFormatError for a log import whose ImportFormat is
// unknown.
RunPlan PlanRun(std::string_view input, const Settings& settings);

}  // namespace lw
