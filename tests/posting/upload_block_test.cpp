/*
 * Tests the steps that build one upload block: expanding the post template's %Header%, %Subject%,
 * %Body%, %n% and %% names, forming a reply header from a target identifier, asking the prompt for
 * a new message's forum and room, and WriteUploadBlock, which combines them. WriteUploadBlock
 * takes a reply header from a matching target, asks the prompt only when the target is empty, and
 * otherwise records a cancelled status and writes nothing. Each WriteUploadBlock test appends to
 * one file per fixture, so successive blocks follow each other directly.
 */
#include "posting/upload_block.h"

#include <gtest/gtest.h>

#include <string>

#include "app/session_state.h"
#include "encoding/sjis_literals.h"
#include "tests/posting/posting_fixture.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

using testing::Line;
using testing::PostingRun;

// ---------------------------------------------------------------- template

struct ExpandCase {
  // Becomes the instance's test name through the lambda in INSTANTIATE_TEST_SUITE_P, so each name
  // must be unique and use only letters, digits or underscores.
  const char* name;
  std::string format;
  std::string expected;
};

class ExpandPostFormatTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPostFormatTest, ExpandsWithHeaderSubjectAndBody) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(ExpandPostFormat(c.format, "HDR", "SUBJ", "BODY"), c.expected);
}

// Each % pair is read left to right: "%%%Subject%" is first "%%", giving "%", then "%Subject%",
// giving SUBJ; in "%%%" the last "%" is left alone and dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPostFormatTest,
    ::testing::Values(
        ExpandCase{"DefaultTemplate", kDefaultPostFormat, "HDR\r\nSUB:SUBJ\r\nBODY/POST\r\n"},
        ExpandCase{"Empty", "", ""},
        ExpandCase{"NoPlaceholder", "plain text", "plain text"},
        ExpandCase{"DoublePercentIsOnePercent", "a%%b", "a%b"},
        ExpandCase{"NamesIgnoreCase", "%N%%header%|%SUBJECT%|%bOdY%", "\r\nHDR|SUBJ|BODY"},
        ExpandCase{"UnknownNameKeptWithoutPercents", "[%Date%]", "[Date]"},
        ExpandCase{"LoneTrailingPercentDropped", "end%", "end"},
        ExpandCase{"UnclosedNameKeptAsText", "x%Subject", "xSubject"},
        ExpandCase{"PercentThenPlaceholder", "%%%Subject%", "%SUBJ"},
        ExpandCase{"PairThenLoneTrailing", "%%%", "%"},
        ExpandCase{"NameWithSpaceIsUnknown", "%Sub ject%", "Sub ject"},
        ExpandCase{"ShiftJisTextKept", "\x95\xcf\x8a\xb7%n%%Header%", "\x95\xcf\x8a\xb7\r\nHDR"}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

// Values are inserted after their name is matched and never scanned again; in the second case
// "%Header%" becomes "a%", then "Subject%" is plain text followed by a lone "%" that is dropped.
TEST(ExpandPostFormat, InsertedValuesAreNeverExpandedAgain) {
  EXPECT_EQ(ExpandPostFormat(kDefaultPostFormat, "FABC,3", "100% sure", "see %Body% and %n%\r\n"),
            "FABC,3\r\nSUB:100% sure\r\nsee %Body% and %n%\r\n/POST\r\n");
  // A value that closes a "%" left open by the one before it stays apart too.
  EXPECT_EQ(ExpandPostFormat("%Header%Subject%", "a%", "zzz", ""), "a%Subject");
}

// ---------------------------------------------------------------- reply header

struct ReplyCase {
  const char* name;
  std::string target;
  std::string expected;
};

class ReplyHeaderTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyHeaderTest, FormsHeaderFromTarget) {
  EXPECT_EQ(ReplyHeader(GetParam().target), GetParam().expected);
}

