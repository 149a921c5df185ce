// How a long conversion tells its caller how far it has come.
#pragma once

#include <cstdint>

namespace lw {

// Told how far a long run has come, so a window can keep painting and show
// it. Called often; an implementation should be cheap.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  virtual void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;
};

}  // namespace lw
