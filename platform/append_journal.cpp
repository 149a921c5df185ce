/*
 * Keeps a file's appends for one run all-or-nothing by way of a text journal beside it. The
 * constructor takes the file's lock, deals with any journal a dead run left (cut back, keep, or
 * leave alone, per DecideRecovery), then writes and syncs a start part recording the length and
 * last bytes before any append. PrepareCommit may append a commit part with the fingerprints of a
 * file about to be replaced. Commit syncs the file and removes the journal; without Commit, the
 * destructor truncates back to the start length. Each journal part ends in a line holding the hash
 * of its lines, so a part cut short fails to parse.
 */
#include "platform/append_journal.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "encoding/content_hash.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_access.h"
#include "platform/os_files.h"
#include "run/errors.h"

namespace lw {

namespace {

// The first of the start part's three lines; ParseJournal rejects a start part that does not begin
// with it.
constexpr std::string_view kJournalMagic = "logwright-journal 1\n";
constexpr std::size_t kFingerprintChunk = 1 << 20;

// Two lowercase digits per byte, high nibble first: the byte 0x3A gives "3a".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// Both digits of each pair must be consumed: "3g" parses "3" only, so the whole text is rejected,
// as is any text of odd length.
std::optional<std::string> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (error != std::errc() || end != text.data() + i + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

// The whole text must be a number in `base`; empty text, stray characters or a value past 64 bits
// give nothing.
std::optional<std::uint64_t> ParseNumber(std::string_view text, int base = 10) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The hash in hex without leading zeros; a 64-bit value has at most 16 digits, so the buffer
// always holds it.
std::string HashText(std::string_view bytes) {
  char text[17];
  const auto [end, error] = std::to_chars(text, text + 16, ContentHash(bytes), 16);
  (void)error;
  return std::string(text, end);
}

// The words of one line (split at single blanks).
std::vector<std::string_view> Words(std::string_view line) {
  // Consecutive blanks give empty words ("a  b" gives "a", "", "b"), which makes a line with
  // doubled blanks fail the word counts checked by the callers.
  std::vector<std::string_view> words;
  while (true) {
    const std::size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) return words;
    line.remove_prefix(blank + 1);
  }
}

// Takes the next whole line (without its LF) off `text`; nothing when no
// LF is left, which is how a part cut short shows.
std::optional<std::string_view> TakeLine(std::string_view& text) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(0, lf);
  text.remove_prefix(lf + 1);
  return line;
}

// A part of the journal is its lines and a closing line with their hash.
std::string Sealed(std::string body, std::string_view closingWord) {
  // The hash covers the body's bytes with their LFs; the closing line itself is not hashed.
  const std::string hash = HashText(body);
  body.append(closingWord).append(" ").append(hash).append("\n");
  return body;
}

// Takes exactly `lines` LF-ended lines, then requires a closing line of exactly two words: the
// word and the hash of those lines. On success `text` is left just past the closing line, and the
// body returned is a view into the caller's text.
std::optional<std::string_view> OpenSealed(std::string_view& text, std::size_t lines,
                                           std::string_view closingWord) {
  const std::string_view start = text;
  for (std::size_t i = 0; i < lines; ++i)
    if (!TakeLine(text)) return std::nullopt;
  const std::string_view body = start.substr(0, start.size() - text.size());
  const std::optional<std::string_view> closing = TakeLine(text);
  if (!closing) return std::nullopt;
  const auto words = Words(*closing);
  if (words.size() != 2 || words[0] != closingWord || words[1] != HashText(body)) return std::nullopt;
  return body;
}

// The content is synced before the handle closes; the caller syncs the folder so that the name
// lasts too.
void WriteNewFile(const std::string& path, std::string_view text) {
  FileHandle file(os::Open(path, os::OpenFor::Replacing));
  os::WriteAll(file.get(), text.data(), text.size());
  os::Sync(file.get());
  file.Close();
}

// The path is turned into Shift_JIS to fill a Shift_JIS status pattern.
std::string StatusFor(std::string_view pattern, const std::string& path) {
  return FormatMessage(pattern, Utf8ToSjis(path));
}

}  // namespace

// Reads from offset zero in chunks, using the running size as the next offset and chaining the
// hash from the hash of nothing; an empty file gives size 0 and that seed hash.
ContentFingerprint FingerprintOf(const FileHandle& file) {
  ContentFingerprint print;
  print.hash = ContentHash({});
  std::vector<char> buffer(kFingerprintChunk);
  for (;;) {
    const std::size_t got = ReadAt(file, print.size, buffer.data(), buffer.size());
    if (got == 0) break;
    print.hash = ContentHash({buffer.data(), got}, print.hash);
    print.size += got;
  }
  return print;
}

