// Files as the converters and the settings store open and read them: an
// owning handle, positioned reads for byte files, whole small files, and the
// questions asked of a path (does it exist, is it a regular file, which file
// does a link name, is it the same file as another). Every failure is thrown
// as FileError through the one system-error mapping; the system calls
// themselves are platform/os_files.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Waits for an exclusive advisory lock on an open file (one opened for
// reading will do), held until the file is closed, also when the process
// dies; the file's bytes stay free to every other handle. Throws FileError.
void LockExclusive(const FileHandle& file);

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

// Throws FileError naming `path` as something other than a regular file.
[[noreturn]] void ThrowNotRegularFile(const std::string& path);

// True when both paths name the same existing file.
bool SameExistingFile(const std::string& a, const std::string& b);
// The same text, or the same existing file.
bool SameFile(const std::string& a, const std::string& b);

bool FileExists(const std::string& path);
// True when `path` names an existing folder (following links).
bool IsFolder(const std::string& path);

}  // namespace lw
