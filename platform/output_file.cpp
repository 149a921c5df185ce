#include "platform/output_file.h"

#include <algorithm>
#include <cstring>

#include "platform/file_error.h"

namespace lw {

namespace {

constexpr std::size_t kWriteBufferSize = 1 << 20;

}  // namespace

OutputFile::OutputFile(const std::string& path, OpenMode mode)
    : file_(os::Open(path, mode == OpenMode::Append ? os::OpenFor::Appending : os::OpenFor::Replacing)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = mode == OpenMode::Append ? os::Size(file_.get()) : 0;
}

OutputFile::OutputFile(FileHandle file) : file_(std::move(file)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = os::Size(file_.get());
}

OutputFile::~OutputFile() {
  if (!file_.valid()) return;
  try {
    Flush();
  } catch (...) {
    // The failure that brought us here is the one the user sees.
  }
}

void OutputFile::WriteSlow(std::string_view bytes) {
  Flush();
  if (bytes.size() >= capacity_) {
    WriteThrough(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputFile::MarkBoundary() {
  const std::uint64_t at = written_ + used_;
  if (at == wholeEnd_ || (!pendingMarks_.empty() && pendingMarks_.back() == at)) return;
  pendingMarks_.push_back(at);
}

void OutputFile::WriteThrough(const char* data, std::size_t size) {
  try {
    os::WriteAll(file_.get(), data, size);
  } catch (const FileError&) {
    // Whatever part reached the file ends at its present size; keep the
    // whole units of it and nothing after them.
    try {
      const std::uint64_t reached = os::Size(file_.get());
      std::uint64_t cut = wholeEnd_;
      for (std::uint64_t mark : pendingMarks_)
        if (mark <= reached) cut = mark;
      if (cut < reached) {
        os::Truncate(file_.get(), cut);
        written_ = cut;
      }
    } catch (const FileError&) {
      // The write's failure is the one to report.
    }
    wholeEnd_ = written_;
    pendingMarks_.clear();
    throw;
  }
  written_ += size;
  // Marks now on the file are whole; the last of them is the one to keep.
  auto past = std::upper_bound(pendingMarks_.begin(), pendingMarks_.end(), written_);
  if (past != pendingMarks_.begin()) wholeEnd_ = *(past - 1);
  pendingMarks_.erase(pendingMarks_.begin(), past);
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  // Whatever happens, these bytes are not offered again: after a failure
  // the destructor must not write them a second time.
  const std::size_t pending = used_;
  used_ = 0;
  WriteThrough(buffer_.get(), pending);
}

void OutputFile::Sync() {
  Flush();
  os::Sync(file_.get());
}

void OutputFile::Close() {
  if (!file_.valid()) return;
  try {
    Flush();
  } catch (...) {
    FileHandle dropped = std::move(file_);
    throw;
  }
  file_.Close();
}

}  // namespace lw
