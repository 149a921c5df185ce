#include "logimport/message_store.h"
#include "platform/maildir.h"

namespace lw {

namespace {

class MaildirStore final : public MessageStore {
 public:
  explicit MaildirStore(const std::string& path) : folder_(path) {}

  OutputFile& Open(std::string_view, std::string_view) override { return folder_.Begin(); }
  bool QuotesFromLines() const override { return false; }
  void Finish() override { folder_.Deliver(); }
  void Close() override {}

 private:
  MaildirFolder folder_;
};

}  // namespace

std::unique_ptr<MessageStore> OpenMaildirStore(const std::string& path) {
  return std::make_unique<MaildirStore>(path);
}

}  // namespace lw
