/*
 * Implements the file helpers declared in file_access.h as thin layers over the os:: calls.
 * FileHandle owns one native file and closes it quietly when replaced or destroyed; only Close
 * reports a failure. The whole-file readers open a handle, read its size from offset 0 and close
 * it explicitly, so a close failure is thrown. The path questions go either to os:: or to
 * std::filesystem.
 */
#include "platform/file_access.h"

#include <filesystem>
#include <system_error>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_error.h"

namespace lw {

void ThrowNotRegularFile(const std::string& path) {
  // The message is Shift_JIS, so the UTF-8 path is converted; 0 is passed as the error number
  // because no system call failed here.
  throw FileError(FormatMessage(sjis::kErrNotRegularFile, Utf8ToSjis(path)), 0);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this check a self-move would close the file it is about to keep.
  if (this != &other) {
    if (valid()) os::CloseQuietly(file_);
    file_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (valid()) os::CloseQuietly(file_);
}

os::NativeFile FileHandle::release() {
  os::NativeFile file = file_;
  file_ = os::kNoFile;
  return file;
}

void FileHandle::Close() {
  // Releasing first leaves the handle empty even when os::Close throws, so the destructor never
  // closes the file a second time.
  if (!valid()) return;
  os::Close(release());
}

FileHandle OpenForReading(const std::string& path) { return FileHandle(os::Open(path, os::OpenFor::Reading)); }

std::uint64_t FileSize(const FileHandle& file) { return os::Size(file.get()); }

std::string ReadAt(const FileHandle& file, std::uint64_t offset, std::size_t count) {
  std::string out;
  if (count == 0) return out;
  out.resize(count);
  // The string shrinks to the bytes actually read, so a file that ends early gives a shorter text.
  out.resize(ReadAt(file, offset, out.data(), count));
  return out;
}

std::size_t ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t count) {
  return os::ReadAt(file.get(), offset, buffer, count);
}

std::string ReadWholeFile(const std::string& path) {
  FileHandle file = OpenForReading(path);
  std::string text = ReadAt(file, 0, static_cast<std::size_t>(FileSize(file)));
  file.Close();
  return text;
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
  switch (os::KindOf(path)) {
    case os::EntryKind::Missing: return std::nullopt;
    // ThrowNotRegularFile never returns, so this case cannot fall through.
    case os::EntryKind::Other: ThrowNotRegularFile(path);
    case os::EntryKind::RegularFile: break;
  }
  // Checked again on the open file: the path may have changed in between.
  FileHandle file(os::OpenWithoutWaiting(path));
  if (os::KindOf(file.get()) != os::EntryKind::RegularFile) ThrowNotRegularFile(path);
  std::string text = ReadAt(file, 0, static_cast<std::size_t>(FileSize(file)));
  file.Close();
  return text;
}

void RequireRegularFileOrNothing(const std::string& path) {
  if (os::KindOf(path) == os::EntryKind::Other) ThrowNotRegularFile(path);
}

std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The bytes are taken as UTF-8 through u8string rather than in the narrow system encoding.
  const fs::path link(std::u8string(path.begin(), path.end()));
  // On an error is_symlink gives false, so the path comes back unchanged.
  if (!fs::is_symlink(link, ec)) return path;
  const fs::path resolved = fs::weakly_canonical(link, ec);
  if (ec) ThrowFileError(ec.value());
  const std::u8string name = resolved.u8string();
  return std::string(name.begin(), name.end());
}

FileLock::FileLock(const std::string& lockPath) : file_(os::OpenLocked(lockPath)) {}

// Closing the file releases the lock.
FileLock::~FileLock() = default;

void LockExclusive(const FileHandle& file) { os::LockExclusive(file.get()); }

bool SameExistingFile(const std::string& a, const std::string& b) { return os::SameExistingFile(a, b); }

// Equal text short-circuits, so two equal paths count as the same file even when it does not
// exist.
bool SameFile(const std::string& a, const std::string& b) { return a == b || SameExistingFile(a, b); }

bool FileExists(const std::string& path) { return os::Exists(path); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // The error_code form gives false on a failure instead of throwing.
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

}  // namespace lw
