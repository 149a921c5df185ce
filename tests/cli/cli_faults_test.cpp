// logwright-cli in surroundings that misbehave: a reader that went away, a
// closed standard input, a full device as standard output, a store that is
// no regular file or may not be written, a file-size limit, a linked mailbox
// index, a name that holds "?", and several calls at once on a fresh store.
// Each case runs in a scene of its own and its files are compared with what a
// normal run leaves (or with the scene before, when the case must end in a
// clear error that changes nothing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// How the child's standard streams and limits are set before it starts.
struct Surroundings {
  enum class In { EmptyFile, Closed } in = In::EmptyFile;
  enum class Out { File, PipeWithoutReader, FullDevice } out = Out::File;
  rlim_t fileSizeLimit = RLIM_INFINITY;
  bool withoutWriteRights = false;  // as an ordinary user even when the tests run as root
};

struct Outcome {
  int exitCode = -1;
  std::string err;  // UTF-8
};

// Starts logwright-cli in `folder` with its stderr (and stdout, unless the
// surroundings say otherwise) in files beside it named by `tag`.
pid_t Start(const std::string& folder, const std::string& tag, const std::vector<std::string>& args,
            const Surroundings& s) {
  std::vector<std::string> argv;
  if (s.withoutWriteRights && ::geteuid() == 0)
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  argv.push_back(LOGWRIGHT_CLI);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  const std::string in = folder + "/.cli-stdin-" + tag;
  const std::string out = folder + "/.cli-stdout-" + tag;
  const std::string err = folder + "/.cli-stderr-" + tag;
  { std::ofstream(in, std::ios::binary); }
  int pipeEnds[2] = {-1, -1};
  if (s.out == Surroundings::Out::PipeWithoutReader && ::pipe(pipeEnds) != 0) return -1;

  pid_t child = ::fork();
  if (child != 0) {
    if (pipeEnds[0] >= 0) {
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
    }
    return child;
  }
  // Only system calls from here on, as after any fork.
  if (::chdir(folder.c_str()) != 0) ::_exit(120);
  int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ::dup2(fd, 2);
  ::close(fd);
  switch (s.out) {
    case Surroundings::Out::File: fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666); break;
    case Surroundings::Out::FullDevice: fd = ::open("/dev/full", O_WRONLY); break;
    case Surroundings::Out::PipeWithoutReader:
      ::close(pipeEnds[0]);  // the reader is gone before the first line
      fd = pipeEnds[1];
      break;
  }
  ::dup2(fd, 1);
  ::close(fd);
  if (s.in == Surroundings::In::Closed) {
    ::close(0);
  } else {
    fd = ::open(in.c_str(), O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
  }
  if (s.fileSizeLimit != RLIM_INFINITY) {
    struct rlimit rl {s.fileSizeLimit, s.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  }
  ::alarm(60);  // a call that blocks (on a FIFO, say) fails the case instead of hanging the tests
  ::execv(raw[0], raw.data());
  ::_exit(127);
}

Outcome Finish(pid_t child, const std::string& folder, const std::string& tag) {
  Outcome outcome;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.err = TempDir::ReadFile(folder + "/.cli-stderr-" + tag);
  return outcome;
}

Outcome RunCli(const std::string& folder, const std::vector<std::string>& args, const Surroundings& s = {}) {
  return Finish(Start(folder, "run", args, s), folder, "run");
}

// Every entry of the folder but the captured streams: a regular file as its
// bytes, a link as where it points, anything else as its kind.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& folder) {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Lexically: a link must be named as itself, not as what it points to.
    const std::string name = entry.path().lexically_relative(folder).string();
    if (name.starts_with(".cli-")) continue;
    const fs::file_status st = entry.symlink_status();
    if (fs::is_symlink(st)) {
      snapshot[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(st)) {
      snapshot[name] = TempDir::ReadFile(entry.path().string());
    } else if (fs::is_directory(st)) {
      snapshot[name] = "folder";
    } else {
      snapshot[name] = fs::is_fifo(st) ? "fifo" : fs::is_character_file(st) ? "character device" : "other";
    }
  }
  return snapshot;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A session log of one room with `count` messages of a few lines each.
std::string SessionLog(int count) {
  std::string log = "- FABC     MES(03):Sample room                    98/05/12 -\r\n";
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(1000 + n);
    log += number + "/" + number + " ABC01234  Taro Yamada          Subject number " + std::to_string(n) + "\r\n";
    log += "    98/05/12 21:34\r\n";
    log += "First line of message " + std::to_string(n) + ".\r\n";
    log += "A second line, somewhat longer, so that the messages have some body to them.\r\n";
    log += "\x81\x84\r\n";  // the service's prompt ends the body
  }
  return log;
}

