// memStatus under a long run: the cost of SetLastStatusLine and
// AppendToLastStatusLine (with the window's periodic Flush) when the list
// holds ten lines and when it holds a million. The list is shown every 50 ms,
// as during a run. Prints nanoseconds per call; the two columns should agree.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "app/gui/status_memo.h"

namespace {

constexpr int kCalls = 2000000;
constexpr qint64 kFlushMs = 50;  // the window's paint interval during a run

double NanosPerCall(std::size_t lines, bool append) {
  lw::gui::TStatusMemo memo;
  for (std::size_t i = 0; i < lines; ++i) memo.AddStatusLine("\x95\xcf\x8a\xb7\x92\x86\x81\x46 room " + std::to_string(i));
  memo.Flush();
  memo.AddStatusLine("marks ");
  QElapsedTimer clock;
  clock.start();
  qint64 lastFlush = 0;
  std::string line = "marks ";
  for (int i = 0; i < kCalls; ++i) {
    if (append) {
      memo.AppendToLastStatusLine("*");
    } else {
      line = "progress " + std::to_string(i);
      memo.SetLastStatusLine(line);
    }
    if (clock.elapsed() - lastFlush >= kFlushMs) {
      memo.Flush();
      lastFlush = clock.elapsed();
    }
  }
  memo.Flush();
  return static_cast<double>(clock.nsecsElapsed()) / kCalls;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("status list (memStatus), %d calls, shown every %lld ms\n", kCalls, static_cast<long long>(kFlushMs));
  std::printf("  %-22s %14s %18s\n", "operation", "10 lines", "1,000,000 lines");
  for (bool append : {false, true}) {
    const double small = NanosPerCall(10, append);
    const double large = NanosPerCall(1000000, append);
    std::printf("  %-22s %11.1f ns %15.1f ns   ratio %.2f\n", append ? "AppendToLastStatusLine" : "SetLastStatusLine",
                small, large, large / small);
  }
  return 0;
}
