#include "logimport/message_store.h"

#include "platform/file_access.h"
#include "platform/maildir.h"
#include "run/message_id.h"

namespace lw {

namespace {

// The identifiers of the messages delivered into the folder.
std::unordered_set<std::string> MaildirMessageIds(const MaildirFolder& folder) {
  // A header longer than this is no header this program wrote or threads by.
  constexpr std::size_t kHeaderRead = 64 * 1024;
  std::unordered_set<std::string> ids;
  for (const std::string& message : folder.DeliveredMessages()) {
    FileHandle file = OpenForReading(message);
    const std::string head = ReadAt(file, 0, kHeaderRead);
    file.Close();
    if (std::optional<std::string> id = MessageIdOfHeader(head)) ids.insert(std::move(*id));
  }
  return ids;
}

class MaildirStore final : public MessageStore {
 public:
  explicit MaildirStore(const std::string& path) : folder_(path) {}

  OutputFile& Open(std::string_view, const MailDateTime&) override { return folder_.Begin(); }
  bool QuotesFromLines() const override { return false; }
  void Finish() override { folder_.Deliver(); }
  void Close() override { folder_.SyncDeliveries(); }
  std::unordered_set<std::string> MessageIds() const override { return MaildirMessageIds(folder_); }

 private:
  MaildirFolder folder_;
};

}  // namespace

std::unique_ptr<MessageStore> OpenMaildirStore(const std::string& path) {
  return std::make_unique<MaildirStore>(path);
}

}  // namespace lw
