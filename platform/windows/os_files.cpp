#include "platform/os_files.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_error.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

// shellapi.h and shlobj.h are left out by the lean windows.h.
#include <shlobj.h>

namespace lw::os {

namespace {

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

// One call of ReadFile or WriteFile moves at most this much.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Other programs may read, write or rename a file while it is open here, as
// they may on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes a search handle on every path.
class Search {
 public:
  explicit Search(HANDLE handle) : handle_(handle) {}
  ~Search() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

NativeFile Open(const std::string& path, OpenFor purpose) {
  if (path.empty()) ThrowFileError(ERROR_FILE_NOT_FOUND);
  const std::wstring wide = win::WidePath(path);
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (purpose) {
    case OpenFor::Reading:
      break;
    case OpenFor::Appending:
      // Append-only access makes every write land at the end of the file.
      access = FILE_APPEND_DATA | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case OpenFor::Replacing:
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
  }
  // A folder opened without backup semantics fails with access denied.
  HANDLE handle = ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastFileError();
  return reinterpret_cast<NativeFile>(handle);
}

void Close(NativeFile file) {
  if (!::CloseHandle(Handle(file))) ThrowLastFileError();
}

void CloseQuietly(NativeFile file) noexcept { ::CloseHandle(Handle(file)); }

std::uint64_t Size(NativeFile file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(file), &size)) ThrowLastFileError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t Read(NativeFile file, char* buffer, std::size_t count) {
  DWORD got = 0;
  if (!::ReadFile(Handle(file), buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, nullptr))
    ThrowLastFileError();
  return got;
}

std::size_t ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t count) {
  // A positioned read moves the file pointer of a synchronous handle; put
  // it back, so that positioned and sequential reads may share one file.
  LARGE_INTEGER zero{}, position{};
  if (!::SetFilePointerEx(Handle(file), zero, &position, FILE_CURRENT)) ThrowLastFileError();
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED at{};
    const std::uint64_t where = offset + got;
    at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD n = 0;
    if (!::ReadFile(Handle(file), buffer + got, static_cast<DWORD>(std::min(count - got, kMaxTransfer)), &n, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      ThrowLastFileError();
    }
    if (n == 0) break;
    got += n;
  }
  if (!::SetFilePointerEx(Handle(file), position, nullptr, FILE_BEGIN)) ThrowLastFileError();
  return got;
}

void WriteAll(NativeFile file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    if (!::WriteFile(Handle(file), data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &n, nullptr))
      ThrowLastFileError();
    data += n;
    size -= n;
  }
}

void Sync(NativeFile file) {
  if (!::FlushFileBuffers(Handle(file))) ThrowLastFileError();
}

void AdviseSequential(NativeFile) noexcept {}

// The system's lazy writer is left to its pace; the final FlushFileBuffers
// waits for what it has not written yet.
void StartWriteback(NativeFile, std::uint64_t, std::uint64_t) noexcept {}

void ReplaceWith(const std::string& temporary, const std::string& target) {
  const std::wstring from = win::WidePath(temporary);
  const std::wstring to = win::WidePath(target);
  // Write-through: the call returns only once the rename is on the disk.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowLastFileError();
}

// A write-through rename is durable on its own.
void MoveWithoutFolderSync(const std::string& from, const std::string& to) { ReplaceWith(from, to); }

void RemoveQuietly(const std::string& path) noexcept {
  try {
    ::DeleteFileW(win::WidePath(path).c_str());
  } catch (...) {
    // A name that can't be converted names no file that could be removed.
  }
}

void CreateFolders(const std::string& path) {
  const std::wstring wide = win::WidePath(path);
  // The shell's call makes every missing parent; it wants a full path.
  DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) ThrowLastFileError();
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0) ThrowLastFileError();
  full.resize(length);
  int status = ::SHCreateDirectoryExW(nullptr, full.c_str(), nullptr);
  if (status != ERROR_SUCCESS && status != ERROR_ALREADY_EXISTS && status != ERROR_FILE_EXISTS)
    ThrowFileError(status);
  DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastFileError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ThrowFileError(ERROR_DIRECTORY);
}

