/*
 * Runs ConvertExportFile on files in a scratch folder and checks the upload bytes, the status
 * lines and the questions put to the prompt. The converter cuts an export into messages and
 * appends one block per posted message. The fixture points the run's context at export.txt and
 * upload.txt, and Convert writes the input, converts and reads the upload back. Prompt answers or
 * a cancel are queued before converting. Two parameterised suites cover how the file is split into
 * messages and how a header block yields the subject and the reply target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/session_state.h"
#include "encoding/sjis_literals.h"
#include "posting/convert_export_file.h"
#include "run/errors.h"
#include "tests/posting/posting_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_example.h"

namespace lw {
namespace {

using testing::Line;
using testing::PostingRun;

// Bound to the converter's own separator constant, so every case builds separators exactly as the
// code under test matches them; the near-miss case sets it beside runs of 73 and 75 asterisks.
const std::string& kSep = kSeparatorLine;
// A reply target that the service accepts; gives the header "F,1" and "RE:2".
const std::string kReply = "In-Reply-To: <Nifty.f.1.2@niftyserve.or.jp>\r\n";

class ExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r.context.inputFile = dir.Path("export.txt");
    r.context.outputFile = dir.Path("upload.txt");
  }

  // Converts `input` and returns what the upload file then holds.
  std::string Convert(const std::string& input) {
    // The input is rewritten on every call but the upload is only read, so its content builds up
    // across calls within one test, as the append test relies on.
    dir.Write("export.txt", input);
    ConvertExportFile(r.context);
    return dir.Read("upload.txt");
  }

  TempDir dir;
  PostingRun r;
};

// The shared worked example is a reply whose target yields the FABC,3 header and a new message
// whose header comes from the prompt's answer. Both are written in file order in the default
// layout: header, SUB line, body, /POST.
TEST_F(ExportFileTest, WorkedExampleByteForByte) {
  r.prompt.Accept("fxyz", "5");
  const std::string upload = Convert(kWorkedExampleExport);
  EXPECT_EQ(upload,
            "FABC,3\r\n"
            "RE:12\r\n"
            "SUB:Re: question\r\n"
            "Thank you.\r\n"
            "/POST\r\n"
            "FXYZ,5\r\n"
            "SUB:hello\r\n"
            "First line\r\n"
            "Second line\r\n"
            "/POST\r\n");
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{Line(sjis::kStatusConverting, "Re: question"),
                                                        Line(sjis::kStatusConverting, "hello")}));
  // Only the message without a reply target asks; its question carries the subject and the body
  // with line ends kept.
  ASSERT_EQ(r.prompt.questions().size(), 1u);
  EXPECT_EQ(r.prompt.questions()[0].subject, "hello");
  EXPECT_EQ(r.prompt.questions()[0].body, "First line\r\nSecond line\r\n");
}

// How the file is cut into messages and what each message carries. The
// template shows the three values of every block between brackets.
struct SplitCase {
  const char* name;
  std::string input;
  std::string expected;
  int questions = 0;  // new messages; each is answered "q,9"
};

class ExportSplitTest : public ExportFileTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ExportSplitTest, WritesOneBlockPerMessage) {
  const SplitCase& c = GetParam();
  for (int i = 0; i < c.questions; ++i) r.prompt.Accept("q", "9");
  // The brackets and bars show where each block's header, subject and body begin and end, so an
  // empty subject or body shows as two adjacent marks.
  r.context.postFormat = "[%Header%|%Subject%|%Body%]%n%";
  EXPECT_EQ(Convert(c.input), c.expected);
  EXPECT_EQ(r.prompt.questions().size(), static_cast<std::size_t>(c.questions));
}

// Worked readings. The last message needs no separator and no final line end. An empty line right
// after a separator starts a message with no header block, so its lines become body and it goes to
// the prompt. A line of spaces does not end a header block. A bare LF ends a line, a lone CR is
// dropped so l, CR, 1 becomes l1, and byte 0x1A ends the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportSplitTest,
    ::testing::Values(
        SplitCase{"EmptyFile", "", ""},
        SplitCase{"LastMessageWithoutSeparatorOrLineEnd", "Subject: a\r\n" + kReply + "\r\nl1\r\nl2",
                  "[F,1\r\nRE:2|a|l1\r\nl2\r\n]\r\n"},
        SplitCase{"LastMessageWithoutSeparator", "Subject: a\r\n" + kReply + "\r\nl1\r\nl2\r\n",
                  "[F,1\r\nRE:2|a|l1\r\nl2\r\n]\r\n"},
        SplitCase{"EndsWithSeparator", "Subject: a\r\n" + kReply + "\r\nl1\r\n" + kSep + "\r\n",
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n"},
        SplitCase{"EndsWithSeparatorWithoutLineEnd", "Subject: a\r\n" + kReply + "\r\nl1\r\n" + kSep,
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n"},
        SplitCase{"SeparatorThenOneEmptyLineIsOneMoreMessage",
                  "Subject: a\r\n" + kReply + "\r\nl1\r\n" + kSep + "\r\n\r\n",
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n[Q,9||\r\n]\r\n", 1},
        SplitCase{"ThreeMessagesInFileOrder",
                  "Subject: one\r\n" + kReply + "\r\n1\r\n" + kSep + "\r\nSubject: two\r\n" + kReply + "\r\n2\r\n" +
                      kSep + "\r\nSubject: three\r\n" + kReply + "\r\n3\r\n",
                  "[F,1\r\nRE:2|one|1\r\n]\r\n[F,1\r\nRE:2|two|2\r\n]\r\n[F,1\r\nRE:2|three|3\r\n]\r\n"},
        SplitCase{"EmptyLineAfterSeparatorMakesHeaderLinesBody",
                  "Subject: a\r\n" + kReply + "\r\nl1\r\n" + kSep + "\r\n\r\nSubject: b\r\n" + kReply + "\r\nl2\r\n",
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n[Q,9||Subject: b\r\n" + kReply + "\r\nl2\r\n]\r\n", 1},
        SplitCase{"HeaderBlockRunsToEndOfFile", "Subject: a\r\n" + kReply, "[F,1\r\nRE:2|a|\r\n]\r\n"},
        SplitCase{"LineOfSpacesDoesNotEndHeaderBlock", "Subject: a\r\n   \r\n" + kReply + "\r\nl1\r\n",
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n"},
        SplitCase{"NearSeparatorsAreBodyLines",
                  "Subject: a\r\n" + kReply + "\r\n" + std::string(73, '*') + "\r\n" + std::string(75, '*') + "\r\n" +
                      kSep + " \r\nend\r\n",
                  "[F,1\r\nRE:2|a|" + std::string(73, '*') + "\r\n" + std::string(75, '*') + "\r\n" + kSep +
                      " \r\nend\r\n]\r\n"},
        SplitCase{"SeparatorRightAfterHeaderBlock", "Subject: a\r\n" + kReply + "\r\n" + kSep + "\r\n",
                  "[F,1\r\nRE:2|a|]\r\n"},
        SplitCase{"BareLfAndLoneCrAndEndOfFileMark",
                  "Subject: a\n" + kReply + "\nl\r1\n" + kSep + "\n\x1aSubject: ignored\r\n",
                  "[F,1\r\nRE:2|a|l1\r\n]\r\n"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// What a header block gives for the Subject value and the reply target.
struct HeaderCase {
  const char* name;
  std::string headers;
  std::string subject;  // as it reaches the status line
  bool posted;          // the reply target led somewhere
};

class ExportHeaderTest : public ExportFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ExportHeaderTest, ReadsSubjectAndReplyTarget) {
  const HeaderCase& c = GetParam();
  const std::string upload = Convert(c.headers + "\r\nbody\r\n");
  ASSERT_FALSE(r.status.lines().empty());
  EXPECT_EQ(r.status.lines()[0], Line(sjis::kStatusConverting, c.subject));
  // A usable target gives F,1 and RE:2 and a single converting line. Otherwise nothing is written,
  // and the same subject is reported again as cancelled.
  if (c.posted) {
    EXPECT_EQ(upload, "F,1\r\nRE:2\r\nSUB:" + c.subject + "\r\nbody\r\n/POST\r\n");
    EXPECT_EQ(r.status.lines().size(), 1u);
  } else {
    EXPECT_EQ(upload, "");
    EXPECT_EQ(r.status.lines(), (std::vector<std::string>{Line(sjis::kStatusConverting, c.subject),
                                                          Line(sjis::kStatusCancelled, c.subject)}));
  }
  // This holds in both branches: a target that leads nowhere cancels the message without asking.
  // Only the target decides whether a message posts, so the lower-case and glued Subject cases
  // still post with an empty subject.
  EXPECT_TRUE(r.prompt.questions().empty());
}

// Only Subject: followed by a space or the line end counts as the key, and one following space is
// dropped while any others are kept. A later Subject line replaces an earlier one, even an empty
// one. Percent signs are not expanded. The subject is cut at 255 bytes: 254 bytes plus a two-byte
// character is 256, so the trailing byte goes, while 253 plus two is 255 and stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportHeaderTest,
    ::testing::Values(
        HeaderCase{"Plain", "From: someone\r\nSubject: hi there\r\n" + kReply, "hi there", true},
        HeaderCase{"LowerCaseKeyIgnored", "subject: hi\r\n" + kReply, "", true},
        HeaderCase{"SecondSpaceKept", "Subject:  hi\r\n" + kReply, " hi", true},
        HeaderCase{"KeyAloneIsEmpty", "Subject: old\r\nSubject:\r\n" + kReply, "", true},
        HeaderCase{"GluedTextIsNotKey", "Subject:hi\r\n" + kReply, "", true},
        HeaderCase{"LeadingSpacesBeforeKey", "  Subject: hi\r\n" + kReply, "hi", true},
        HeaderCase{"LastLineWins", "Subject: first\r\n" + kReply + "Subject: second\r\n", "second", true},
        HeaderCase{"PercentSignsKept", "Subject: 100% %Body% %n%\r\n" + kReply, "100% %Body% %n%", true},
        HeaderCase{"LongSubjectCut", "Subject: " + std::string(300, 's') + "\r\n" + kReply, std::string(255, 's'),
                   true},
        HeaderCase{"CutCountsBytesEvenInsideACharacter",
                   "Subject: " + std::string(254, 's') + "\x8a\xbf\r\n" + kReply, std::string(254, 's') + "\x8a",
                   true},
        HeaderCase{"DoubleByteCharacterEndingAtLimitKept",
                   "Subject: " + std::string(253, 's') + "\x8a\xbf" + "tail\r\n" + kReply,
                   std::string(253, 's') + "\x8a\xbf", true},
        HeaderCase{"ReplyTargetWithLeadingSpace", "Subject: s\r\nIn-Reply-To:  <Nifty.f.1.2@x>\r\n", "s", false},
        HeaderCase{"ReplyTargetNotServiceId", "Subject: s\r\nIn-Reply-To: <1234@example.com>\r\n", "s", false}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(IsSeparatorLine, ExactlySeventyFourAsterisks) {
  EXPECT_TRUE(IsSeparatorLine(std::string(74, '*')));
  // Each near miss is within a byte of the rule: empty, 73 and 75 asterisks, 74 plus a trailing
  // space, a space before 73 (74 bytes, not all asterisks), and 37, a dash and 36 (also 74 bytes).
  for (const std::string& line : {std::string(), std::string(73, '*'), std::string(75, '*'),
                                  std::string(74, '*') + " ", " " + std::string(73, '*'),
                                  std::string(37, '*') + "-" + std::string(36, '*')})
    EXPECT_FALSE(IsSeparatorLine(line)) << line.size() << " bytes";
}

// The new message's question is cancelled, so it gets a cancelled status line and no block; the
// reply after the separator is still converted.
TEST_F(ExportFileTest, CancelledNewMessageWritesNothingAndRunGoesOn) {
  r.prompt.Cancel();
  const std::string upload = Convert("Subject: new\r\n\r\nx\r\n" + kSep + "\r\nSubject: re\r\n" + kReply + "\r\ny\r\n");
  EXPECT_EQ(upload, "F,1\r\nRE:2\r\nSUB:re\r\ny\r\n/POST\r\n");
  EXPECT_EQ(r.status.lines(), (std::vector<std::string>{Line(sjis::kStatusConverting, "new"),
                                                        Line(sjis::kStatusCancelled, "new"),
                                                        Line(sjis::kStatusConverting, "re")}));
}

TEST_F(ExportFileTest, EmptyInputCreatesUploadFileAndExistingOneIsAppendedTo) {
  Convert("");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("upload.txt")));
  EXPECT_EQ(dir.Read("upload.txt"), "");

  const std::string input = "Subject: a\r\n" + kReply + "\r\nl\r\n";
  dir.Write("upload.txt", "kept\r\n");
  // This run's result is discarded; the next Convert appends again, so the read shows both runs'
  // blocks after the kept line.
  Convert(input);
  // The same input twice puts its message in twice.
  EXPECT_EQ(Convert(input), "kept\r\nF,1\r\nRE:2\r\nSUB:a\r\nl\r\n/POST\r\nF,1\r\nRE:2\r\nSUB:a\r\nl\r\n/POST\r\n");
}

// No export.txt is written, so the run fails on its input before creating the upload or reporting
// any message.
TEST_F(ExportFileTest, MissingInputFailsBeforeUploadFileIsTouched) {
  EXPECT_THROW(ConvertExportFile(r.context), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("upload.txt")));
  EXPECT_TRUE(r.status.lines().empty());
}

// The folder is missing, so opening the upload fails; the empty status list shows this happens
// before the first message is reported.
TEST_F(ExportFileTest, UploadFileThatCannotBeOpenedIsFileError) {
  dir.Write("export.txt", "Subject: a\r\n" + kReply + "\r\nl\r\n");
  r.context.outputFile = dir.Path("no/such/folder/upload.txt");
  EXPECT_THROW(ConvertExportFile(r.context), FileError);
  EXPECT_TRUE(r.status.lines().empty());
}

}  // namespace
}  // namespace lw