// A Datula account whose mailbox holds a reply and a new message. The
// mailbox's first line holds "FORUM,ROOM"-shaped text: a prompt that read
// the mailbox in place of its answers would post the new message.
void WriteAccount(const TempDir& scene) {
  const std::string reply = "Comments: FXYZ,7\r\n\r\nreply text\r\nEND";
  const std::string fresh = "H: n\r\n\r\nnew text\r\nEND";
  std::string mailbox = reply;
  mailbox.resize(512, '\0');
  mailbox += fresh;
  auto line = [](const char* flags, int block, const char* subject, const char* target, std::size_t size) {
    return std::string(flags) + "\t" + std::to_string(block) + "\t\t\t" + subject + "\t\t\t\t" + target +
           "\t\t\t\t\t\t" + std::to_string(size) + "\r\n";
  };
  scene.Write("account/sent.mbx", mailbox);
  scene.Write("account/sent.idx", line("0090", 0, "a reply", "<Nifty.fabc.3.12@niftyserve.or.jp>", reply.size()) +
                                      line("0090", 1, "a new one", "", fresh.size()));
}

struct Scene {
  TempDir dir;
  TempDir storeDir;  // the store of a normal run lies outside the scene
  Scene() {
    dir.Write("big.log", SessionLog(200));
    dir.Write("big.txt", "earlier import\r\n");
    WriteAccount(dir);
  }
  std::vector<std::string> Args(std::vector<std::string> rest) const {
    rest.insert(rest.begin(), {"--registry", storeDir.Path("registry.reg")});
    return rest;
  }
};

const std::vector<std::string> kMailboxArgs = {"--set", "RWoutbox=1", "--set", "DatulaDir=account"};

struct FaultCase {
  const char* name;
  std::function<void(const TempDir&)> arrange;  // the fault, on the scene
  std::vector<std::string> args;                // after --registry, unless the case names its own store
  bool ownStore;
  Surroundings surroundings;
  int exitCode;
  std::string errorText;  // UTF-8, found on standard error
  // Checks the scene after the run against a normal run's scene and the
  // scene before the run.
  std::function<void(const Snapshot& normal, const Snapshot& before, const Snapshot& after)> check;
  // The normal run's arguments, when not those of the case.
  std::vector<std::string> normalArgs = {};
};

// Names the entries that differ, rather than printing whole files.
void ExpectSame(const Snapshot& actual, const Snapshot& expected) {
  for (const auto& [name, content] : expected) {
    auto found = actual.find(name);
    if (found == actual.end())
      ADD_FAILURE() << name << " is missing";
    else if (found->second != content)
      ADD_FAILURE() << name << " differs (" << found->second.size() << " bytes, expected " << content.size() << ")";
  }
  for (const auto& [name, content] : actual)
    if (!expected.contains(name)) ADD_FAILURE() << name << " should not be there";
}

void SameAsNormalRun(const Snapshot& normal, const Snapshot&, const Snapshot& after) { ExpectSame(after, normal); }
void Unchanged(const Snapshot&, const Snapshot& before, const Snapshot& after) { ExpectSame(after, before); }

std::string Utf8(std::string_view sjis) { return SjisToUtf8(sjis); }

std::string NotRegular(const std::string& path) {
  std::string text = Utf8(sjis::kErrNotRegularFile);
  return text.replace(text.find("%s"), 2, path);
}

