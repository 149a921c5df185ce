// The command line's progress line: drawn in place on a terminal, cleared at
// the end of the input and before any status line or prompt, and never
// written to a stream that is not a terminal.
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lw {
namespace {

// A stream to draw on, read back afterwards.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  std::FILE* file() const { return file_; }
  std::string Text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

// A line drawn from the start of the screen line, and a shown line of
// `length` characters blanked out.
std::string Drawn(const std::string& line) { return "\r" + line; }
std::string Blanked(std::size_t length) { return "\r" + std::string(length, ' ') + "\r"; }

TEST(TerminalProgress, LineShowsPercentBytesAndRate) {
  EXPECT_EQ(TerminalProgress::Line(113200000, 268400000, 0.5), " 42%  113.2 MB of 268.4 MB  226.4 MB/s");
  EXPECT_EQ(TerminalProgress::Line(1000000, 268400000, 0.01), "  0%  1.0 MB of 268.4 MB");  // too soon for a rate
  EXPECT_EQ(TerminalProgress::Line(5, 0, 1), "100%  0.0 MB of 0.0 MB  0.0 MB/s");
}

TEST(TerminalProgress, DrawsInPlaceAndClearsAtTheEnd) {
  Capture out;
  {
    TerminalProgress progress(out.file(), true);
    progress.Progress(1000000, 4000000);
    progress.Progress(1500000, 4000000);  // within the redraw interval: not drawn
    progress.Progress(4000000, 4000000);
    const std::string line = " 25%  1.0 MB of 4.0 MB";
    EXPECT_EQ(out.Text(), Drawn(line) + Blanked(line.size()));
  }
  EXPECT_EQ(out.Text(), Drawn(" 25%  1.0 MB of 4.0 MB") + Blanked(22));  // nothing left to clear
}

TEST(TerminalProgress, StatusLinesAndPromptsGetAClearLine) {
  class Prompt : public NewMessagePrompt {
   public:
    std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override { return std::nullopt; }
  };
  Capture out;
  MemoryStatusList lines;
  Prompt asked;
  TerminalProgress progress(out.file(), true);
  ProgressClearingStatus status(lines, progress);
  ProgressClearingPrompt prompt(asked, progress);

  const std::string first = " 10%  0.0 MB of 0.0 MB";
  const std::string second = " 25%  0.0 MB of 0.0 MB";
  progress.Progress(10, 100);
  status.AppendToLastStatusLine("*");  // changes the last line only: no output yet
  EXPECT_EQ(out.Text(), Drawn(first));
  status.AddStatusLine("next");
  EXPECT_EQ(out.Text(), Drawn(first) + Blanked(first.size()));
  progress.Progress(50, 200);  // another input: drawn at once
  EXPECT_FALSE(prompt.Ask("s", "b"));
  EXPECT_EQ(out.Text(), Drawn(first) + Blanked(first.size()) + Drawn(second) + Blanked(second.size()));
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"*", "next"}));
}

TEST(TerminalProgress, NothingOnAPipeOrFile) {
  Capture out;
  {
    TerminalProgress progress(out.file());  // a temporary file is no terminal
    progress.Progress(1, 100);
    progress.Progress(100, 100);
  }
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
}  // namespace lw
