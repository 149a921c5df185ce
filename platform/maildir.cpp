#include "platform/maildir.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/os_files.h"
#include "platform/path_syntax.h"
#include "platform/process.h"

namespace lw {

std::string UniqueDeliveryTag() {
  static std::atomic<unsigned long> counter{0};
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  char tag[96];
  std::snprintf(tag, sizeof tag, "%lld.M%06lldP%ldQ%lu", static_cast<long long>(now / 1000000),
                static_cast<long long>(now % 1000000), ProcessId(), ++counter);
  return tag;
}

std::string MaildirHostName() {
  const std::string name = HostName();
  if (name.empty()) return "localhost";
  std::string host;
  for (const char* p = name.c_str(); *p != '\0'; ++p) {
    if (*p == '/') {
      host += "\\057";
    } else if (*p == ':') {
      host += "\\072";
    } else {
      host += *p;
    }
  }
  return host;
}

MaildirFolder::MaildirFolder(std::string folder) : folder_(std::move(folder)), host_(MaildirHostName()) {
  // An empty name fails as a missing folder when it is made.
  while (folder_.size() > 1 && kSeparators.find(folder_.back()) != std::string_view::npos) folder_.pop_back();
  os::CreatePrivateFolder(folder_);
  for (const char* sub : {"cur", "new", "tmp"}) os::CreatePrivateFolder(Sub(sub));
}

MaildirFolder::~MaildirFolder() {
  Abandon();
  // Each message was forced to the disk before its rename; the renames
  // themselves are made durable once, for the whole run.
  if (delivered_) os::SyncFolder(Sub("new"));
}

OutputFile& MaildirFolder::Begin() {
  Abandon();
  std::string name = UniqueDeliveryTag() + "." + host_;
  file_ = std::make_unique<OutputFile>(Sub("tmp", name), OpenMode::Truncate);
  name_ = std::move(name);
  return *file_;
}

void MaildirFolder::Deliver() {
  if (name_.empty()) return;
  const std::string temporary = Sub("tmp", name_);
  try {
    file_->Sync();
    file_->Close();
    file_.reset();
    os::Rename(temporary, Sub("new", name_));
  } catch (...) {
    Abandon();
    throw;
  }
  name_.clear();
  delivered_ = true;
}

std::string MaildirFolder::Sub(std::string_view sub, std::string_view name) const {
  std::string path = folder_ + kPathSeparator + std::string(sub);
  if (!name.empty()) path.append(1, kPathSeparator).append(name);
  return path;
}

void MaildirFolder::Abandon() noexcept {
  if (name_.empty()) return;
  file_.reset();  // flushing into a file about to go: any failure is moot
  os::RemoveQuietly(Sub("tmp", name_));
  name_.clear();
}

}  // namespace lw
