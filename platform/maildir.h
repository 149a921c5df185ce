// Delivery into a Maildir: a folder with cur/, new/ and tmp/, where each
// message is one file that is written whole in tmp/, forced to the disk and
// only then renamed into new/, so a reader never sees half a message.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>
#include <string>

#include "platform/output_file.h"

namespace lw {

// A name that no other delivery on this machine gives: the time in seconds
// and microseconds, the process id and a counter of this process, as
// "1718000000.M123456P4242Q7". Used for Maildir file names and for message
// identifiers that must be unique.
std::string UniqueDeliveryTag();

// This machine's name as it may stand in a file name on any platform: every
// byte but letters, digits, "-" and "." as "_"; "localhost" when the system
// does not say.
std::string MaildirHostName();

// The process id in a name that UniqueDeliveryTag began and that ends in
// "." and `host`; nothing for any other name.
std::optional<long> DeliveringProcess(std::string_view name, std::string_view host);

class MaildirFolder {
 public:
  // Creates the folder and its cur/, new/ and tmp/ when missing; throws
  // FileError (a file in the folder's place is an error). Removes from tmp/
  // the messages this program began on this machine in a process that is
  // gone (a run that was killed): they were never delivered, and nobody
  // will finish them.
  explicit MaildirFolder(std::string folder);
  MaildirFolder(const MaildirFolder&) = delete;
  MaildirFolder& operator=(const MaildirFolder&) = delete;
  // Removes the file of a message that was begun and never delivered.
  ~MaildirFolder();

  // Starts a message: a new file in tmp/ under a unique name. Throws
  // FileError; a message already begun is abandoned first.
  OutputFile& Begin();
  // Forces the message to the disk and renames it into new/. Throws
  // FileError; the temporary file is removed on failure.
  void Deliver();
  // Makes the names of the messages delivered so far durable: one sync of
  // new/ for a run's messages, not one each. Until then a power cut may take
  // a delivered message out of new/ again (whole, never half), and the next
  // run delivers it anew. Throws FileError.
  void SyncDeliveries();
  // Closes and removes the message begun, if any; never throws.
  void Abandon() noexcept;

  const std::string& folder() const { return folder_; }
  // The paths of the messages delivered: the files of new/ and cur/.
  std::vector<std::string> DeliveredMessages() const;

 private:
  std::string folder_;
  std::string host_;
  std::string name_;  // the message being written, "" when none
  std::unique_ptr<OutputFile> file_;
  bool unsyncedDeliveries_ = false;
};

}  // namespace lw
