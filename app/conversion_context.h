// Everything a converter reads and reports to during one run. Converters take
// this one argument; they read the file names and the settings from it at the
// moment they need them and add their own status lines.
#pragma once

#include <cstdint>

#include "app/run_state.h"
#include "app/settings.h"
#include "app/status_list.h"

namespace lw {

class NewMessagePrompt;
class TAutoSjisConv;

// Told how far a long run has come, so a window can keep painting and show
// it. Called often; an implementation should be cheap.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  virtual void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;
};

struct ConversionContext {
  RunState& run;
  const Settings& settings;
  StatusList& status;
  NewMessagePrompt& newMessagePrompt;
  TAutoSjisConv& sjisConv;
  ProgressListener* progress = nullptr;
};

}  // namespace lw
