// Files as the converters and the settings store use them: one line reader for
// every text input, one appending writer for every output, positioned reads for
// byte files, and whole-file replacement that never leaves a half-written file.
// Every failure is thrown as FileError through the one system-error mapping;
// the system calls themselves are platform/os_files.h's.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_files.h"

namespace lw {

// An open file that is closed when it goes out of scope.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(os::NativeFile file) : file_(file) {}
  FileHandle(FileHandle&& other) noexcept : file_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  os::NativeFile get() const { return file_; }
  bool valid() const { return file_ != os::kNoFile; }
  os::NativeFile release();
  // Closes now and throws FileError when the system reports a failure.
  void Close();

 private:
  os::NativeFile file_ = os::kNoFile;
};

// Opens an existing file for reading; throws FileError.
FileHandle OpenForReading(const std::string& path);

// Size of an open file in bytes; throws FileError.
std::uint64_t FileSize(const FileHandle& file);

// Reads up to `count` bytes at `offset`; fewer when the file ends first.
// Throws FileError on a read error.
std::string ReadAt(const FileHandle& file, std::uint64_t offset, std::size_t count);
// The same into the caller's `buffer` of at least `count` bytes; returns how
// many were read.
std::size_t ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t count);

// The whole of a small file (a settings or ini file); throws FileError.
std::string ReadWholeFile(const std::string& path);

// The whole of a file that must be a regular file (the settings store):
// nothing when it does not exist. Something else at the path (a FIFO, a
// device, a socket, a folder) is refused with FileError naming the path; it
// is opened in a way that cannot block, so a FIFO without a writer does not
// hang the program.
std::optional<std::string> ReadRegularFile(const std::string& path);

// Throws FileError naming `path` when something other than a regular file
// exists there (following links). A missing path is fine.
void RequireRegularFileOrNothing(const std::string& path);

// `path` with symbolic links followed to the file they name (which need not
// exist yet), so that a replacement goes to the link's target and the link
// stays. A path that is no link comes back unchanged.
std::string FollowLinks(const std::string& path);

// An exclusive advisory lock on `lockPath` (created when missing, never
// removed, so that every locker meets the same file), held for the object's
// life. Blocks until the lock is free. Throws FileError.
class FileLock {
 public:
  explicit FileLock(const std::string& lockPath);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileHandle file_;
};

// Waits for an exclusive advisory lock on an open file (one opened for
// reading will do), held until the file is closed, also when the process
// dies; the file's bytes stay free to every other handle. Throws FileError.
void LockExclusive(const FileHandle& file);

// How a text file is cut into lines.
enum class LineRules {
  // The program's text files: a line ends at LF, a CR before the LF is not
  // part of it, a CR without LF is dropped, and a byte 0x1A at the start of a
  // line ends the input.
  Text,
  // Another program's file that must be copied faithfully: a line ends at LF
  // and loses only a CR right before that LF (or right before the physical
  // end); every other byte, 0x1A and lone CRs included, belongs to the line.
  Faithful,
};

// The first CR, LF or `stop` byte in [p, end), or end.
const char* FindLineBreak(const char* p, const char* end, char stop);

// Reads a file line by line through a large buffer, holding only the current
// line in memory whatever the file's size.
//
// What stays valid: the view that ReadLine(std::string_view&) gives points
// into the reader and stays valid until the next ReadLine call, Close, or
// the reader's end of life, whichever comes first. AtEnd, BytesConsumed and
// FileSizeAtOpen never invalidate it, so a caller may look ahead for the end
// while it still holds the last line.
class LineReader {
 public:
  LineReader(const std::string& path, LineRules rules = LineRules::Text);

  // Reads the next line into `line`. At the end of the input it gives the
  // empty line and returns false.
  bool ReadLine(std::string_view& line);
  // Same, copying the line.
  bool ReadLine(std::string& line);

