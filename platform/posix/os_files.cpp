#include "platform/os_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_error.h"

namespace lw::os {

namespace {

int Fd(NativeFile file) { return static_cast<int>(file); }

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The length of the UTF-8 character that starts at `pos` (1 for a stray byte).
std::size_t CharLength(std::string_view s, std::size_t pos) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  std::size_t len = 1;
  while (len < n && pos + len < s.size() && (static_cast<unsigned char>(s[pos + len]) & 0xC0) == 0x80) ++len;
  return len;
}

// "*" stands for any run of bytes, "?" for one character; nothing else is
// special, so "[" in a name is only itself.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Closes the folder on every path.
class FolderReader {
 public:
  explicit FolderReader(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~FolderReader() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  const char* Next() {
    if (dir_ == nullptr) return nullptr;
    const dirent* entry = ::readdir(dir_);
    return entry == nullptr ? nullptr : entry->d_name;
  }

 private:
  DIR* dir_;
};

void RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowLastFileError();
}

void SyncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) ThrowLastFileError();
  const int synced = ::fsync(dir);
  const int error = errno;
  ::close(dir);
  // A file system that cannot sync a folder (EINVAL) keeps its names anyway.
  if (synced != 0 && error != EINVAL) ThrowFileError(error);
}

}  // namespace

NativeFile Open(const std::string& path, OpenFor purpose) {
  if (path.empty()) ThrowFileError(ENOENT);
  int flags = O_CLOEXEC;
  switch (purpose) {
    case OpenFor::Reading:
      flags |= O_RDONLY;
      break;
    case OpenFor::Appending:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenFor::Replacing:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) ThrowLastFileError();
  if (purpose == OpenFor::Reading) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int error = errno;
      ::close(fd);
      ThrowFileError(error);
    }
    // A folder opens on this platform but is no file to read.
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      ThrowFileError(EISDIR);
    }
  }
  return fd;
}

void Close(NativeFile file) {
  if (::close(Fd(file)) != 0 && errno != EINTR) ThrowLastFileError();
}

void CloseQuietly(NativeFile file) noexcept { ::close(Fd(file)); }

std::uint64_t Size(NativeFile file) {
  struct stat st {};
  if (::fstat(Fd(file), &st) != 0) ThrowLastFileError();
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t Read(NativeFile file, char* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(Fd(file), buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) ThrowLastFileError();
  }
}

std::size_t ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(Fd(file), buffer + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastFileError();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void WriteAll(NativeFile file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(Fd(file), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastFileError();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Sync(NativeFile file) {
  if (::fsync(Fd(file)) != 0) ThrowLastFileError();
}

void StartWriteback([[maybe_unused]] NativeFile file, [[maybe_unused]] std::uint64_t offset,
                    [[maybe_unused]] std::uint64_t size) noexcept {
#if defined(__linux__)
  ::sync_file_range(Fd(file), static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#endif
}

void AdviseSequential(NativeFile file) noexcept { ::posix_fadvise(Fd(file), 0, 0, POSIX_FADV_SEQUENTIAL); }

void ReplaceWith(const std::string& temporary, const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) ::chmod(temporary.c_str(), st.st_mode & 07777);
  RenameFile(temporary, target);
  // The rename itself made durable: until then a power cut may bring the
  // old file back, and what the caller does next may rely on the new one.
  // The rename has happened: a failure to sync is no failure to replace,
  // which the caller would undo.
  try {
    SyncFolder(FolderOf(target));
  } catch (const FileError&) {
  }
}

void SyncFolderOf(const std::string& path) { SyncFolder(FolderOf(path)); }

void MoveWithoutFolderSync(const std::string& from, const std::string& to) { RenameFile(from, to); }

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowLastFileError();
}

NativeFile OpenForUpdateLocked(const std::string& path) {
  if (path.empty()) ThrowFileError(ENOENT);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) ThrowLastFileError();
  try {
    LockExclusive(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  return fd;
}

void LockExclusive(NativeFile file) {
  while (::flock(Fd(file), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowLastFileError();
  }
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  FolderReader reader(folder.empty() ? std::string(".") : folder);
  while (const char* name = reader.Next()) {
    const std::string_view entry(name);
    if (entry != "." && entry != "..") names.emplace_back(entry);
  }
  return names;
}

void RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

void CreateFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path), error);
  if (error) ThrowFileError(error.value());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowLastFileError();
  if (!S_ISDIR(st.st_mode)) ThrowFileError(ENOTDIR);
}

NativeFile CreateUniqueFile(const std::string& folder, std::string_view stem, const std::string& model,
                            std::string& created) {
  std::string name = folder + std::string(stem) + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) ThrowLastFileError();
  // mkstemp makes the file private; it gets the model's bits, or those of
  // any new file (0666 less the umask).
  struct stat st {};
  mode_t mode;
  if (::stat(model.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // Read once (and so never by two threads at once): reading the umask
    // means setting it for a moment.
    static const mode_t mask = [] {
      const mode_t current = ::umask(0);
      ::umask(current);
      return current;
    }();
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    ThrowFileError(error);
  }
  created = std::move(name);
  return fd;
}

void Truncate(NativeFile file, std::uint64_t size) {
  while (::ftruncate(Fd(file), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) ThrowLastFileError();
  }
}

NativeFile OpenLocked(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) ThrowLastFileError();
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    ThrowFileError(error);
  }
  return fd;
}

EntryKind KindOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return EntryKind::Missing;
  return S_ISREG(st.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

EntryKind KindOf(NativeFile file) {
  struct stat st {};
  if (::fstat(Fd(file), &st) != 0) ThrowLastFileError();
  return S_ISREG(st.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

NativeFile OpenWithoutWaiting(const std::string& path) {
  if (path.empty()) ThrowFileError(ENOENT);
  // O_NONBLOCK: a FIFO without a writer opens at once; O_NOCTTY: a terminal
  // does not become ours. A regular file reads the same either way.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowLastFileError();
  return fd;
}

bool MayWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::string> FirstMatchingName(std::string_view folder, std::string_view pattern) {
  // A name that exists is itself, even when it holds "*" or "?", which
  // names here may: the search would take it for a pattern.
  if (Exists(std::string(folder) + std::string(pattern))) return std::string(pattern);
  FolderReader reader(folder.empty() ? std::string(".") : std::string(folder));
  // The folder's own order is arbitrary; the smallest name keeps the choice
  // the same from run to run.
  std::optional<std::string> first;
  while (const char* name = reader.Next()) {
    std::string_view entry(name);
    if (entry == "." || entry == "..") continue;
    if (MatchesPattern(pattern, entry) && (!first || entry < *first)) first = std::string(entry);
  }
  return first;
}

}  // namespace lw::os