NativeFile CreateUniqueFile(const std::string& folder, std::string_view stem, const std::string&,
                            std::string& created) {
  // A new name each time, made unique by CREATE_NEW: a name another writer
  // took first is simply passed over. The file's access rights come from
  // its folder, as they would for the file it replaces.
  static LONG counter = 0;
  const unsigned long long seed = ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char ending[24];
    std::snprintf(ending, sizeof ending, ".%08llx", (seed + static_cast<unsigned long long>(::InterlockedIncrement(&counter))) & 0xFFFFFFFFull);
    const std::string name = folder + std::string(stem) + ending;
    HANDLE handle = ::CreateFileW(win::WidePath(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      created = name;
      return reinterpret_cast<NativeFile>(handle);
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) ThrowLastFileError();
  }
  ThrowFileError(ERROR_FILE_EXISTS);
}

void Truncate(NativeFile file, std::uint64_t size) {
  // An appending handle may not move the file's end; a second handle on the
  // same file, opened for writing, may.
  HANDLE writer = ::ReOpenFile(Handle(file), GENERIC_WRITE, kShareAll, 0);
  if (writer == INVALID_HANDLE_VALUE) ThrowLastFileError();
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  const bool ok = ::SetFilePointerEx(writer, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(writer);
  const DWORD error = ::GetLastError();
  ::CloseHandle(writer);
  if (!ok) ThrowFileError(error);
}

NativeFile OpenLocked(const std::string& path) {
  HANDLE handle = ::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastFileError();
  OVERLAPPED whole{};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ThrowFileError(error);
  }
  return reinterpret_cast<NativeFile>(handle);
}

NativeFile OpenForUpdateLocked(const std::string& path) {
  if (path.empty()) ThrowFileError(ERROR_FILE_NOT_FOUND);
  HANDLE handle = ::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastFileError();
  try {
    LockExclusive(reinterpret_cast<NativeFile>(handle));
  } catch (...) {
    ::CloseHandle(handle);
    throw;
  }
  return reinterpret_cast<NativeFile>(handle);
}

void LockExclusive(NativeFile file) {
  // The lock covers one byte far past any data, so other programs (Datula)
  // still read and write the file's bytes freely; only another locker waits.
  OVERLAPPED farByte{};
  farByte.Offset = 0;
  farByte.OffsetHigh = 0x7FFFFFFF;
  if (!::LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &farByte)) ThrowLastFileError();
}

void Remove(const std::string& path) {
  if (!::DeleteFileW(win::WidePath(path).c_str())) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ThrowFileError(error);
  }
}

// Renames are made durable by MOVEFILE_WRITE_THROUGH, file data by
// FlushFileBuffers; a folder has nothing further to sync here.
void SyncFolderOf(const std::string&) {}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::wstring wide;
  try {
    wide = win::WidePath((folder.empty() ? std::string(".\\") : folder + "\\") + "*");
  } catch (const FileError&) {
    return names;
  }
  WIN32_FIND_DATAW entry{};
  Search search(::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
  if (search.get() == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") names.push_back(win::ToUtf8(name));
  } while (::FindNextFileW(search.get(), &entry));
  return names;
}

EntryKind KindOf(const std::string& path) {
  if (path.empty()) return EntryKind::Missing;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  try {
    attributes = ::GetFileAttributesW(win::WidePath(path).c_str());
  } catch (const FileError&) {
    return EntryKind::Missing;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return EntryKind::Other;
  return EntryKind::RegularFile;
}

EntryKind KindOf(NativeFile file) {
  // NUL, CON and pipes are no disk files.
  if (::GetFileType(Handle(file)) != FILE_TYPE_DISK) return EntryKind::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(Handle(file), &info)) ThrowLastFileError();
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Other : EntryKind::RegularFile;
}

// Opening never waits here: a pipe or device opens at once or fails.
NativeFile OpenWithoutWaiting(const std::string& path) { return Open(path, OpenFor::Reading); }

bool MayWrite(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win::WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool Exists(const std::string& path) {
  if (path.empty()) return false;
  try {
    return ::GetFileAttributesW(win::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  } catch (const FileError&) {
    return false;
  }
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    std::wstring wide;
    try {
      wide = win::WidePath(path);
    } catch (const FileError&) {
      return false;
    }
    // No access asked: only the file's identity is read.
    HANDLE handle = ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

std::optional<std::string> FirstMatchingName(std::string_view folder, std::string_view pattern) {
  std::wstring wide;
  try {
    wide = win::WidePath(std::string(folder) + std::string(pattern));
  } catch (const FileError&) {
    return std::nullopt;
  }
  WIN32_FIND_DATAW entry{};
  Search search(::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
  if (search.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  do {
    std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") return win::ToUtf8(name);
  } while (::FindNextFileW(search.get(), &entry));
  return std::nullopt;
}

}  // namespace lw::os
