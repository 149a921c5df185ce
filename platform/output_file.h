// The one appending writer for every output: buffered, and cut back to the
// last whole unit when a write fails part-way.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"

namespace lw {

// Where an output file's content goes when it is opened.
enum class OpenMode {
  Append,    // keep what the file holds and add after it; create when missing
  Truncate,  // start empty (for temporary files only)
};

// A buffered writer. Bytes written before a failure stay in the file: the
// buffer is flushed when the writer is closed or destroyed, on every path.
//
// Never half a unit: a writer of whole units (a message of the import file,
// a block of the upload file) calls MarkBoundary before each unit. When a
// write then fails part-way (disk full, a file-size limit, an I/O error),
// the file is cut back to the last mark that reached the file whole, so it
// never ends inside a unit, and the write's FileError goes on to the caller.
// What the file held when it was opened counts as whole. Without marks a
// failed write leaves what reached the file.
//
// A large output is written on a thread of its own while the caller goes on
// filling the next buffer: a full buffer is handed over whole, and a few of
// them take turns. A failure of such a write reaches the caller at its next
// hand-over, Flush, Sync or Close; the file is then already cut back, and
// nothing the caller wrote after the failed buffer is written. A file that
// never fills a buffer is written by the caller's thread alone.
class OutputFile {
 public:
  OutputFile(const std::string& path, OpenMode mode);
  // Writes to a file already open for writing, from its present end.
  explicit OutputFile(FileHandle file);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  // Writes the line followed by CR LF.
  void WriteLine(std::string_view line) {
    if (line.size() + 2 <= capacity_ - used_) {
      if (!line.empty()) std::memcpy(buffer_.get() + used_, line.data(), line.size());
      buffer_[used_ + line.size()] = '\r';
      buffer_[used_ + line.size() + 1] = '\n';
      used_ += line.size() + 2;
    } else {
      WriteSlow(line);
      WriteSlow("\r\n");
    }
  }
  // The bytes written so far end a whole unit (see the class comment).
  void MarkBoundary();
  void Flush();
  // Forces the written bytes to the disk.
  void Sync();
  // For a file that is to be synced when it is complete: every write asks
  // the system to start writing its bytes to the disk at once, so that the
  // final Sync is short. Called before the first write.
  void WriteBehind() { writeBehind_ = true; }
  // Flushes and closes; throws FileError when either fails.
  void Close();

 private:
  class Background;

  void WriteSlow(std::string_view bytes);
  // Gives the full buffer to the writing thread (started on the first call)
  // and takes an empty one.
  void HandOver();
  // Waits until the writing thread has written all it was given; rethrows
  // its failure, dropping what the buffer holds.
  void Drain();
  // After a failure on the writing thread: drops what the caller's buffer
  // holds and goes on from where the file was cut back to.
  void BackgroundFailed();
  // Hands bytes to the system; on a failure cuts the file back to the last
  // whole mark and rethrows.
  void WriteThrough(const char* data, std::size_t size, std::vector<std::uint64_t> marks);

  FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // The caller's side: the file offset at which the buffer's bytes will
  // stand, the last mark made, and the marks that lie in the buffer.
  std::uint64_t bufferStart_ = 0;
  std::uint64_t lastMark_ = 0;
  std::vector<std::uint64_t> bufferMarks_;
  // The writing side (the writing thread's alone while it has work):
  // offsets in the file where the bytes handed to the system end, the last
  // mark that lies within them, and the marks beyond them (in order).
  std::uint64_t written_ = 0;
  std::uint64_t wholeEnd_ = 0;
  std::vector<std::uint64_t> pendingMarks_;
  std::unique_ptr<Background> background_;
  // A write on the writing thread failed: later ones are the caller's own.
  bool backgroundFailed_ = false;
  bool writeBehind_ = false;
};

}  // namespace lw
