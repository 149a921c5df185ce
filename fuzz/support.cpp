#include "support.h"

#include "logimport/convert_log.h"
#include "run/errors.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lw::fuzz {

namespace {

// The target's scratch folder, made at its first use and removed with what
// it holds when the process ends normally; after a crash it stays, with
// the files that may show what happened.
class ScratchFolder {
 public:
  ScratchFolder() {
    // Memory-backed when the machine has it: the mailbox run forces its new
    // index to the disk, which a real disk makes slow.
    path_ = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/logwright-fuzz-XXXXXX" : "/tmp/logwright-fuzz-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr) std::abort();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchDir() {
  static const ScratchFolder folder;
  return folder.path();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::vector<std::string> TextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] != '\x1a') {
    std::size_t lf = bytes.find('\n', pos);
    std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string line;
    for (std::size_t i = pos; i < end; ++i)
      if (bytes[i] != '\r') line.push_back(bytes[i]);
    lines.push_back(line);
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  return lines;
}

std::vector<std::string> CrLfLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(pos));
      break;
    }
    lines.emplace_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> LfLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool LogImportRun::Import(ImportFormat format) {
  context.importFormat = format;
  if (switches & 64) settings.MyID.clear();
  try {
    ConvertLog(context);
  } catch (const NotNumberOrDateError&) {
    return true;
  }
  return false;
}

void Fail(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

}  // namespace lw::fuzz
