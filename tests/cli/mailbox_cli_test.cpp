// The command line posting from Datula's mailbox: no input named, the
// mailbox chosen by RWoutbox or RWdraft under DatulaDir, answers to the
// new-message prompt on standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

// Exit code stays -1 when the shell did not exit normally, for instance when it was ended by a
// signal.
struct CliResult {
  int exitCode = -1;
  std::string out;  // UTF-8
  std::string err;
};

// Wraps the text in single quotes for the shell; each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Each call gets its own store, registry.reg inside the test's folder, so runs never share
// settings. Standard input comes from a file holding `input`, and the streams are read back only
// after std::system has waited for the shell.
CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  const std::string in = dir.Write("cli-stdin", input);
  std::string command = Quote(LOGWRIGHT_CLI) + " --registry " + Quote(dir.Path("registry.reg"));
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " <" + Quote(in) + " >" + Quote(dir.Path("cli-stdout")) + " 2>" + Quote(dir.Path("cli-stderr"));
  CliResult result;
  int status = std::system(command.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = dir.Read("cli-stdout");
  result.err = dir.Read("cli-stderr");
  return result;
}

// The tail is joined to the Shift_JIS mark before conversion, so an ASCII path or subject comes
// out as it went in, right after the converted text.
std::string Utf8(std::string_view mark, std::string_view tail = {}) {
  return SjisToUtf8(std::string(mark) + std::string(tail));
}

// One reply and one new message, both waiting, and one entry already sent.
std::string IndexLine(std::string_view flags, int block, std::string_view subject, std::string_view reply,
                      std::size_t size) {
  // Fields are tab-separated in a fixed order: flags, block, subject, reply target, then size. The
  // empty fields between them keep each value at its column.
  return std::string(flags) + "\t" + std::to_string(block) + "\t\t\t" + std::string(subject) + "\t\t\t\t" +
         std::string(reply) + "\t\t\t\t\t\t" + std::to_string(size) + "\r\n";
}

struct Account {
  std::string folder;
  std::string index;  // as written
};

// The reply is padded with NULs to 512 bytes, so the new message begins at byte 512; its index
// line says block 1, the reply's says block 0. The middle line, already flagged 0081, reuses block
// 0 and the reply's size.
Account WriteAccount(const TempDir& dir, const std::string& name) {
  const std::string reply = "H: r\r\n\r\nreply text\r\nEND";
  const std::string fresh = "H: n\r\n\r\nnew text\r\nEND";
  std::string mailbox = reply;
  mailbox.resize(512, '\0');
  mailbox += fresh;
  Account account;
  account.folder = dir.Path("account");
  account.index = IndexLine("0090", 0, "a reply", "<Nifty.fabc.3.12@niftyserve.or.jp>", reply.size()) +
                  IndexLine("0081", 0, "sent earlier", "", reply.size()) +
                  IndexLine("0090", 1, "a new one", "", fresh.size());
  dir.Write("account/" + name + ".mbx", mailbox);
  dir.Write("account/" + name + ".idx", account.index);
  return account;
}

// After each replacement the search restarts at the same spot; the replaced text no longer
// matches, so each flag is changed once and the loop ends.
std::string Marked(std::string index) {
  for (std::size_t at = 0; (at = index.find("0090\t", at)) != std::string::npos;) index.replace(at, 4, "0081");
  return index;
}

// The reply target <Nifty.fabc.3.12@...> yields the forum and room line FABC,3 and the RE:12 line.
const std::string kReplyBlock = "FABC,3\r\nRE:12\r\nSUB:a reply\r\nreply text\r\n/POST\r\n";

TEST(MailboxCli, SentMailboxIsPostedAndMarked) {
  TempDir dir;
  Account account = WriteAccount(dir, "sent");
  // The answer fxyz,7 names the forum and room for the new message; the expected output shows it
  // uppercased as FXYZ,7.
  CliResult result = RunCli(dir, {"--set", "DatulaDir=" + account.folder, "--set", "RWoutbox=1", "--set", "RWdraft=0",
                                  "--set", "RWno=0"},
                            "fxyz,7\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read("account/sent.txt"), kReplyBlock + "FXYZ,7\r\nSUB:a new one\r\nnew text\r\n/POST\r\n");
  EXPECT_EQ(dir.Read("account/sent.idx"), Marked(account.index));
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusInput, account.folder + "/sent.mbx")), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusConverting, "a new one")), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusDone)), std::string::npos) << result.out;

  // Everything is marked: a second run adds nothing.
  result = RunCli(dir, {"--set", "DatulaDir=" + account.folder, "--set", "RWoutbox=1"}, "");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read("account/sent.txt"), kReplyBlock + "FXYZ,7\r\nSUB:a new one\r\nnew text\r\n/POST\r\n");
  EXPECT_EQ(result.out.find(Utf8(sjis::kStatusConverting)), std::string::npos) << result.out;
}

// The end of input decides nothing: the new message stays waiting and
// standard error says so. An empty line cancels it, which marks it.
TEST(MailboxCli, DraftMailboxUnansweredStaysWaitingCancelledIsMarked) {
  TempDir dir;
  Account account = WriteAccount(dir, "draft");
  const std::vector<std::string> args = {"--set", "DatulaDir=" + account.folder, "--set", "RWoutbox=0",
                                         "--set", "RWdraft=1", "--set", "RWno=0"};
  // Empty input: the prompt meets end of input and decides nothing.
  CliResult result = RunCli(dir, args, "");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read("account/draft.txt"), kReplyBlock);
  std::string oneWaiting = Marked(account.index);
  // Only the last line, the new message, goes back to 0090; the reply is still marked.
  oneWaiting.replace(oneWaiting.rfind("0081"), 4, "0090");
  EXPECT_EQ(dir.Read("account/draft.idx"), oneWaiting);
  EXPECT_NE(result.out.find(Utf8(sjis::kStatusCancelled, "a new one")), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("1 new message(s) left waiting"), std::string::npos) << result.err;

  // A single empty line is read as the answer that cancels.
  result = RunCli(dir, args, "\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read("account/draft.txt"), kReplyBlock);
  EXPECT_EQ(dir.Read("account/draft.idx"), Marked(account.index));
  EXPECT_EQ(result.err, "");
  // In draft mode only draft.txt is written; no sent.txt appears beside it.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("account/sent.txt")));
}

TEST(MailboxCli, MissingMailboxIsAnErrorAndWritesNothing) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("empty"));
  // The folder holds no mailbox, so the run must fail with exit code 1.
  CliResult result = RunCli(dir, {"--set", "DatulaDir=" + dir.Path("empty"), "--set", "RWoutbox=1"}, "");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(result.out.find(Utf8(sjis::kStatusDone)), std::string::npos) << result.out;
  // An empty folder afterwards shows that no output file was created before the failure.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("empty")));
}

}  // namespace
}  // namespace lw
