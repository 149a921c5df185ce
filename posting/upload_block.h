// The upload file's format: the template language, the Header value of a
// reply or a new message, and the per-message step of both posting
// converters. The converters open the upload file with
// OutputFile(OutputFileName, OpenMode::Append) and pass it here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "run/new_message_prompt.h"
#include "run/status_list.h"

namespace lw {

// Where the blocks of one posting run go, with what each block reports to.
struct UploadSink {
  OutputFile& file;
  std::string_view postFormat;
  StatusList& status;
  NewMessagePrompt& newMessagePrompt;
};

std::string ExpandPostFormat(std::string_view format, std::string_view header, std::string_view subject,
                             std::string_view body);
// "FORUM,room" (and CR LF "RE:n" for a message number), or empty when the
// target is not a message id of the service.
std::string ReplyHeader(std::string_view replyTarget);
// Asks the prompt; empty when cancelled.
std::string NewMessageHeader(NewMessagePrompt& prompt, std::string_view subject, std::string_view body);

// A status line about one message: its mark ("変換中：", "変換取消：") and
// its subject.
std::string SubjectStatusLine(std::string_view mark, std::string_view subject);

// What became of one message.
enum class BlockOutcome {
  Written,     // its block is in the upload file
  Cancelled,   // the user cancelled it, or its reply target is no service id
  Unanswered,  // the prompt had nobody left to answer: nothing was decided
};

// Adds "変換中：" + subject, forms the Header value, and writes the expanded
// template or reports "変換取消：" + subject (also for an unanswered message).
// Each block starts at a boundary mark of the upload file, so a write that
// fails inside a block leaves the file ending after the previous one.
BlockOutcome WriteUploadBlock(const UploadSink& upload, std::string_view subject, std::string_view body,
                              std::string_view replyTarget);

// The same for a reply (a non-empty `replyTarget`: nobody is asked) whose
// body is too large to hold: `writeBody` writes it into the upload file where
// the template places it.
BlockOutcome WriteReplyBlock(const UploadSink& upload, std::string_view subject, std::string_view replyTarget,
                             const std::function<void(OutputFile&)>& writeBody);

}  // namespace lw
