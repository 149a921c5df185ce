// memStatus under a long run: the cost of SetLastStatusLine and
// AppendToLastStatusLine (with the window's periodic Flush) when the list
// holds ten lines and when it holds a million. Prints nanoseconds per call;
// the two columns should agree.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "app/gui/status_memo.h"

namespace {

constexpr int kCalls = 200000;
constexpr int kFlushEvery = 2000;  // about what 50 ms of a run adds

double NanosPerCall(std::size_t lines, bool append) {
  lw::gui::TStatusMemo memo;
  for (std::size_t i = 0; i < lines; ++i) memo.AddStatusLine("\x95\xcf\x8a\xb7\x92\x86\x81\x46 room " + std::to_string(i));
  memo.Flush();
  memo.AddStatusLine("marks ");
  QElapsedTimer clock;
  clock.start();
  std::string line = "marks ";
  for (int i = 0; i < kCalls; ++i) {
    if (append) {
      memo.AppendToLastStatusLine("*");
    } else {
      line = "progress " + std::to_string(i);
      memo.SetLastStatusLine(line);
    }
    if (i % kFlushEvery == 0) memo.Flush();
  }
  memo.Flush();
  return static_cast<double>(clock.nsecsElapsed()) / kCalls;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("status list (memStatus), %d calls, a flush every %d calls\n", kCalls, kFlushEvery);
  std::printf("  %-22s %14s %18s\n", "operation", "10 lines", "1,000,000 lines");
  for (bool append : {false, true}) {
    const double small = NanosPerCall(10, append);
    const double large = NanosPerCall(1000000, append);
    std::printf("  %-22s %11.1f ns %15.1f ns   ratio %.2f\n", append ? "AppendToLastStatusLine" : "SetLastStatusLine",
                small, large, large / small);
  }
  return 0;
}