std::vector<FaultCase> FaultCases() {
  const std::vector<std::string> logArgs = {"big.log"};
  std::vector<FaultCase> cases;
  {
    Surroundings s;
    s.out = Surroundings::Out::PipeWithoutReader;
    cases.push_back({"stdout closed by its reader", nullptr, logArgs, false, s, 1,
                     "status lines could not be written to standard output: Broken pipe", SameAsNormalRun});
  }
  {
    Surroundings s;
    s.out = Surroundings::Out::FullDevice;
    cases.push_back({"stdout on a full device", nullptr, logArgs, false, s, 1,
                     "status lines could not be written to standard output: No space left on device",
                     SameAsNormalRun});
  }
  {
    Surroundings s;
    s.in = Surroundings::In::Closed;
    // The normal run's standard input is empty: nobody answers either way.
    cases.push_back({"stdin closed", nullptr, kMailboxArgs, false, s, 0,
                     "1 new message(s) left waiting in the mailbox", SameAsNormalRun});
  }
  cases.push_back({"a FIFO as the store",
                   [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.Path("store").c_str(), 0644), 0); },
                   {"--registry", "store", "big.log"}, true, {}, 1,
                   NotRegular("store"), Unchanged});
  cases.push_back({"a character device as the store",
                   [](const TempDir& d) {
                     // The null device of our own where we may make one;
                     // otherwise the real one, which we may not replace.
                     if (::mknod(d.Path("store").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                       fs::create_symlink("/dev/null", d.Path("store"));
                   },
                   {"--registry", "store", "big.log"}, true, {}, 1,
                   NotRegular("store"), Unchanged});
  {
    Surroundings s;
    s.withoutWriteRights = true;
    std::string keyError = Utf8(sjis::kErrKeyCreate);
    keyError.replace(keyError.find("%s"), 2, "\\Software\\Kestrel\\logwright");
    cases.push_back({"a read-only store",
                     [](const TempDir& d) {
                       d.Write("store.reg", "REGEDIT4\r\n\r\n");
                       ::chmod(d.Path("store.reg").c_str(), 0444);
                       ::chmod(d.path().c_str(), 0777);
                     },
                     {"--registry", "store.reg", "big.log"}, true, s, 1, keyError,
                     [](const Snapshot&, const Snapshot& before, const Snapshot& after) {
                       // Only the lock beside the store may be new.
                       Snapshot withoutLock = after;
                       withoutLock.erase("store.reg.lock");
                       ExpectSame(withoutLock, before);
                     }});
  }
  {
    // The failed run is undone: the import file is as it was before (a file
    // the run created stays, empty), so that the retry once there is room
    // imports every message once.
    auto asItWas = [](std::string name) {
      return [name](const Snapshot& normal, const Snapshot& before, const Snapshot& after) {
        const std::string earlier = before.count(name) != 0 ? before.at(name) : "";
        EXPECT_EQ(after.count(name) != 0 ? after.at(name) : "", earlier);
        EXPECT_EQ(after.count(name + "-journal"), 0u);
        Snapshot rest = after, normalRest = normal;
        rest.erase(name);
        normalRest.erase(name);
        ExpectSame(rest, normalRest);
      };
    };
    Surroundings s;
    s.fileSizeLimit = 20000;  // inside the 200 messages, which come to about 120 kB
    cases.push_back({"a file-size limit", nullptr, logArgs, false, s, 1, Utf8(sjis::kErrDiskFull),
                     asItWas("big.txt")});
    cases.push_back({"a file-size limit on an mbox import", nullptr, {"--set", "ImportFormat=mbox", "big.log"}, false,
                     s, 1, Utf8(sjis::kErrDiskFull), asItWas("big.mbox")});
  }
  cases.push_back({"a linked mailbox index",
                   [](const TempDir& d) {
                     fs::create_directory(d.Path("account/real"));
                     fs::rename(d.Path("account/sent.idx"), d.Path("account/real/box.idx"));
                     ::chmod(d.Path("account/real/box.idx").c_str(), 0640);
                     fs::create_symlink("real/box.idx", d.Path("account/sent.idx"));
                   },
                   kMailboxArgs, false, {}, 0, "1 new message(s) left waiting in the mailbox",
                   [](const Snapshot& normal, const Snapshot&, const Snapshot& after) {
                     EXPECT_EQ(after.at("account/sent.idx"), "link to real/box.idx");
                     EXPECT_EQ(after.at("account/real/box.idx"), normal.at("account/sent.idx"));
                     EXPECT_EQ(after.at("account/sent.txt"), normal.at("account/sent.txt"));
                     // Beside what a normal run leaves: the folder of the
                     // link's target and the target; nothing else.
                     EXPECT_EQ(after.size(), normal.size() + 2) << "a temporary file left behind";
                   }});
  cases.push_back({"a name holding ? that exists as typed",
                   [](const TempDir& d) {
                     fs::rename(d.Path("big.log"), d.Path("what?.log"));
                     fs::rename(d.Path("big.txt"), d.Path("what?.txt"));
                     d.Write("what!.log", SessionLog(3));
                   },
                   {"what?.log"}, false, {}, 0, "",
                   [](const Snapshot& normal, const Snapshot&, const Snapshot& after) {
                     EXPECT_EQ(after.at("what?.txt"), normal.at("big.txt"));
                     EXPECT_EQ(after.count("what!.txt"), 0u);
                   },
                   logArgs});
  return cases;
}

TEST(CliFaults, EachCaseLeavesTheFilesAsANormalRunOrFailsClearlyChangingNothing) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    Scene normalScene;
    std::vector<std::string> normalArgs = c.normalArgs.empty() ? c.args : c.normalArgs;
    if (c.ownStore) normalArgs.erase(normalArgs.begin(), normalArgs.begin() + 2);
    const Outcome normalRun = RunCli(normalScene.dir.path(), normalScene.Args(normalArgs));
    ASSERT_EQ(normalRun.exitCode, 0) << normalRun.err;
    const Snapshot normal = Take(normalScene.dir.path());

    Scene scene;
    if (c.arrange) c.arrange(scene.dir);
    const Snapshot before = Take(scene.dir.path());
    const Outcome run = RunCli(scene.dir.path(), c.ownStore ? c.args : scene.Args(c.args), c.surroundings);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.errorText.empty())
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find(c.errorText), std::string::npos) << run.err;
    c.check(normal, before, Take(scene.dir.path()));
  }
}

