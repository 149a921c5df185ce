#include "platform/output_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/file_error.h"

namespace lw {

namespace {

constexpr std::size_t kWriteBufferSize = 1 << 20;
// Buffers of a file written on its own thread: the caller's, one being
// written, one waiting.
constexpr std::size_t kBuffers = 3;

}  // namespace

// The writing thread and the buffers it shares with the caller.
class OutputFile::Background {
 public:
  struct Job {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::vector<std::uint64_t> marks;
  };

  explicit Background(OutputFile& file) : file_(file) {
    for (std::size_t i = 1; i < kBuffers; ++i) free_.push_back(std::make_unique_for_overwrite<char[]>(kWriteBufferSize));
    thread_ = std::thread([this] { Run(); });
  }

  ~Background() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Queues a full buffer and gives back an empty one, waiting for one to be
  // free; rethrows a failure of an earlier write first.
  std::unique_ptr<char[]> Exchange(Job job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty() || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queue_.push_back(std::move(job));
    std::unique_ptr<char[]> empty = std::move(free_.back());
    free_.pop_back();
    changed_.notify_all();
    return empty;
  }

  // Waits until every queued buffer is written (or dropped after a failure);
  // rethrows the failure.
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    if (failure_) std::rethrow_exception(failure_);
  }

  // The same, but leaves a failure to the caller who already has it.
  void WaitQuietly() noexcept {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      const bool failed = failure_ != nullptr;
      lock.unlock();
      std::exception_ptr failure;
      if (!failed) {
        try {
          file_.WriteThrough(job.data.get(), job.size, std::move(job.marks));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      lock.lock();
      if (failure) failure_ = failure;
      free_.push_back(std::move(job.data));
      busy_ = false;
      changed_.notify_all();
    }
  }

  OutputFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::vector<std::unique_ptr<char[]>> free_;
  std::exception_ptr failure_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

OutputFile::OutputFile(const std::string& path, OpenMode mode)
    : file_(os::Open(path, mode == OpenMode::Append ? os::OpenFor::Appending : os::OpenFor::Replacing)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = bufferStart_ = lastMark_ = mode == OpenMode::Append ? os::Size(file_.get()) : 0;
}

OutputFile::OutputFile(FileHandle file) : file_(std::move(file)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = bufferStart_ = lastMark_ = os::Size(file_.get());
}

OutputFile::~OutputFile() {
  if (!file_.valid()) return;
  try {
    Flush();
  } catch (...) {
    // The failure that brought us here is the one the user sees.
  }
  background_.reset();
}

void OutputFile::WriteSlow(std::string_view bytes) {
  HandOver();
  if (bytes.size() >= capacity_) {
    // Larger than a buffer: written from where it lies, after everything
    // before it.
    Drain();
    bufferStart_ += bytes.size();
    WriteThrough(bytes.data(), bytes.size(), std::move(bufferMarks_));
    bufferMarks_.clear();
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputFile::MarkBoundary() {
  const std::uint64_t at = bufferStart_ + used_;
  if (at == lastMark_) return;
  bufferMarks_.push_back(at);
  lastMark_ = at;
}

void OutputFile::HandOver() {
  if (used_ == 0) return;
  if (backgroundFailed_) {
    Flush();
    return;
  }
  if (!background_) background_ = std::make_unique<Background>(*this);
  Background::Job job{std::move(buffer_), used_, std::move(bufferMarks_)};
  bufferStart_ += used_;
  used_ = 0;
  bufferMarks_.clear();
  try {
    buffer_ = background_->Exchange(std::move(job));
  } catch (...) {
    // The bytes given after the failed ones are not written; the caller
    // goes on with a buffer of its own.
    buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
    BackgroundFailed();
    throw;
  }
}

void OutputFile::BackgroundFailed() {
  background_->WaitQuietly();
  backgroundFailed_ = true;
  // The file was cut back: what the caller writes from now on follows what
  // it holds.
  used_ = 0;
  bufferMarks_.clear();
  bufferStart_ = lastMark_ = written_;
}

void OutputFile::Drain() {
  if (!background_ || backgroundFailed_) return;
  try {
    background_->Wait();
  } catch (...) {
    BackgroundFailed();
    throw;
  }
}

void OutputFile::WriteThrough(const char* data, std::size_t size, std::vector<std::uint64_t> marks) {
  pendingMarks_.insert(pendingMarks_.end(), marks.begin(), marks.end());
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
  // A file that will be synced at the end has its bytes on their way to the
  // disk from the start, so that the final sync finds little left to wait for.
  if (writeBehind_) os::StartWriteback(file_.get(), written_, size);
  written_ += size;
  // Marks now on the file are whole; the last of them is the one to keep.
  auto past = std::upper_bound(pendingMarks_.begin(), pendingMarks_.end(), written_);
  if (past != pendingMarks_.begin()) wholeEnd_ = *(past - 1);
  pendingMarks_.erase(pendingMarks_.begin(), past);
}

void OutputFile::Flush() {
  Drain();
  if (used_ == 0) return;
  // Whatever happens, these bytes are not offered again: after a failure
  // the destructor must not write them a second time.
  const std::size_t pending = used_;
  used_ = 0;
  bufferStart_ += pending;
  std::vector<std::uint64_t> marks = std::move(bufferMarks_);
  bufferMarks_.clear();
  WriteThrough(buffer_.get(), pending, std::move(marks));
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
    background_.reset();
    FileHandle dropped = std::move(file_);
    throw;
  }
  background_.reset();
  file_.Close();
}

}  // namespace lw
