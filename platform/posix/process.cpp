/*
 * Implements the process-surroundings functions for POSIX: descriptor and signal setup, arguments,
 * program path, environment, folders, process and host identity, and terminal output. HomeFolder
 * and UserConfigFolder read variables through EnvironmentVariable, so an empty variable counts as
 * unset.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace lw {

void SettleProcessSurroundings() {
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD fails only on a descriptor that is not open, so open ones are left as they are.
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free descriptor, which is this one.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // A result that fills the buffer may be cut short, so it falls back to argv0.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
  return argv0;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string HomeFolder() {
  if (auto home = EnvironmentVariable("HOME")) return *home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessIsAlive(long pid) {
  // Ids of zero or below count as alive, since kill would address a process group rather than test
  // one process.
  if (pid <= 0) return true;
  // EPERM means the process exists under another user; only ESRCH reads as gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte is held back so the name stays terminated even when gethostname truncates it.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

std::string UserConfigFolder() {
  if (auto xdg = EnvironmentVariable("XDG_CONFIG_HOME")) return *xdg;
  return HomeFolder() + "/.config";
}

void UseBinaryStandardStreams() {}

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void WriteUserText(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

}  // namespace lw
