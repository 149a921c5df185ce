#include "platform/registry_file.h"
#include "platform/registry_store.h"

namespace lw {

namespace {

// The file is read once when the session opens and written once, whole,
// when it commits with something changed.
class RegistryFileSession : public RegistrySession {
 public:
  explicit RegistryFileSession(const std::string& path) : path_(path), file_(RegistryFile::Load(path)) {}

  bool CreateKey(std::string_view keyPath) override { return file_.CreateKey(keyPath); }
  std::vector<std::string> SubkeyNames(std::string_view keyPath) const override { return file_.SubkeyNames(keyPath); }
  std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const override {
    return file_.GetValue(keyPath, name);
  }
  bool SetString(std::string_view keyPath, std::string_view name, std::string_view text) override {
    return file_.SetString(keyPath, name, text);
  }
  void Commit() override {
    if (file_.modified()) file_.Save(path_);
  }

 private:
  std::string path_;
  RegistryFile file_;
};

}  // namespace

std::unique_ptr<RegistrySession> OpenRegistryFile(const std::string& path) {
  return std::make_unique<RegistryFileSession>(path);
}

}  // namespace lw
