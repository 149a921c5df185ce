#include "platform/maildir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/file_error.h"

namespace lw {

namespace {

void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return;
  if (errno != EEXIST) ThrowLastFileError();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowLastFileError();
  if (!S_ISDIR(st.st_mode)) ThrowFileError(ENOTDIR);
}

void SyncFolder(const std::string& path) {
  int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::string UniqueDeliveryTag() {
  static std::atomic<unsigned long> counter{0};
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  char tag[96];
  std::snprintf(tag, sizeof tag, "%lld.M%06ldP%ldQ%lu", static_cast<long long>(now.tv_sec),
                static_cast<long>(now.tv_usec), static_cast<long>(::getpid()), ++counter);
  return tag;
}

std::string MaildirHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host;
  for (const char* p = name; *p != '\0'; ++p) {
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
  if (folder_.empty()) ThrowFileError(ENOENT);
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  MakeFolder(folder_);
  for (const char* sub : {"/cur", "/new", "/tmp"}) MakeFolder(folder_ + sub);
}

MaildirFolder::~MaildirFolder() {
  Abandon();
  // Each message was forced to the disk before its rename; the renames
  // themselves are made durable once, for the whole run.
  if (delivered_) SyncFolder(folder_ + "/new");
}

OutputFile& MaildirFolder::Begin() {
  Abandon();
  std::string name = UniqueDeliveryTag() + "." + host_;
  file_ = std::make_unique<OutputFile>(folder_ + "/tmp/" + name, OpenMode::Truncate);
  name_ = std::move(name);
  return *file_;
}

void MaildirFolder::Deliver() {
  if (name_.empty()) return;
  const std::string temporary = folder_ + "/tmp/" + name_;
  try {
    file_->Sync();
    file_->Close();
    file_.reset();
    if (::rename(temporary.c_str(), (folder_ + "/new/" + name_).c_str()) != 0) ThrowLastFileError();
  } catch (...) {
    Abandon();
    throw;
  }
  name_.clear();
  delivered_ = true;
}

void MaildirFolder::Abandon() noexcept {
  if (name_.empty()) return;
  file_.reset();  // flushing into a file about to go: any failure is moot
  ::unlink((folder_ + "/tmp/" + name_).c_str());
  name_.clear();
}

}  // namespace lw
