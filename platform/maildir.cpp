#include "platform/maildir.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/os_files.h"
#include "platform/process.h"

namespace lw {

std::string UniqueDeliveryTag() {
  static std::atomic<unsigned long> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - seconds);
  char tag[96];
  std::snprintf(tag, sizeof tag, "%lld.M%06lldP%ldQ%lu", static_cast<long long>(seconds.count()),
                static_cast<long long>(micros.count()), ProcessId(), ++counter);
  return tag;
}

std::string MaildirHostName() {
  // A host name holds letters, digits, "-" and "."; anything else (the
  // "/" and ":" that Maildir names must not hold, a backslash) becomes "_",
  // so the name is a file name on every platform.
  std::string host = HostName();
  for (char& c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.';
    if (!plain) c = '_';
  }
  return host.empty() ? "localhost" : host;
}

std::optional<long> DeliveringProcess(std::string_view name, std::string_view host) {
  // seconds ".M" microseconds "P" pid "Q" counter "." host
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t m = name.find(".M");
  const std::size_t p = name.find('P', m == std::string_view::npos ? name.size() : m);
  const std::size_t q = name.find('Q', p == std::string_view::npos ? name.size() : p);
  const std::size_t dot = name.find('.', q == std::string_view::npos ? name.size() : q);
  if (dot == std::string_view::npos || name.substr(dot + 1) != host) return std::nullopt;
  if (!digits(name.substr(0, m)) || !digits(name.substr(m + 2, p - m - 2)) || !digits(name.substr(p + 1, q - p - 1)) ||
      !digits(name.substr(q + 1, dot - q - 1)) || q - p - 1 > 9)
    return std::nullopt;
  return std::stol(std::string(name.substr(p + 1, q - p - 1)));
}

MaildirFolder::MaildirFolder(std::string folder) : folder_(std::move(folder)), host_(MaildirHostName()) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  if (folder_.empty()) os::Open(folder_, os::OpenFor::Reading);  // the missing-file error of an empty name
  for (const char* sub : {"/cur", "/new", "/tmp"}) os::CreateFolders(folder_ + sub);
  // Another run delivering into this folder now is alive and keeps its
  // files; a name of another machine or program is never ours to judge.
  for (const std::string& name : os::FolderEntryNames(folder_ + "/tmp")) {
    const std::optional<long> pid = DeliveringProcess(name, host_);
    if (pid && !ProcessIsAlive(*pid)) os::RemoveQuietly(folder_ + "/tmp/" + name);
  }
}

MaildirFolder::~MaildirFolder() { Abandon(); }

OutputFile& MaildirFolder::Begin() {
  Abandon();
  std::string name = UniqueDeliveryTag() + "." + host_;
  file_ = std::make_unique<OutputFile>(folder_ + "/tmp/" + name, OpenMode::Truncate);
  name_ = std::move(name);
  return *file_;
}

void MaildirFolder::Deliver() {
  if (name_.empty()) return;
  try {
    file_->Sync();
    file_->Close();
    file_.reset();
    os::MoveWithoutFolderSync(folder_ + "/tmp/" + name_, folder_ + "/new/" + name_);
    unsyncedDeliveries_ = true;
  } catch (...) {
    Abandon();
    throw;
  }
  name_.clear();
}

void MaildirFolder::SyncDeliveries() {
  if (!unsyncedDeliveries_) return;
  os::SyncFolderOf(folder_ + "/new/");
  unsyncedDeliveries_ = false;
}

std::vector<std::string> MaildirFolder::DeliveredMessages() const {
  std::vector<std::string> paths;
  for (const char* sub : {"/new/", "/cur/"}) {
    const std::string dir = folder_ + sub;
    for (const std::string& name : os::FolderEntryNames(dir)) {
      if (name.starts_with(".") || os::KindOf(dir + name) != os::EntryKind::RegularFile) continue;
      paths.push_back(dir + name);
    }
  }
  return paths;
}

void MaildirFolder::Abandon() noexcept {
  if (name_.empty()) return;
  file_.reset();  // flushing into a file about to go: any failure is moot
  os::RemoveQuietly(folder_ + "/tmp/" + name_);
  name_.clear();
}

}  // namespace lw
