#include "logimport/message_store.h"

#include <optional>

#include "platform/append_journal.h"
#include "platform/file_access.h"
#include "platform/line_reader.h"
#include "run/message_id.h"

namespace lw {

namespace {

// The identifiers of an mbox file's messages: each begins with a "From "
// line at the file's start or after an empty line.
std::unordered_set<std::string> MboxMessageIds(const std::string& path) {
  std::unordered_set<std::string> ids;
  if (!FileExists(path)) return ids;
  LineReader reader(path, LineRules::Faithful);
  std::string_view line;
  bool afterEmpty = true;
  std::optional<HeaderMessageId> header;
  auto keep = [&] {
    if (std::optional<std::string> id = header->Id()) ids.insert(std::move(*id));
    header.reset();
  };
  while (reader.ReadLine(line)) {
    if (header) {
      if (header->Line(line)) continue;
      keep();
      afterEmpty = true;
      continue;
    }
    if (afterEmpty && line.starts_with("From ")) header.emplace();
    afterEmpty = line.empty();
  }
  if (header) keep();
  reader.Close();
  return ids;
}

class MboxStore final : public MessageStore {
 public:
  MboxStore(const std::string& path, StatusList& status)
      : file_(path, status), out_(file_.out()), path_(path) {
    out_.Write(LineEndsLacking(path));
  }

  OutputFile& Open(std::string_view separatorAddress, const MailDateTime& date) override {
    // Every message before this one ended with its empty line: a write that
    // fails inside this one cuts the file back to here.
    out_.MarkBoundary();
    separator_.assign("From ").append(separatorAddress).append(" ");
    AppendAsctime(date, separator_);
    separator_.push_back('\n');
    out_.Write(separator_);
    return out_;
  }
  bool QuotesFromLines() const override { return true; }
  void Finish() override { out_.Write("\n"); }
  void Close() override { file_.Commit(); }
  // Read when asked, once the journal has taken back what a dead run left.
  std::unordered_set<std::string> MessageIds() const override { return MboxMessageIds(path_); }

 private:
  // A message in an mbox file ends with an empty line; a file cut short by
  // an earlier failure gets what it lacks, so the next "From " line starts
  // a message of its own.
  static std::string_view LineEndsLacking(const std::string& path) {
    if (!FileExists(path)) return {};
    FileHandle file = OpenForReading(path);
    const std::uint64_t size = FileSize(file);
    if (size == 0) return {};
    const std::string tail = ReadAt(file, size >= 2 ? size - 2 : 0, 2);
    file.Close();
    if (tail.size() == 2 && tail == "\n\n") return {};
    if (tail.back() == '\n') return "\n";
    return "\n\n";
  }

  JournaledAppend file_;
  OutputFile& out_;
  std::string path_;
  std::string separator_;  // the "From " line on its way out
};

}  // namespace

std::unique_ptr<MessageStore> OpenMboxStore(const std::string& path, StatusList& status) {
  return std::make_unique<MboxStore>(path, status);
}

}  // namespace lw
