#include "platform/registry_file.h"
#include "platform/registry_store.h"

namespace lw {

namespace {

// The file is read when the session opens. The session's own changes (keys
// it created, values it set to a new text) are recorded, and Commit applies
// them, under the store's lock, to the file as it is by then (RegistryFile::
// Update): so every writer at once succeeds, and a writer that saved in
// between keeps its values except where this one set the same value.
class RegistryFileSession : public RegistrySession {
 public:
  explicit RegistryFileSession(const std::string& path) : path_(path), file_(RegistryFile::Load(path)) {}

  bool CreateKey(std::string_view keyPath) override {
    if (!file_.CreateKey(keyPath)) return false;
    changes_.push_back(Change{std::string(keyPath), std::nullopt, {}});
    return true;
  }
  std::vector<std::string> SubkeyNames(std::string_view keyPath) const override { return file_.SubkeyNames(keyPath); }
  std::optional<RegistryValue> GetValue(std::string_view keyPath, std::string_view name) const override {
    return file_.GetValue(keyPath, name);
  }
  bool SetString(std::string_view keyPath, std::string_view name, std::string_view text) override {
    if (!file_.SetString(keyPath, name, text)) return false;
    changes_.push_back(Change{std::string(keyPath), std::string(name), std::string(text)});
    return true;
  }
  void Commit() override {
    if (changes_.empty()) return;
    RegistryFile::Update(path_, [this](RegistryFile& now) {
      for (const Change& change : changes_) {
        if (change.name)
          now.SetString(change.key, *change.name, change.text);
        else
          now.CreateKey(change.key);
      }
    });
    changes_.clear();
  }

 private:
  struct Change {
    std::string key;
    std::optional<std::string> name;  // nothing: the key was created
    std::string text;
  };

  std::string path_;
  RegistryFile file_;
  std::vector<Change> changes_;
};

}  // namespace

std::unique_ptr<RegistrySession> OpenRegistryFile(const std::string& path) {
  return std::make_unique<RegistryFileSession>(path);
}

}  // namespace lw
