// One conversion run: makes its plan (app/run_plan.h), reports it in the
// status list, refuses what would do harm, and calls the one converter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/session_state.h"
#include "run/conversion_context.h"

namespace lw {

// Lets the user pick the input file; nothing when cancelled.
class OpenFileChooser {
 public:
  virtual ~OpenFileChooser() = default;
  virtual std::optional<std::string> ChooseInputFile(const std::string& initialFolder) = 0;
};

// The Start button: runs one conversion as PlanRun plans it; `chooser` asks
// for the input when the settings say to. Returns what a completed posting
// run left undecided, or nothing when the user cancelled the file choice
// (nothing was added to the status list). A failed converter throws AppError; the status lines added before
// it stay. Refuses, before any converter runs, a log import whose
// ImportFormat is unknown (UnknownImportFormatError, before any status
// line), a run that would write to a file it reads, and a log import into
// an existing file (or folder) of another format; a completed mailbox
// posting clears InputFileName.
std::optional<UndecidedMessages> RunConversion(SessionState& session, const RunServices& services,
                                              OpenFileChooser& chooser);

}  // namespace lw
