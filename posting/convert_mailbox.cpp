// Posting from Datula's sent or draft mailbox, read through its index.
//
// The conversion pass walks the index and turns every waiting entry into a
// block of the upload file; only when it has completed does the marking pass
// replace the index with a copy in which those entries are marked done. The
// blocks and the marks are one transaction whose commit is the index's
// rename: the upload file is appended under a journal, synced before the
// rename, and a failure or a kill before the rename takes the blocks out
// again (at once, or in the next run), so nothing is marked that was not
// posted and nothing is posted twice.
//
// A waiting entry whose stored text holds no CR LF CR LF (which includes an
// entry of which fewer than three bytes can be read: a size below three, or a
// position at or near the end of the mailbox) is not posted: its header never
// ended, so there is no whole message to send. It is reported with the same
// status lines as a cancelled message but stays waiting, like a new message
// that nobody was there to answer: Datula may still be writing it, and a
// later run takes it up once it is whole. Only the entries this run settled
// are marked, so an entry that became waiting during the run is not lost.

#include "posting/convert_mailbox.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "encoding/sjis_literals.h"
#include "encoding/sjisconv.h"
#include "encoding/untMIME.h"
#include "platform/append_journal.h"
#include "platform/file_access.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/replace_file.h"
#include "platform/path_rules.h"
#include "posting/mailbox_index.h"
#include "posting/stored_body.h"
#include "posting/upload_block.h"
#include "run/errors.h"

namespace lw {

namespace {

// What a mailbox message's body is read and converted through.
constexpr std::size_t kBodyBuffer = 1 << 20;

void ReportNotPosted(StatusList& status, std::string_view subject) {
  status.AddStatusLine(SubjectStatusLine(sjis::kStatusConverting, subject));
  status.AddStatusLine(SubjectStatusLine(sjis::kStatusCancelled, subject));
}

// The subject as the index holds it, its encoded words decoded. A malformed
// "Q" escape ends the run as a number that could not be read.
std::string DecodedSubject(std::string_view indexSubject) {
  try {
    return DecodeMimeHeader(indexSubject);
  } catch (const BadQEscape& bad) {
    ThrowNotNumberOrDate(sjis::kErrNotInteger, bad.asNumber());
  }
}

// True when the entry was settled (posted or cancelled); false when it is to
// stay waiting.
bool ConvertEntry(ConversionContext& context, const UploadSink& upload, const FileHandle& mailbox,
                  std::uint64_t mailboxSize, const WaitingEntry& entry) {
  std::string subject = context.sjisConv.Convert(DecodedSubject(entry.subject));
  std::string_view replyTarget = ReplyTarget(entry.replyField);

  // The body is found and converted a buffer at a time, so that a message of
  // any size costs this buffer and no more.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBodyBuffer);
  const std::span<char> room(buffer.get(), kBodyBuffer);
  const std::optional<StoredRange> body =
      FindStoredBody(mailbox, LocateStoredMessage(entry.block, entry.size, mailboxSize), room);
  if (!body) {
    ReportNotPosted(context.status, subject);
    ++context.undecided.unreadable;
    return false;
  }
  if (!replyTarget.empty()) {
    WriteReplyBlock(upload, subject, replyTarget, [&](OutputFile& file) {
      WriteStoredBody(mailbox, *body, context.sjisConv, room, file);
    });
    return true;
  }
  // A new message is shown to the user, body and all, before anything is
  // written: its body is held, converted where it lies.
  const auto text = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(body->count));
  const std::size_t got = ReadAt(mailbox, body->offset, text.get(), static_cast<std::size_t>(body->count));
  const std::size_t length = context.sjisConv.ConvertInPlace(text.get(), got);
  if (WriteUploadBlock(upload, subject, {text.get(), length}, replyTarget) == BlockOutcome::Unanswered) {
    ++context.undecided.unanswered;
    return false;
  }
  return true;
}

DecidedEntries ConvertWaitingEntries(ConversionContext& context, const std::string& mailboxPath,
                                     const std::string& indexPath, std::optional<JournaledAppend>& upload) {
  FileHandle mailbox = OpenForReading(mailboxPath);
  // Another program's file: every line to the physical end, whatever it holds.
  LineReader index(indexPath, LineRules::Faithful);
  const std::string& uploadPath = context.outputFile;
  const std::uint64_t mailboxSize = FileSize(mailbox);

  upload.emplace(uploadPath, context.status);
  const UploadSink sink{upload->out(), context.postFormat, context.status, context.newMessagePrompt};
  DecidedEntries decided;
  std::string_view line;
  for (std::size_t lineNumber = 0; index.ReadLine(line); ++lineNumber) {
    if (std::optional<WaitingEntry> entry = ReadWaitingEntry(line)) {
      if (ConvertEntry(context, sink, mailbox, mailboxSize, *entry)) decided.Add(lineNumber, line);
    }
    if (context.progress != nullptr) context.progress->Progress(index.BytesConsumed(), index.FileSizeAtOpen());
  }
  // A block that cannot reach the upload file must stop the run before any
  // entry is marked.
  upload->out().Flush();
  index.Close();
  mailbox.Close();
  return decided;
}

}  // namespace

std::array<std::string, 2> MailboxCompanionFiles(const std::string& mailbox) {
  return {ChangeExt(mailbox, ".idx"), ChangeExt(mailbox, ".$$$")};
}

void ConvertMailbox(ConversionContext& context) {
  const std::string& mailboxPath = context.inputFile;
  // Named, not bound: a lambda below takes the index's path, and clang
  // before 16 lets no lambda capture a structured binding.
  const std::array<std::string, 2> companions = MailboxCompanionFiles(mailboxPath);
  const std::string& indexPath = companions[0];
  const std::string& temporaryPath = companions[1];

  // One run of this program on a mailbox at a time, and every run holds
  // the lock for as long as its temporary index exists: a temporary index
  // found under the lock is a dead run's.
  FileHandle runLock = OpenForReading(mailboxPath);
  LockExclusive(runLock);
  RemoveAbandonedTemporaries(indexPath, temporaryPath);

  // The upload file's blocks and the marks of their entries commit together,
  // at the index's rename: before it, a failure or a kill takes the blocks
  // out again; after it, both stay.
  std::optional<JournaledAppend> upload;
  const DecidedEntries decided = ConvertWaitingEntries(context, mailboxPath, indexPath, upload);
  MarkWaitingEntries(indexPath, temporaryPath, decided, [&upload, index = indexPath](const std::string& newIndex) {
    // The blocks reach the disk before the index that says they were posted.
    upload->PrepareCommit(index, *FingerprintOfFile(newIndex));
  });
  upload->Commit();
}

}  // namespace lw
