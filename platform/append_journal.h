// A run's appends to a file the user owns (the import file, an mbox file,
// the upload file) as one transaction: either every byte of the run stays,
// or the file is as it was before the run, whatever instant the run ends
// at (a kill, a power cut, a full disk).
//
// Before the first byte is appended, a journal beside the file
// ("<file>-journal") records the file's length and its last bytes, and is
// forced to the disk. The run's end forces the file to the disk and then
// removes the journal: that removal is the run's commit. A run that ends
// with an error cuts the file back to the recorded length first. The next
// run that appends to the file finds a journal left by a run that died,
// and cuts the file back to the recorded length, but only while the bytes
// there are still the ones recorded: a file that someone else changed in
// between is left alone, and the status line says why.
//
// A run whose commit is another file's replacement (mailbox posting, where
// the index that marks the posted entries is renamed into place) records
// the old and the new index in the journal before the rename; recovery then
// reads the index to learn which side of the rename the run died on.
//
// A run holds an exclusive lock on the file for its whole life, so the
// journal of a run still going on (another window, another call) is never
// taken for an abandoned one: the next run waits for the lock, and a
// journal found under the lock belongs to a run that is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "run/status_list.h"

namespace lw {

// What a file's content was: its length and a hash of its bytes.
struct ContentFingerprint {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const ContentFingerprint&) const = default;
};
ContentFingerprint FingerprintOf(const FileHandle& file);
// The fingerprint of the file at `path`; nothing when no such file exists.
std::optional<ContentFingerprint> FingerprintOfFile(const std::string& path);

// What a journal records.
struct JournalRecord {
  std::uint64_t length = 0;  // the file's length before the run
  std::string tail;          // the bytes just before `length` (at most kJournalTail)
  // Set once the run is about to replace `committingFile`: its content
  // before and after the replacement.
  struct Commit {
    std::string committingFile;
    ContentFingerprint before;
    ContentFingerprint after;
  };
  std::optional<Commit> commit;
};
inline constexpr std::size_t kJournalTail = 64;

std::string JournalPath(const std::string& file);

// The journal's text: the record's first part, and the commit part that is
// appended to it later. A part cut short (a kill or a power cut while it was
// written) does not parse.
std::string FormatJournalStart(const JournalRecord& record);
std::string FormatJournalCommit(const JournalRecord::Commit& commit);
// Nothing when the first part is not whole; a commit part that is not whole
// is left out.
std::optional<JournalRecord> ParseJournal(std::string_view text);

// What the next run does with a journal it finds.
enum class RecoveryAction {
  CutBack,        // the run did not commit: cut the file back to the recorded length
  KeepCommitted,  // the run committed (the index is the new one): keep its bytes
  TailChanged,    // the file no longer holds the recorded bytes: leave it alone
  IndexChanged,   // the index is neither the old nor the new one: leave the file alone
  Unreadable,     // the journal is not whole: no byte was appended after it, leave the file alone
};

// The decision from the files alone: the journal (nothing when unreadable),
// the file's present size and its bytes just before the recorded length,
// and the committing file's present fingerprint (when the journal names one).
RecoveryAction DecideRecovery(const std::optional<JournalRecord>& journal, std::uint64_t fileSize,
                              std::string_view tailNow, const std::optional<ContentFingerprint>& committingNow);

// An appended file under a journal, open from construction to Commit or
// destruction (which, without Commit, cuts the file back to where the run
// found it).
class JournaledAppend {
 public:
  // Opens (creates when missing) `path` for appending, waits for its lock,
  // recovers a journal left by a dead run (one status line in `status`) and
  // writes this run's journal. Throws FileError.
  JournaledAppend(const std::string& path, StatusList& status);
  JournaledAppend(const JournaledAppend&) = delete;
  JournaledAppend& operator=(const JournaledAppend&) = delete;
  ~JournaledAppend();

  OutputFile& out() { return *out_; }

  // Forces the appended bytes to the disk, then records in the journal the
  // replacement of `committingFile` that is to commit the run: its content
  // now and `after`, the content the replacement will give it. Throws
  // FileError.
  void PrepareCommit(const std::string& committingFile, const ContentFingerprint& after);
  // The run is complete: the file is forced to the disk and the journal
  // removed. Throws FileError (the run is then undone, as without Commit,
  // unless the journal is already gone).
  void Commit();

 private:
  void Recover(StatusList& status);
  void RollBack() noexcept;

  std::string path_;
  std::string journal_;
  FileHandle lock_;  // holds the file's lock, and cuts it back
  std::unique_ptr<OutputFile> out_;
  std::uint64_t startLength_ = 0;
  bool prepared_ = false;  // the commit part is in the journal
  bool done_ = false;      // nothing left to undo
};

}  // namespace lw