std::optional<ContentFingerprint> FingerprintOfFile(const std::string& path) {
  // A missing path or anything other than a regular file gives nothing, which matches neither
  // fingerprint in DecideRecovery.
  if (os::KindOf(path) != os::EntryKind::RegularFile) return std::nullopt;
  FileHandle file = OpenForReading(path);
  ContentFingerprint print = FingerprintOf(file);
  file.Close();
  return print;
}

std::string JournalPath(const std::string& file) { return file + "-journal"; }

std::string FormatJournalStart(const JournalRecord& record) {
  std::string body(kJournalMagic);
  body.append("length ").append(Number(record.length)).append("\n");
  body.append("tail ").append(Hex(record.tail)).append("\n");
  return Sealed(std::move(body), "end");
}

// One line: "commit", the path in hex (so blanks in it cannot split words), then the before and
// after size and hash in decimal, six words in all.
std::string FormatJournalCommit(const JournalRecord::Commit& commit) {
  std::string body = "commit " + Hex(commit.committingFile);
  for (const ContentFingerprint& print : {commit.before, commit.after})
    body.append(" ").append(Number(print.size)).append(" ").append(Number(print.hash));
  body.append("\n");
  return Sealed(std::move(body), "sealed");
}

std::optional<JournalRecord> ParseJournal(std::string_view text) {
  // Three lines: the magic, "length" and "tail". Once the magic is checked, the next two TakeLine
  // calls cannot come back empty.
  const std::optional<std::string_view> start = OpenSealed(text, 3, "end");
  if (!start || !start->starts_with(kJournalMagic)) return std::nullopt;
  std::string_view lines = start->substr(kJournalMagic.size());
  const auto length = Words(*TakeLine(lines));
  const auto tail = Words(*TakeLine(lines));
  if (length.size() != 2 || length[0] != "length" || tail.size() != 2 || tail[0] != "tail") return std::nullopt;
  JournalRecord record;
  const std::optional<std::uint64_t> size = ParseNumber(length[1]);
  std::optional<std::string> tailBytes = Unhex(tail[1]);
  // A tail longer than the recorded length is refused, so Recover's offset length minus tail size
  // cannot go below zero.
  if (!size || !tailBytes || tailBytes->size() > kJournalTail || tailBytes->size() > *size) return std::nullopt;
  record.length = *size;
  record.tail = std::move(*tailBytes);

  // The commit part counts only when it reached the disk whole.
  if (const std::optional<std::string_view> commit = OpenSealed(text, 1, "sealed")) {
    // Drops the part's one trailing LF before splitting.
    const auto words = Words(commit->substr(0, commit->size() - 1));
    std::optional<std::string> file = words.size() == 6 && words[0] == "commit" ? Unhex(words[1]) : std::nullopt;
    std::optional<std::uint64_t> numbers[4];
    for (int i = 0; file && i < 4; ++i) numbers[i] = ParseNumber(words[2 + i]);
    if (file && numbers[0] && numbers[1] && numbers[2] && numbers[3]) {
      record.commit = JournalRecord::Commit{std::move(*file), {*numbers[0], *numbers[1]}, {*numbers[2], *numbers[3]}};
    }
  }
  return record;
}

RecoveryAction DecideRecovery(const std::optional<JournalRecord>& journal, std::uint64_t fileSize,
                              std::string_view tailNow, const std::optional<ContentFingerprint>& committingNow) {
  if (!journal) return RecoveryAction::Unreadable;
  if (journal->commit) {
    // The after fingerprint is tested first. A committing file matching neither side stops here;
    // matching `before` falls through to the tail check, like a journal without a commit part.
    if (committingNow == journal->commit->after) return RecoveryAction::KeepCommitted;
    if (committingNow != journal->commit->before) return RecoveryAction::IndexChanged;
  }
  // The size test comes first, so the empty tailNow Recover passes for a short file always gives
  // TailChanged.
  if (fileSize < journal->length || tailNow != journal->tail) return RecoveryAction::TailChanged;
  return RecoveryAction::CutBack;
}

// ---------------------------------------------------------------- JournaledAppend

