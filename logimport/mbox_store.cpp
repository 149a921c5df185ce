#include "logimport/message_store.h"

namespace lw {

namespace {

class MboxStore final : public MessageStore {
 public:
  explicit MboxStore(const std::string& path) : out_(path, OpenMode::Append) {
    out_.Write(LineEndsLacking(path));
  }

  OutputFile& Open(std::string_view separatorAddress, std::string_view asctimeDate) override {
    // Every message before this one ended with its empty line: a write that
    // fails inside this one cuts the file back to here.
    out_.MarkBoundary();
    out_.Write("From ");
    out_.Write(separatorAddress);
    out_.Write(" ");
    out_.Write(asctimeDate);
    out_.Write("\n");
    return out_;
  }
  bool QuotesFromLines() const override { return true; }
  void Finish() override { out_.Write("\n"); }
  void Close() override { out_.Close(); }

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

  OutputFile out_;
};

}  // namespace

std::unique_ptr<MessageStore> OpenMboxStore(const std::string& path) { return std::make_unique<MboxStore>(path); }

}  // namespace lw