// Several calls at once on a store that does not exist yet, round after
// round: every call converts its file, the store comes out whole with the
// program's key, no temporary file is left, and the store keeps the
// permission bits a new file gets.
TEST(CliFaults, CallsAtOnceOnAFreshStoreAllSucceed) {
  constexpr int kCalls = 4;
  constexpr int kRounds = 15;
  TempDir dir;
  for (int i = 0; i < kCalls; ++i) dir.Write("in" + std::to_string(i) + ".log", SessionLog(5));
  const std::string store = dir.Path("conf/registry.reg");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir.Path("conf"));
    std::vector<pid_t> children;
    for (int i = 0; i < kCalls; ++i)
      children.push_back(Start(dir.path(), std::to_string(i), {"--registry", store, "in" + std::to_string(i) + ".log"},
                               {}));
    for (int i = 0; i < kCalls; ++i) {
      const Outcome outcome = Finish(children[static_cast<std::size_t>(i)], dir.path(), std::to_string(i));
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    }
    EXPECT_EQ(TempDir::ReadFile(store),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Kestrel]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright]\n\n");
    for (const auto& entry : fs::directory_iterator(dir.Path("conf"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(store), 0666u & ~mask);
  }
  for (int i = 0; i < kCalls; ++i) {
    const std::string import = dir.Read("in" + std::to_string(i) + ".txt");
    std::size_t messages = 0;
    for (std::size_t at = 0; (at = import.find("\r\nFrom ", at)) != std::string::npos; ++at) ++messages;
    EXPECT_EQ(messages + (import.starts_with("From ") ? 1 : 0), 5u * kRounds) << i;
  }
}

}  // namespace
}  // namespace lw
