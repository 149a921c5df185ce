// Throughput of TAutoSjisConv::Convert on EUC-JP and ISO-2022-JP mail text,
// next to nkf -s and iconv -t CP932 on the same files in the same run.
//
//   encoding_convert_bench [--mb N] [--runs N] [--data DIR] [--keep] [--no-peers]
//
// Writes DIR/encoding_euc.txt and DIR/encoding_jis.txt (N MB each, default
// 100; DIR defaults to bench/data, which git ignores) and removes them at the
// end unless --keep is given. Every figure is the best of --runs (default 5).
// --no-peers times Convert alone, for quick turns while tuning. The output of
// Convert is also compared with iconv's, as a check that the figures are for
// a correct conversion.

#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encoding/sjisconv.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Wall-clock and CPU seconds of one measured piece of work. The machine may be
// shared, so both are printed: CPU time leaves out the time spent waiting for
// a core, wall time is what a user would see.
struct Time {
  double wall = 1e9;
  double cpu = 1e9;
  void KeepBest(const Time& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

template <class F>
Time Measure(F&& work) {
  double c0 = CpuSeconds();
  auto t0 = Clock::now();
  work();
  auto t1 = Clock::now();
  return {Seconds(t0, t1), CpuSeconds() - c0};
}

// One JIS X 0208 character as its row and cell bytes (0x21..0x7E each).
struct Jis {
  unsigned char j1, j2;
};

// Mail-like Japanese: mostly hiragana and level-1 kanji, some katakana and
// punctuation, with ASCII words, numbers and addresses mixed in, empty lines
// and pure ASCII lines (quotes, signatures), CR LF line ends.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : rng_(seed) {
    for (int j1 = 0x30; j1 <= 0x4E; ++j1)
      for (int j2 = 0x21; j2 <= 0x7E; ++j2) kanji_.push_back({static_cast<unsigned char>(j1), static_cast<unsigned char>(j2)});
    for (int j2 = 0x21; j2 <= 0x73; ++j2) hiragana_.push_back({0x24, static_cast<unsigned char>(j2)});
    for (int j2 = 0x21; j2 <= 0x76; ++j2) katakana_.push_back({0x25, static_cast<unsigned char>(j2)});
    punctuation_ = {{0x21, 0x22}, {0x21, 0x23}, {0x21, 0x56}, {0x21, 0x57}, {0x21, 0x21}, {0x21, 0x29}};
  }

