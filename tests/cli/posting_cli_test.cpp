// Posting from an exported file through logwright-cli, with the answers for
// the new messages on standard input: piped, and typed on a terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_example.h"

namespace lw {
namespace {

const std::string& kSep = kSeparatorLine;


std::string Utf8(std::string_view sjis) { return SjisToUtf8(sjis); }

class PostingCliTest : public ::testing::Test {
 protected:
  // The exported file is "export.dat": its extension is not the log's, and
  // with the default upload extension the upload file is "export.txt" beside it.
  std::string Input(const std::string& bytes) { return dir.Write("export.dat", bytes); }
  std::string Upload() const { return dir.Read("export.txt"); }

  // A scratch registry (fresh defaults) and an ini file of the test's own,
  // missing unless a test writes it.
  std::vector<std::string> BaseArgs() const {
    return {"--registry", dir.Path("registry.reg"), "--ini", dir.Path("logwright.ini")};
  }

  // Runs the CLI with `answers` piped to its standard input.
  testing::CliResult RunPiped(const std::string& input, const std::string& answers) {
    std::vector<std::string> args = BaseArgs();
    args.push_back(input);
    return testing::RunCliRaw(dir, args, answers);
  }

  TempDir dir;
};

TEST_F(PostingCliTest, WorkedExampleWithAnswerPiped) {
  const testing::CliResult result = RunPiped(Input(kWorkedExampleExport), "fxyz,5\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Upload(), kWorkedExampleUpload);
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusConverting) + "Re: question\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusConverting) + "hello\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(Utf8(sjis::kStatusCancelled)), std::string::npos) << result.out;
}

// "five" finds the input at its end: nobody decided it, so it is not
// posted (its status lines are a cancel's) and standard error counts it.
TEST_F(PostingCliTest, OneLinePerPromptedMessageEmptyLineCancelsEndOfInputLeavesUndecided) {
  const std::string input = "Subject: one\r\n\r\n1\r\n" + kSep + "\r\nSubject: two\r\n\r\n2\r\n" + kSep +
                            "\r\nSubject: three\r\n\r\n3\r\n" + kSep + "\r\nSubject: four\r\n\r\n4\r\n" + kSep +
                            "\r\nSubject: five\r\n\r\n5\r\n";
  // An answer without a room cannot be asked again from a pipe: it cancels
  // its own message and leaves the next line to the next one.
  const testing::CliResult result = RunPiped(Input(input), "fabc,\n\nfxyz,7\r\nf,a,b\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Upload(), "FXYZ,7\r\nSUB:three\r\n3\r\n/POST\r\nF,A,B\r\nSUB:four\r\n4\r\n/POST\r\n");
  for (const char* subject : {"one", "two", "five"})
    EXPECT_NE(result.out.find(Utf8(sjis::kStatusCancelled) + subject + "\n"), std::string::npos) << subject;
  for (const char* subject : {"three", "four"})
    EXPECT_EQ(result.out.find(Utf8(sjis::kStatusCancelled) + subject), std::string::npos) << subject;
  EXPECT_EQ(result.err,
            "logwright-cli: 1 new message(s) not posted: standard input ended before their FORUM,ROOM answer\n");
}

TEST_F(PostingCliTest, AppendsToExistingUploadFile) {
  dir.Write("export.txt", "earlier\r\n");
  const testing::CliResult result = RunPiped(Input(kWorkedExampleExport), "fxyz,5\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Upload().rfind("earlier\r\nFABC,3\r\nRE:12\r\n", 0), 0u) << Upload();
}

// On a terminal the subject is shown, and an answer lacking a part is asked
// again instead of cancelling the message.
TEST_F(PostingCliTest, TerminalShowsSubjectAndAsksAgain) {
  const std::string input = Input("Subject: hello\r\n\r\nbody\r\n");
  std::vector<std::string> args = {LOGWRIGHT_CLI};
  for (const std::string& arg : BaseArgs()) args.push_back(arg);
  args.push_back(input);

  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const std::string typed = "fabc\n,3\nfabc,3\n";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  std::string screen;
  char buffer[4096];
  for (;;) {
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 20000) <= 0) break;  // a hung child fails below
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    screen.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  pid_t reaped = 0;
  for (int i = 0; i < 1000 && (reaped = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) ::usleep(10000);
  if (reaped == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the command did not finish; screen:\n" << screen;
  }
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;

  EXPECT_EQ(Upload(), "FABC,3\r\nSUB:hello\r\nbody\r\n/POST\r\n");
  EXPECT_NE(screen.find(Utf8(sjis::kNewMsgSubject) + " hello"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(Utf8(sjis::kStatusCancelled)), std::string::npos) << screen;
}

}  // namespace
}  // namespace lw
