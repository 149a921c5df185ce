// The operating system's file calls, and nothing more: everything above this
// header (line reading, buffered writing, the atomic replacement's cleanup,
// the registry file) is written once on top of it. The build picks one
// implementation: platform/posix/ or platform/windows/.
//
// Paths are UTF-8 on every platform (on Windows they are opened through the
// wide API, so a name in any script works). Every failure is thrown as
// FileError carrying the system's own error number (errno, or the Win32
// error code), mapped to the user's text by FileErrorMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::os {

// An open file: a descriptor, or a Windows HANDLE held as an integer.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

enum class OpenFor {
  Reading,   // an existing file; a folder is refused as access denied
  Appending,  // created when missing; every write goes to the end
  Replacing,  // created when missing, emptied when present
};

// Opens `path`; throws FileError (an empty path is a missing file).
NativeFile Open(const std::string& path, OpenFor purpose);
// Closes; throws FileError when the system reports a failure (the file is
// closed all the same).
void Close(NativeFile file);
// Closes and ignores any failure (for cleanup on a path already failing).
void CloseQuietly(NativeFile file) noexcept;

// The file's size in bytes; throws FileError.
std::uint64_t Size(NativeFile file);
// Reads up to `count` bytes from the current position; 0 at the end.
std::size_t Read(NativeFile file, char* buffer, std::size_t count);
// Reads up to `count` bytes at `offset`, leaving the current position
// alone; fewer only when the file ends first.
std::size_t ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t count);
// Writes every byte or throws FileError.
void WriteAll(NativeFile file, const char* data, std::size_t size);
// Forces what was written to the disk; throws FileError.
void Sync(NativeFile file);
// Asks the system to start writing the given bytes of the file to the disk
// without waiting for them; may do nothing.
void StartWriteback(NativeFile file, std::uint64_t offset, std::uint64_t size) noexcept;
// A hint that the file will be read from start to end; may do nothing.
void AdviseSequential(NativeFile file) noexcept;

// Puts the complete, synced and closed `temporary` in the place of
// `target` in one step, so that a reader sees the old file or the new one
// and never a mix; the new file keeps the old one's permissions where the
// platform has them. Throws FileError; the caller removes `temporary`.
void ReplaceWith(const std::string& temporary, const std::string& target);
// Renames the complete, synced and closed `from` to the new name `to` in one
// step, leaving the folder's sync to the caller, who makes many such names
// durable at once with SyncFolderOf. Throws FileError.
void MoveWithoutFolderSync(const std::string& from, const std::string& to);
// Deletes a file; a failure is ignored (cleanup only).
void RemoveQuietly(const std::string& path) noexcept;

// Creates a new file, open for writing and empty, named `stem` and a unique
// ending in `folder` (which ends in a separator, or is empty for the current
// folder), so that writers at once never share one; `created` receives its
// path. It gets the permission bits of `model` where that file exists and
// the platform has them, else those any new file gets. Throws FileError.
NativeFile CreateUniqueFile(const std::string& folder, std::string_view stem, const std::string& model,
                            std::string& created);

// Cuts the open file to `size` bytes (an appending one too); throws FileError.
void Truncate(NativeFile file, std::uint64_t size);

// Opens `path` (created when missing) and waits for an exclusive advisory
// lock on it, which lasts until the file is closed. Throws FileError.
NativeFile OpenLocked(const std::string& path);

// Opens `path` (created when missing) for reading and writing and waits for
// an exclusive advisory lock that lasts until this handle is closed, also
// when the process dies, so a lock found free proves that no holder is
// alive. Unlike OpenLocked's, the lock leaves the file's bytes free to every
// other handle, this program's writer and other programs alike. Throws
// FileError.
NativeFile OpenForUpdateLocked(const std::string& path);
// The same lock on a file already open (for reading will do).
void LockExclusive(NativeFile file);

// Deletes a file; a file already gone is fine. Throws FileError.
void Remove(const std::string& path);

// Makes the names in the folder that holds `path` durable (a rename, a new
// or a removed file there), where the platform needs that asked for; a
// failure is thrown as FileError.
void SyncFolderOf(const std::string& path);

// The names of the entries of `folder` (no "." or ".."); empty when it
// can't be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);

// Creates the folder together with every missing parent; an existing
// folder stays as it is. Throws FileError, also when `path` names a file.
void CreateFolders(const std::string& path);

// True when something exists at `path` (false for the empty path).
bool Exists(const std::string& path);

// What a path names, through links: nothing, a regular file, or something
// else (a folder, a FIFO, a device, a socket).
enum class EntryKind { Missing, RegularFile, Other };
EntryKind KindOf(const std::string& path);
// The same for an open file.
EntryKind KindOf(NativeFile file);
// Opens an existing file for reading in a way that never waits, whatever it
// is (a FIFO without a writer opens at once); for a caller that then
// checks KindOf the open file. Throws FileError.
NativeFile OpenWithoutWaiting(const std::string& path);
// True when this user may write the existing file at `path`.
bool MayWrite(const std::string& path);
// True when both paths name one existing file (the same inode, or on
// Windows the same volume and file index), through whatever links.
bool SameExistingFile(const std::string& a, const std::string& b);

// The name (file-name part only) of the first entry of `folder` that
// `pattern` matches, as the platform's find-first-file search gives it:
// "*" stands for any run of characters, "?" for one. On Windows letter case
// doesn't count and short aliases match; elsewhere the match is exact, a
// name that exists as written is itself (it may hold "*" or "?"), and the
// smallest matching name counts as first, so the choice is stable.
// Nothing when no entry matches or the folder can't be read. An empty
// `folder` is the current folder; otherwise it ends in a separator.
std::optional<std::string> FirstMatchingName(std::string_view folder, std::string_view pattern);

}  // namespace lw::os