  // Appends one line to both texts, CR LF included.
  void Line(std::string& euc, std::string& jis) {
    int kind = Pick(100);
    if (kind < 6) {
      // empty line
    } else if (kind < 20) {
      AsciiRun(euc, jis, 20 + Pick(50));
    } else {
      int segments = 1 + Pick(3);
      for (int s = 0; s < segments; ++s) {
        JapaneseRun(euc, jis, 4 + Pick(20));
        if (Pick(3) == 0) AsciiRun(euc, jis, 3 + Pick(15));
      }
    }
    euc += "\r\n";
    jis += "\r\n";
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void AsciiRun(std::string& euc, std::string& jis, int length) {
    static const char* words[] = {"the", "Datula", "NIFTY", "FORUM", "mail", "http://www.example.jp/", "2024/06/12",
                                  "OK", "Re:", "PC-9801", "MES(12)", "1234", "test", "user@example.com", "(^_^)"};
    std::string run = " ";
    while (static_cast<int>(run.size()) < length) {
      run += words[Pick(sizeof words / sizeof *words)];
      run += ' ';
    }
    euc += run;
    jis += run;
  }

  void JapaneseRun(std::string& euc, std::string& jis, int length) {
    jis += "\x1B$B";
    for (int i = 0; i < length; ++i) {
      int r = Pick(100);
      const std::vector<Jis>& set = r < 40 ? kanji_ : r < 85 ? hiragana_ : r < 96 ? katakana_ : punctuation_;
      Jis c = set[Pick(static_cast<int>(set.size()))];
      euc += static_cast<char>(c.j1 | 0x80);
      euc += static_cast<char>(c.j2 | 0x80);
      jis += static_cast<char>(c.j1);
      jis += static_cast<char>(c.j2);
    }
    jis += "\x1B(B";
  }

  std::mt19937 rng_;
  std::vector<Jis> kanji_, hiragana_, katakana_, punctuation_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Time of `argv` reading `input` on stdin, output to /dev/null; CPU time is
// the child's user plus system time.
Time RunTool(const std::vector<std::string>& argv, const std::string& input) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  auto start = Clock::now();
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed on " + input);
  auto tv = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
  return {Seconds(start, end), tv(usage.ru_utime) + tv(usage.ru_stime)};
}

std::string IconvInProcess(const char* from, const std::string& in, Time& time) {
  iconv_t cd = iconv_open("CP932", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(in.size() + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t rc = 0;
  time = Measure([&] { rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft); });
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error(std::string("iconv(3) failed on ") + from);
  out.resize(out.size() - dstLeft);
  return out;
}

double MBps(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

void BenchOne(const char* label, const char* iconvName, const std::string& path, int runs, bool peers) {
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t n = data.size();

  Time copy, convert, inPlace, nkf, iconvTool, iconv3;
  std::string converted;
  for (int i = 0; i < runs; ++i) {
    std::string duplicate;
    copy.KeepBest(Measure([&] { duplicate = data; }));
    lw::TAutoSjisConv conv;
    convert.KeepBest(Measure([&] { converted = conv.Convert(data); }));
    // The posting's way: the text is rewritten where it was read, so no
    // second buffer is allocated and faulted in.
    std::size_t length = 0;
    inPlace.KeepBest(Measure([&] { length = conv.ConvertInPlace(duplicate.data(), duplicate.size()); }));
    if (duplicate.compare(0, length, converted) != 0) std::printf("  WARNING: ConvertInPlace differs from Convert\n");
  }
  for (int i = 0; peers && i < runs; ++i) {
    nkf.KeepBest(RunTool({"nkf", "-s"}, path));
    iconvTool.KeepBest(RunTool({"iconv", "-f", iconvName, "-t", "CP932"}, path));
    Time t;
    std::string reference = IconvInProcess(iconvName, data, t);
    iconv3.KeepBest(t);
    if (i == 0 && reference != converted) std::printf("  WARNING: Convert output differs from iconv's CP932 output\n");
  }

  std::printf("%s: %.1f MB in, %.1f MB out (best of %d)      wall MB/s   CPU MB/s\n", label, n / 1e6,
              converted.size() / 1e6, runs);
  auto row = [&](const char* name, const Time& t) {
    std::printf("  %-36s %9.1f %10.1f", name, MBps(n, t.wall), MBps(n, t.cpu));
  };
  auto ratio = [&](const Time& t, const char* target) {
    std::printf("   Convert is %5.1fx wall, %5.1fx CPU", t.wall / convert.wall, t.cpu / convert.cpu);
    if (target) std::printf(" (target >= %s)", target);
    std::printf("\n");
  };
  row("copy of the text (limit)", copy);
  std::printf("\n");
  row("Convert", convert);
  std::printf("\n");
  row("ConvertInPlace", inPlace);
  std::printf("\n");
  if (!peers) return;
  row("nkf -s", nkf);
  ratio(nkf, "10x");
  std::string iconvLabel = std::string("iconv -f ") + iconvName + " -t CP932";
  row(iconvLabel.c_str(), iconvTool);
  ratio(iconvTool, "2x");
  row("iconv(3) in process", iconv3);
  ratio(iconv3, nullptr);
}

// A text that is almost all escapes: deleting them one by one in place
// would be quadratic; the time per byte must not grow with the length.
void BenchEscapes(int runs) {
  std::printf("escape-heavy ISO-2022-JP (ESC $ B, one kanji, ESC ( B, one letter):\n");
  for (std::size_t mb : {1, 10}) {
    std::string unit = "\x1B$B\x30\x21\x1B(Ba";
    std::string text;
    text.reserve(mb * 1000000 + unit.size());
    while (text.size() < mb * 1000000) text += unit;
    Time best;
    for (int i = 0; i < runs; ++i) {
      lw::TAutoSjisConv conv;
      std::string out;
      best.KeepBest(Measure([&] { out = conv.Convert(text); }));
      if (out.size() != text.size() / unit.size() * 3) std::abort();
    }
    std::printf("  %2zu MB                                %9.1f %10.1f\n", mb, MBps(text.size(), best.wall),
                MBps(text.size(), best.cpu));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t mb = 100;
  int runs = 5;
  bool keep = false;
  bool peers = true;
  std::string dir = std::string(LOGWRIGHT_SOURCE_DIR) + "/bench/data";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mb" && i + 1 < argc) mb = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--data" && i + 1 < argc) dir = argv[++i];
    else if (a == "--keep") keep = true;
    else if (a == "--no-peers") peers = false;
    else {
      std::fprintf(stderr, "usage: %s [--mb N] [--runs N] [--data DIR] [--keep] [--no-peers]\n", argv[0]);
      return 2;
    }
  }
  try {
    std::filesystem::create_directories(dir);
    const std::string eucPath = dir + "/encoding_euc.txt";
    const std::string jisPath = dir + "/encoding_jis.txt";
    {
      std::string euc, jis;
      euc.reserve(mb * 1000000 + 4096);
      jis.reserve(mb * 1000000 * 5 / 4 + 4096);
      TextMaker maker(12345);
      while (euc.size() < mb * 1000000) maker.Line(euc, jis);
      WriteFile(eucPath, euc);
      // The same lines, cut to the same size.
      std::size_t cut = jis.rfind("\r\n", mb * 1000000);
      jis.resize(cut + 2);
      WriteFile(jisPath, jis);
    }
    BenchOne("EUC-JP", "EUC-JP", eucPath, runs, peers);
    BenchOne("ISO-2022-JP", "ISO-2022-JP", jisPath, runs, peers);
    BenchEscapes(runs);
    if (!keep) {
      std::filesystem::remove(eucPath);
      std::filesystem::remove(jisPath);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "encoding_convert_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
