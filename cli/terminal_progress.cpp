#include "cli/terminal_progress.h"

#include <algorithm>

#include "platform/process.h"

namespace lw {

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kRedraw = std::chrono::milliseconds(100);

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* out) : TerminalProgress(out, IsInteractive(out)) {}

std::string TerminalProgress::Line(std::uint64_t bytesDone, std::uint64_t bytesTotal, double seconds) {
  const std::uint64_t percent = bytesTotal == 0 ? 100 : std::min<std::uint64_t>(100, bytesDone * 100 / bytesTotal);
  char text[96];
  std::snprintf(text, sizeof text, "%3u%%  %s of %s", static_cast<unsigned>(percent), Megabytes(bytesDone).c_str(),
                Megabytes(bytesTotal).c_str());
  std::string line = text;
  // A rate over less than a tenth of a second says little.
  if (seconds >= 0.1) line += "  " + Megabytes(static_cast<std::uint64_t>(static_cast<double>(bytesDone) / seconds)) + "/s";
  return line;
}

void TerminalProgress::Progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // A new input: another size, or a count that starts again.
  if (bytesTotal != total_ || bytesDone < lastDone_) {
    total_ = bytesTotal;
    start_ = now;
    lastDrawn_.reset();
  }
  lastDone_ = bytesDone;
  if (bytesDone >= bytesTotal) {
    Clear();  // read to its end
    return;
  }
  if (lastDrawn_ && now - *lastDrawn_ < kRedraw) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  Draw(Line(bytesDone, bytesTotal, seconds));
}

void TerminalProgress::Draw(const std::string& line) {
  // Back to the start of the line, which the new text overwrites; blanks
  // cover what is left of a longer one. No escape sequences, so a console
  // without them shows the same.
  std::string text = "\r" + line;
  if (line.size() < shownLength_) text.append(shownLength_ - line.size(), ' ');
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
  shownLength_ = line.size();
}

void TerminalProgress::Clear() {
  if (shownLength_ == 0) return;
  const std::string blank = "\r" + std::string(shownLength_, ' ') + "\r";
  std::fwrite(blank.data(), 1, blank.size(), out_);
  std::fflush(out_);
  shownLength_ = 0;
}

}  // namespace lw
