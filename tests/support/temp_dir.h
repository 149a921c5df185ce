// A scratch folder for one test, removed with everything in it afterwards.
// Names are UTF-8 on every platform, as the program's paths are.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace lw {

// A UTF-8 name as the standard library's path (on Windows, wide).
inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / ("logwright-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        const std::u8string name = candidate.u8string();
        path_.assign(name.begin(), name.end());
        return;
      }
    }
    throw std::runtime_error("no scratch folder could be made");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Utf8Path(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = Path(name);
    std::filesystem::create_directories(Utf8Path(p).parent_path());
    std::ofstream out(Utf8Path(p), std::ios::binary);
    out << bytes;
    return p;
  }

  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

}  // namespace lw
