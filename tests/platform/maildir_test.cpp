/*
 * Tests the Maildir folder. Delivered file names are read back to a process id, and temporaries of
 * processes that are gone are removed. The cur, new and tmp folders are created, and a file in a
 * folder's place is refused. A message written through the OutputFile that Begin returns shows in
 * new only after Deliver. A second Begin, or the folder's destruction, removes a message not yet
 * delivered. UniqueDeliveryTag is checked over 1000 calls for repeats and for the bytes it uses.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/maildir.h"
#include "platform/process.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Gives only the file names directly inside folder, as a set so that directory order does not
// matter.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(MaildirFolder, DeliveringProcessReadsOnlyThisProgramsNamesOfThisHost) {
  // Only the full form time.M<digits>P<pid>Q<n>.host, with the host matching exactly, yields the
  // pid, as 4242 in the first case. A trailing ".extra", a non-digit among the M digits, or an
  // empty P field all yield nothing.
  const std::pair<std::string, std::optional<long>> cases[] = {
      {"1718000000.M123456P4242Q7.myhost", 4242},
      {"1718000000.M123456P4242Q7.otherhost", std::nullopt},  // another machine's
      {"1718000000.M123456P4242Q7.myhost.extra", std::nullopt},
      {"1718000000.P4242.myhost", std::nullopt},              // another program's
      {"1718000000.M12x456P4242Q7.myhost", std::nullopt},
      {"1718000000.M123456PQ7.myhost", std::nullopt},
      {"courierlock", std::nullopt},
  };
  for (const auto& [name, pid] : cases) EXPECT_EQ(DeliveringProcess(name, "myhost"), pid) << name;
}

// What a killed run left in tmp/ goes; what a live run (this process) is
// writing, and what another program left, stay.
TEST(MaildirFolder, RemovesOnlyTheTemporariesOfProcessesThatAreGone) {
  TempDir dir;
  const std::string host = MaildirHostName();
  long gone = 0;
  {
    // A process that has ended and been waited for: its id is free.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    gone = child;
  }
  // The dead name carries the reaped child's id, and the live name carries this process's own id.
  // Both use this host's name, so only the process check tells them apart.
  const std::string dead = "1718000000.M000001P" + std::to_string(gone) + "Q1." + host;
  const std::string live = "1718000000.M000002P" + std::to_string(ProcessId()) + "Q1." + host;
  dir.Write("box/tmp/" + dead, "half a message");
  dir.Write("box/tmp/" + live, "being written");
  dir.Write("box/tmp/other-program.tmp", "not ours");
  // The clean-up happens when the folder is constructed, before any Begin.
  MaildirFolder folder(dir.Path("box"));
  EXPECT_FALSE(fs::exists(dir.Path("box/tmp/" + dead)));
  EXPECT_TRUE(fs::exists(dir.Path("box/tmp/" + live)));
  EXPECT_TRUE(fs::exists(dir.Path("box/tmp/other-program.tmp")));
}

TEST(MaildirFolder, CreatesTheFolderAndItsThreeSubfolders) {
  TempDir dir;
  // A trailing slash on the path is accepted.
  MaildirFolder folder(dir.Path("a/"));
  EXPECT_EQ(Names(dir.Path("a")), (std::set<std::string>{"cur", "new", "tmp"}));
  // An existing Maildir is taken as it is.
  dir.Write("a/new/kept", "x");
  MaildirFolder again(dir.Path("a"));
  EXPECT_EQ(Names(dir.Path("a/new")), std::set<std::string>{"kept"});
}

TEST(MaildirFolder, RefusesAFileInTheFoldersPlace) {
  TempDir dir;
  dir.Write("plain", "text");
  // Both a plain file at the folder's path and a file named new inside it throw FileError.
  EXPECT_THROW(MaildirFolder(dir.Path("plain")), FileError);
  dir.Write("b/new", "a file where a folder belongs");
  EXPECT_THROW(MaildirFolder(dir.Path("b")), FileError);
}

TEST(MaildirFolder, AMessageIsSeenInNewOnlyOnceDelivered) {
  TempDir dir;
  MaildirFolder folder(dir.Path("box"));
  OutputFile& out = folder.Begin();
  out.Write("Subject: one\n\nbody\n");
  EXPECT_TRUE(Names(dir.Path("box/new")).empty());
  EXPECT_EQ(Names(dir.Path("box/tmp")).size(), 1u);
  folder.Deliver();
  const std::set<std::string> delivered = Names(dir.Path("box/new"));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(Names(dir.Path("box/tmp")).empty());
  EXPECT_EQ(dir.Read("box/new/" + *delivered.begin()), "Subject: one\n\nbody\n");
}

TEST(MaildirFolder, AnUndeliveredMessageLeavesNothingBehind) {
  TempDir dir;
  {
    MaildirFolder folder(dir.Path("box"));
    // The second Begin removes the first one's temporary, so tmp holds one file. Leaving the scope
    // then removes that one too.
    folder.Begin().Write("half a mess");
    folder.Begin().Write("the next one abandons it");
    EXPECT_EQ(Names(dir.Path("box/tmp")).size(), 1u);
  }
  EXPECT_TRUE(Names(dir.Path("box/tmp")).empty());
  EXPECT_TRUE(Names(dir.Path("box/new")).empty());
}

TEST(UniqueDeliveryTag, NeverRepeatsAndHoldsOnlySafeBytes) {
  std::set<std::string> tags;
  for (int i = 0; i < 1000; ++i) {
    const std::string tag = UniqueDeliveryTag();
    // A tag holds only digits, dots and the letters M, P and Q.
    EXPECT_EQ(tag.find_first_not_of("0123456789.MPQ"), std::string::npos) << tag;
    tags.insert(tag);
  }
  EXPECT_EQ(tags.size(), 1000u);
  // A '/' in the host name would split a file name into a path.
  EXPECT_EQ(MaildirHostName().find_first_of("/:"), std::string::npos);
}

}  // namespace
}  // namespace lw
