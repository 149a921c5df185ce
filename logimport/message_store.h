// Where the standard import formats put their messages: one mbox file, or
// one Maildir folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "logimport/mail_date.h"
#include "platform/output_file.h"
#include "run/status_list.h"

namespace lw {

// Where standard messages go, one after another.
class MessageStore {
 public:
  virtual ~MessageStore() = default;
  // Opens a message, writing whatever separates it from the one before;
  // returns the file its header and body go into.
  // `separatorAddress` and `date` name the sender and the date where the
  // store separates messages by a line.
  virtual OutputFile& Open(std::string_view separatorAddress, const MailDateTime& date) = 0;
  // The body line needs quoting so that it cannot pass for a separator.
  virtual bool QuotesFromLines() const = 0;
  // After the message's last line: the message is complete in the store.
  virtual void Finish() = 0;
  // After the last message; throws FileError.
  virtual void Close() = 0;
  // The Message-Id of every message the store held when it was opened; read
  // from the store at each call, before the first message is written.
  virtual std::unordered_set<std::string> MessageIds() const = 0;
};

// One mbox file ("mboxrd"): appended to, each message opened by
// "From <address> <asctime date>" and closed by an empty line; a file that
// did not end with a complete message gets the line ends it lacks first.
// Appended under a journal: a run that does not reach Close leaves the file
// as it found it; what the file's opening finds of an earlier run that did
// not end goes to `status`.
std::unique_ptr<MessageStore> OpenMboxStore(const std::string& path, StatusList& status);
// One Maildir folder, created with cur/, new/ and tmp/ when missing; each
// message is delivered into new/ once complete.
std::unique_ptr<MessageStore> OpenMaildirStore(const std::string& path);

}  // namespace lw
