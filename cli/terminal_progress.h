// The command line's progress: on a terminal, one line on standard error
// that a run rewrites in place (percentage, bytes read, rate) and clears
// when the input is read to its end. Nothing is written when the stream is
// a pipe or a file. The status lines and the new-message prompt go through
// the two wrappers below, which clear the line before anything else is
// written, so that nothing is drawn over it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "run/new_message_prompt.h"
#include "run/progress.h"
#include "run/status_list.h"

namespace lw {

class TerminalProgress : public ProgressListener {
 public:
  // Draws on `out` only when `isTerminal`.
  TerminalProgress(std::FILE* out, bool isTerminal) : out_(out), enabled_(isTerminal) {}
  // Draws on `out` when it is a terminal.
  explicit TerminalProgress(std::FILE* out);
  ~TerminalProgress() override { Clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  // Takes the line off the screen, when it is shown.
  void Clear();

  // The text of the line, e.g. " 42%  113.2 MB of 268.4 MB  712.3 MB/s".
  static std::string Line(std::uint64_t bytesDone, std::uint64_t bytesTotal, double seconds);

 private:
  using Clock = std::chrono::steady_clock;

  void Draw(const std::string& line);

  std::FILE* out_;
  bool enabled_;
  // The length of the line on the screen; 0 when none is shown.
  std::size_t shownLength_ = 0;
  // The run being shown: its size, when it started, how far it had come.
  std::uint64_t total_ = 0;
  std::uint64_t lastDone_ = 0;
  Clock::time_point start_{};
  std::optional<Clock::time_point> lastDrawn_;
};

// Status lines that clear the progress line before they are printed.
class ProgressClearingStatus : public StatusList {
 public:
  ProgressClearingStatus(StatusList& inner, TerminalProgress& progress) : inner_(inner), progress_(progress) {}
  void AddStatusLine(std::string_view text) override {
    progress_.Clear();
    inner_.AddStatusLine(text);
  }
  std::string GetLastStatusLine() const override { return inner_.GetLastStatusLine(); }
  void SetLastStatusLine(std::string_view text) override { inner_.SetLastStatusLine(text); }
  void AppendToLastStatusLine(std::string_view tail) override { inner_.AppendToLastStatusLine(tail); }

 private:
  StatusList& inner_;
  TerminalProgress& progress_;
};

// The new-message prompt, asked on a clear line.
class ProgressClearingPrompt : public NewMessagePrompt {
 public:
  ProgressClearingPrompt(NewMessagePrompt& inner, TerminalProgress& progress) : inner_(inner), progress_(progress) {}
  std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override {
    progress_.Clear();
    return inner_.Ask(subject, body);
  }
  bool AnswersExhausted() const override { return inner_.AnswersExhausted(); }

 private:
  NewMessagePrompt& inner_;
  TerminalProgress& progress_;
};

}  // namespace lw