// The forum is upper-cased and the room kept as written; a "Patio" field is skipped so the next
// field names the forum; without a fourth field only "FORUM,room" is given, and a target that does
// not start with "<Nifty" as a whole field gives an empty header.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyHeaderTest,
    ::testing::Values(
        ReplyCase{"ForumMessage", "<Nifty.fabc.3.12@niftyserve.or.jp>", "FABC,3\r\nRE:12"},
        ReplyCase{"PrefixIgnoresCase", "<NIFTY.FABC.3.12@niftyserve.or.jp>", "FABC,3\r\nRE:12"},
        ReplyCase{"Patio", "<Nifty.Patio.abc12345.1.5@niftyserve.or.jp>", "ABC12345,1\r\nRE:5"},
        ReplyCase{"PatioIgnoresCase", "<nifty.pATIO.abc12345.1.5@x>", "ABC12345,1\r\nRE:5"},
        ReplyCase{"RoomKeepsItsCase", "<Nifty.fabc.ab.7@x>", "FABC,ab\r\nRE:7"},
        ReplyCase{"NoMessageNumber", "<Nifty.fabc.12", "FABC,12"},
        ReplyCase{"NumberRunsToEndWithoutAt", "<Nifty.fabc.3.12>", "FABC,3\r\nRE:12>"},
        ReplyCase{"RunsOfDotsAreOneSeparator", "..<Nifty..fabc...3.12@x>", "FABC,3\r\nRE:12"},
        ReplyCase{"LeadingSpaceIsNotServiceId", " <Nifty.fabc.3.12@x>", ""},
        ReplyCase{"InternetMessageId", "<20240101.1234@example.com>", ""},
        ReplyCase{"PrefixMustBeWholeField", "<NiftyServe.fabc.3.12@x>", ""}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- new message

TEST(NewMessageHeader, UpperCasesTheWholeAnswerAndShowsSubjectAndBody) {
  // Answers are used in the order they were queued, one per NewMessageHeader call.
  testing::ScriptedPrompt prompt;
  prompt.Accept("fabc", "3");
  prompt.Accept("fxyz", "ab1");
  EXPECT_EQ(NewMessageHeader(prompt, "hello", "line\r\n"), "FABC,3");
  EXPECT_EQ(NewMessageHeader(prompt, "again", ""), "FXYZ,AB1");
  ASSERT_EQ(prompt.questions().size(), 2u);
  EXPECT_EQ(prompt.questions()[0].subject, "hello");
  EXPECT_EQ(prompt.questions()[0].body, "line\r\n");
}

// A cancel, an empty forum and an empty room each give an empty header, which the caller treats as
// a cancelled message.
TEST(NewMessageHeader, CancelledOrEmptyAnswerGivesEmptyHeader) {
  testing::ScriptedPrompt prompt;
  prompt.Cancel();
  prompt.Accept("", "3");
  prompt.Accept("fabc", "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NewMessageHeader(prompt, "s", "b"), "") << "answer " << i;
}

// ---------------------------------------------------------------- per-message step

class WriteUploadBlockTest : public ::testing::Test {
 protected:
  // Runs before each test, so every Write in a test appends to the same file in the fixture's
  // temporary folder.
  void SetUp() override { r.context.outputFile = dir.Path("out.txt"); }

  // Runs the step for each message into one opened upload file.
  void Write(std::string_view subject, std::string_view body, std::string_view target) {
    // Opened in append mode and closed after each call, so Upload reads complete blocks and any
    // content written before.
    OutputFile upload(r.context.outputFile, OpenMode::Append);
    WriteUploadBlock(UploadSink{upload, r.context.postFormat, r.status, r.prompt}, subject, body, target);
    upload.Close();
  }
  std::string Upload() const { return dir.Read("out.txt"); }

  TempDir dir;
  PostingRun r;
};

// A matching target gives the header itself: the prompt is not asked and only the "converting"
// status is recorded.
TEST_F(WriteUploadBlockTest, ReplyIsWrittenWithoutAsking) {
  Write("Re: question", "Thank you.\r\n", "<Nifty.fabc.3.12@niftyserve.or.jp>");
  EXPECT_EQ(Upload(), "FABC,3\r\nRE:12\r\nSUB:Re: question\r\nThank you.\r\n/POST\r\n");
  EXPECT_TRUE(r.prompt.questions().empty());
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{Line(sjis::kStatusConverting, "Re: question")}));
}

// A leading space or an ordinary mail identifier is not a service identifier: the message is
// cancelled without asking and nothing is written.
TEST_F(WriteUploadBlockTest, TargetThatIsNotServiceIdIsCancelledWithoutAsking) {
  Write("Re: mail", "text\r\n", " <Nifty.fabc.3.12@x>");
  Write("Re: net", "text\r\n", "<abc@example.com>");
  EXPECT_EQ(Upload(), "");
  EXPECT_TRUE(r.prompt.questions().empty());
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{
                                  Line(sjis::kStatusConverting, "Re: mail"),
                                  Line(sjis::kStatusCancelled, "Re: mail"),
                                  Line(sjis::kStatusConverting, "Re: net"),
                                  Line(sjis::kStatusCancelled, "Re: net"),
                              }));
}

// An empty target means a new message: the first queued answer gives "FXYZ,5", the queued cancel
// drops the second message after it was shown.
TEST_F(WriteUploadBlockTest, NewMessageAskedThenWrittenOrCancelled) {
  r.prompt.Accept("fxyz", "5");
  r.prompt.Cancel();
  Write("hello", "First line\r\n", "");
  Write("dropped", "never written\r\n", "");
  EXPECT_EQ(Upload(), "FXYZ,5\r\nSUB:hello\r\nFirst line\r\n/POST\r\n");
  ASSERT_EQ(r.prompt.questions().size(), 2u);
  EXPECT_EQ(r.prompt.questions()[1].subject, "dropped");
  EXPECT_EQ(r.prompt.questions()[1].body, "never written\r\n");
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{
                                  Line(sjis::kStatusConverting, "hello"),
                                  Line(sjis::kStatusConverting, "dropped"),
                                  Line(sjis::kStatusCancelled, "dropped"),
                              }));
}

// "<Nifty.g.22" has no message number, so its header is "G,22" with no RE line; the template adds
// no line end, so the two blocks run together.
TEST_F(WriteUploadBlockTest, AppendsAfterExistingContentWithNothingBetweenBlocks) {
  dir.Write("out.txt", "earlier block\r\n");
  r.context.postFormat = "%Header%:%Subject%";  // no line end of its own
  Write("a", "", "<Nifty.f.1.1@x>");
  Write("b", "", "<Nifty.g.22");
  EXPECT_EQ(Upload(), "earlier block\r\nF,1\r\nRE:1:aG,22:b");
}

TEST_F(WriteUploadBlockTest, ValuesHoldingPercentSignsReachTheFileUnchanged) {
  Write("100% sure %Subject%", "%Body%\r\n%%\r\n", "<Nifty.fabc.3.12@x>");
  EXPECT_EQ(Upload(), "FABC,3\r\nRE:12\r\nSUB:100% sure %Subject%\r\n%Body%\r\n%%\r\n/POST\r\n");
}

TEST_F(WriteUploadBlockTest, LargeBodyIsWrittenWhole) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "line " + std::to_string(i) + "\r\n";
  Write("big", body, "<Nifty.fabc.3.12@x>");
  EXPECT_EQ(Upload(), "FABC,3\r\nRE:12\r\nSUB:big\r\n" + body + "/POST\r\n");
}

}  // namespace
}  // namespace lw
