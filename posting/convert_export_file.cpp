// Posting from a file of messages exported from Datula. Each message is a
// header block up to the first empty line, that empty line, the body, and a
// line of 74 asterisks (or the end of the file for the last one). Only the
// "Subject:" and "In-Reply-To:" lines of the header block are used; the text
// is taken byte for byte, without any code conversion. Every message goes to
// WriteUploadBlock, in file order.
#include "posting/convert_export_file.h"

#include <string>

#include "encoding/sjis_literals.h"
#include "platform/append_journal.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "posting/upload_block.h"
#include "run/errors.h"

namespace lw {

namespace {

constexpr std::size_t kSeparatorLength = 74;
// Header values longer than this are cut.
constexpr std::size_t kMaxHeaderValue = 255;

// At most kMaxHeaderValue bytes of `value`, cut by bytes: the exported file's
// values are taken as Datula wrote them, and the upload format counts bytes.
std::string_view CutHeaderValue(std::string_view value) { return value.substr(0, kMaxHeaderValue); }

// Takes "Subject:" and "In-Reply-To:" from one header line. The key is the
// line's first word (leading spaces skipped, up to the next space) and must
// match exactly; the value is what follows the key and one space.
void ReadHeaderLine(std::string_view line, std::string& subject, std::string& replyTarget) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  std::size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view key = line.substr(start, end - start);
  std::string* target = nullptr;
  if (key == "Subject:") {
    target = &subject;
  } else if (key == "In-Reply-To:") {
    target = &replyTarget;
  } else {
    return;
  }
  const std::string_view rest = end < line.size() ? line.substr(end + 1) : std::string_view();
  target->assign(CutHeaderValue(rest));
}

}  // namespace

bool IsSeparatorLine(std::string_view line) {
  return line.size() == kSeparatorLength && line.find_first_not_of('*') == std::string_view::npos;
}

void ConvertExportFile(ConversionContext& context) {
  LineReader input(context.inputFile, LineRules::Text);
  // The blocks of one run go into the upload file all together or not at all.
  JournaledAppend upload(context.outputFile, context.status);
  const UploadSink sink{upload.out(), context.postFormat, context.status, context.newMessagePrompt};

  // A view of the last line survives the reader's look-ahead for the end.
  std::string_view line;
  std::string subject;
  std::string replyTarget;
  std::string body;
  while (!input.AtEnd()) {
    subject.clear();
    replyTarget.clear();
    // A read at the end gives the empty line, so a header block that runs
    // to the end of the file ends there too.
    input.ReadLine(line);
    while (!line.empty()) {
      ReadHeaderLine(line, subject, replyTarget);
      input.ReadLine(line);
    }

    body.clear();
    input.ReadLine(line);
    while (!IsSeparatorLine(line) && !input.AtEnd()) {
      body.append(line);
      body.append("\r\n");
      input.ReadLine(line);
    }
    // The last message of a file without a closing separator keeps its last
    // line; a closing separator is never part of a body.
    if (input.AtEnd() && !IsSeparatorLine(line)) {
      body.append(line);
      body.append("\r\n");
    }

    if (WriteUploadBlock(sink, subject, body, replyTarget) == BlockOutcome::Unanswered) ++context.undecided.unanswered;
    if (context.progress != nullptr) context.progress->Progress(input.BytesConsumed(), input.FileSizeAtOpen());
  }

  input.Close();
  upload.Commit();
}

}  // namespace lw