JournaledAppend::JournaledAppend(const std::string& path, StatusList& status)
    : path_(path), journal_(JournalPath(path)) {
  // Only a file can be cut back: a device or a pipe is written as it is.
  if (os::KindOf(path) == os::EntryKind::Other) {
    // No lock and no journal: done_ keeps the destructor from truncating, and Commit only syncs
    // and closes.
    out_ = std::make_unique<OutputFile>(path, OpenMode::Append);
    done_ = true;
    return;
  }
  // Recovery runs under this lock, so the journal it finds is one no running run still owns.
  lock_ = FileHandle(os::OpenForUpdateLocked(path));
  Recover(status);
  FileHandle file(os::Open(path, os::OpenFor::Appending));

  JournalRecord record;
  // Read after Recover, so a cut back is already counted. With length 1000 the tail is bytes 936
  // to 999; with length 10 it is all ten bytes.
  record.length = startLength_ = FileSize(lock_);
  const std::uint64_t tail = std::min<std::uint64_t>(record.length, kJournalTail);
  record.tail = ReadAt(lock_, record.length - tail, static_cast<std::size_t>(tail));
  // On the disk, name and content, before any byte is appended.
  WriteNewFile(journal_, FormatJournalStart(record));
  os::SyncFolderOf(journal_);
  out_ = std::make_unique<OutputFile>(std::move(file));
  out_->WriteBehind();
}

JournaledAppend::~JournaledAppend() {
  if (!done_) RollBack();
}

void JournaledAppend::Recover(StatusList& status) {
  if (!FileExists(journal_)) return;
  const std::optional<JournalRecord> journal = ParseJournal(ReadWholeFile(journal_));
  const std::uint64_t size = FileSize(lock_);
  std::string tailNow;
  std::optional<ContentFingerprint> committingNow;
  if (journal) {
    // When the file is shorter than recorded, no tail is read and tailNow stays empty.
    if (size >= journal->length) {
      tailNow = ReadAt(lock_, journal->length - journal->tail.size(), journal->tail.size());
    }
    if (journal->commit) committingNow = FingerprintOfFile(journal->commit->committingFile);
  }
  switch (DecideRecovery(journal, size, tailNow, committingNow)) {
    case RecoveryAction::CutBack:
      os::Truncate(lock_.get(), journal->length);
      os::Sync(lock_.get());
      status.AddStatusLine(StatusFor(sjis::kStatusRecoveredCutBack, path_));
      break;
    case RecoveryAction::KeepCommitted:
      status.AddStatusLine(StatusFor(sjis::kStatusRecoveredKept, path_));
      break;
    case RecoveryAction::TailChanged:
      status.AddStatusLine(StatusFor(sjis::kStatusRecoveredTailChanged, path_));
      break;
    case RecoveryAction::IndexChanged:
      status.AddStatusLine(StatusFor(sjis::kStatusRecoveredIndexChanged, path_));
      break;
    case RecoveryAction::Unreadable:
      status.AddStatusLine(StatusFor(sjis::kStatusRecoveredUnreadable, path_));
      break;
  }
  // The journal is removed after any of the five outcomes, so it is acted on only once; the files
  // left alone stay as they were found.
  os::Remove(journal_);
  os::SyncFolderOf(journal_);
}

void JournaledAppend::PrepareCommit(const std::string& committingFile, const ContentFingerprint& after) {
  // Runs even for a device, so its bytes are flushed before Commit.
  out_->Sync();
  if (done_) return;
  FileHandle committing = OpenForReading(committingFile);
  const ContentFingerprint before = FingerprintOf(committing);
  committing.Close();
  const std::string part = FormatJournalCommit({committingFile, before, after});
  FileHandle journal(os::Open(journal_, os::OpenFor::Appending));
  os::WriteAll(journal.get(), part.data(), part.size());
  os::Sync(journal.get());
  journal.Close();
  // Set only once the commit part is synced; Commit relies on it to stop rolling back.
  prepared_ = true;
}

// A failure before PrepareCommit leaves done_ false, and the destructor cuts the file back. After
// it, the committing file may already be replaced, so nothing is undone and any journal left
// behind is resolved by the next run's recovery.
void JournaledAppend::Commit() {
  try {
    out_->Sync();
    out_->Close();
    if (!done_) {
      os::Remove(journal_);
      os::SyncFolderOf(journal_);
    }
  } catch (...) {
    // Past the committing file's replacement there is nothing to undo: the
    // journal, if it is still there, tells the next run the same.
    if (prepared_) done_ = true;
    throw;
  }
  done_ = true;
  // The lock is given up only after the journal is gone.
  lock_.Close();
}

void JournaledAppend::RollBack() noexcept {
  try {
    // Resetting first makes any flush happen before the truncate, which then removes it.
    out_.reset();  // whatever it still flushes is cut off below
    os::Truncate(lock_.get(), startLength_);
    os::Sync(lock_.get());
    os::Remove(journal_);
    os::SyncFolderOf(journal_);
  } catch (...) {
    // The journal stays, and the next run cuts the file back.
  }
}

}  // namespace lw