  // The run of lines from here on that may be copied as they stand, so that
  // a caller that would copy them one by one can take them in one piece:
  // each lies whole in the buffer, ends in CR LF, holds no other CR and no
  // byte `stop`, does not begin with the end-of-text byte 0x1A, and
  // `plain(line)` (the line without its end) holds. Returns them with their
  // line ends, as a view of the buffer valid until the next read; empty when
  // the next line is not such a line. Text rules only.
  std::string_view ReadRawLines(char stop, bool (*plain)(std::string_view line));

  // True when no line is left to read. It may read ahead from the file, into
  // a buffer other than the one the last line's view points into.
  bool AtEnd();

  // Bytes of the file consumed so far, and its size when opened.
  std::uint64_t BytesConsumed() const { return consumed_; }
  std::uint64_t FileSizeAtOpen() const { return size_; }

  void Close() {
    // A read still running must end before its file does.
    if (ahead_.valid()) ahead_.wait();
    file_.Close();
  }

 private:
  bool Fill();  // false at physical end
  bool ReadLineSlow(std::string_view& line);
  std::string_view FinishLine(const char* begin, std::size_t length, bool endedByLf);

  FileHandle file_;
  LineRules rules_;
  std::vector<char> buffer_;
  // The buffer filled before the current one: the last line handed out may
  // still lie in it when AtEnd reads ahead.
  std::vector<char> previous_;
  // A large file is read one buffer ahead, on another thread, while the
  // caller works through the current one: `ahead_` gives the number of bytes
  // read into `aheadBuffer_` (or the read's failure).
  std::vector<char> aheadBuffer_;
  std::future<std::size_t> ahead_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool physicalEnd_ = false;
  bool logicalEnd_ = false;
  std::uint64_t consumed_ = 0;
  std::uint64_t size_ = 0;
  std::string spill_;    // a line that crosses the buffer's end
  std::string cleaned_;  // a line with lone CRs removed
};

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
  // Flushes and closes; throws FileError when either fails.
  void Close();

 private:
  void WriteSlow(std::string_view bytes);
  // Hands bytes to the system; on a failure cuts the file back to the last
  // whole mark and rethrows.
  void WriteThrough(const char* data, std::size_t size);

  FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // Offsets in the file: where the bytes handed to the system end, the last
  // mark that lies within them, and the marks still in the buffer (in order).
  std::uint64_t written_ = 0;
  std::uint64_t wholeEnd_ = 0;
  std::vector<std::uint64_t> pendingMarks_;
};

// Replaces `target` with the bytes `produce` writes, through a temporary
// file of its own: written whole, flushed to the disk, then renamed over the
// target in one step. The temporary file is new and uniquely named (the file
// name of `temporaryStem` and a unique ending), beside the file the target
// names, so any number of writers at once never meet on it. A symbolic link
// is written through: its target is replaced and the link stays. The new
// file keeps the old one's permission bits (a new target gets the usual
// ones, 0666 less the umask). A target that is something other than a
// regular file is refused, and one the user may not write is an error, not
// something silently replaced. A failure at any point leaves the target as
// it was and removes the temporary file. Throws FileError.
//
// `beforeRename`, when given, is called with the temporary file's path once
// it is complete and on the disk, right before the rename: the last moment
// at which a caller whose commit is this rename can record what is coming.
void ReplaceFileAtomically(const std::string& target, const std::string& temporaryStem,
                           const std::function<void(OutputFile&)>& produce,
                           const std::function<void(const std::string& temporary)>& beforeRename = {});

// Removes what ReplaceFileAtomically left of `temporaryStem` in runs that
// died (a kill, a power cut): the files named from the stem and a unique
// ending beside the target that `target` resolves to. Only the caller can
// prove they are abandoned, by holding the lock that every writer of that
// target holds for as long as its temporary file exists. Never throws.
void RemoveAbandonedTemporaries(const std::string& target, const std::string& temporaryStem) noexcept;

// True when both paths name the same existing file.
bool SameExistingFile(const std::string& a, const std::string& b);
// The same text, or the same existing file.
bool SameFile(const std::string& a, const std::string& b);
// Refuses a run that would write to a file it reads: throws AppError naming
// `written` when it is `read`.
void RefuseSameFile(const std::string& read, const std::string& written);

bool FileExists(const std::string& path);

}  // namespace lw
