#include "posting/upload_block.h"

#include <functional>
#include <optional>
#include <string>

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "run/message_id.h"

namespace lw {

namespace {

// Walks the template once, handing each piece of the block to `emit` in
// order, and calling `emitBody` where the body goes. The values are emitted
// whole and never looked at again, so a "%" in a subject or body cannot be
// taken for a placeholder.
template <typename Emit, typename EmitBody>
void ExpandInto(std::string_view format, std::string_view header, std::string_view subject, EmitBody&& emitBody,
                Emit&& emit) {
  std::size_t at = 0;
  for (;;) {
    // "%" (0x25) is below every Shift_JIS trail byte, so a plain byte search
    // cannot land inside a double-byte character.
    const std::size_t open = format.find('%', at);
    if (open == std::string_view::npos) {
      emit(format.substr(at));
      return;
    }
    emit(format.substr(at, open - at));
    const std::size_t close = format.find('%', open + 1);
    if (close == std::string_view::npos) {
      // A lone "%" at the end names nothing; it is dropped.
      emit(format.substr(open + 1));
      return;
    }
    const std::string_view name = format.substr(open + 1, close - open - 1);
    if (name.empty()) {
      emit("%");
    } else if (EqualsIgnoreAsciiCase(name, "n")) {
      emit("\r\n");
    } else if (EqualsIgnoreAsciiCase(name, "Header")) {
      emit(header);
    } else if (EqualsIgnoreAsciiCase(name, "Subject")) {
      emit(subject);
    } else if (EqualsIgnoreAsciiCase(name, "Body")) {
      emitBody();
    } else {
      // An unknown name is kept as plain text, so a typo in the template
      // shows up in the upload file instead of vanishing.
      emit(name);
    }
    at = close + 1;
  }
}

}  // namespace

std::string SubjectStatusLine(std::string_view mark, std::string_view subject) {
  std::string line;
  line.reserve(mark.size() + subject.size());
  line.append(mark);
  line.append(subject);
  return line;
}

std::string ExpandPostFormat(std::string_view format, std::string_view header, std::string_view subject,
                             std::string_view body) {
  std::string block;
  block.reserve(format.size() + header.size() + subject.size() + body.size());
  const auto append = [&block](std::string_view piece) { block.append(piece); };
  ExpandInto(format, header, subject, [&] { append(body); }, append);
  return block;
}

std::string ReplyHeader(std::string_view replyTarget) {
  const std::optional<RoomMessageRef> ref = ParseRoomMessageId(replyTarget);
  if (!ref) return {};
  std::string header = AsciiUpper(ref->forum);
  header.push_back(',');
  header.append(ref->room);
  if (!ref->number.empty()) {
    header.append("\r\nRE:");
    header.append(ref->number);
  }
  return header;
}

std::string NewMessageHeader(NewMessagePrompt& prompt, std::string_view subject, std::string_view body) {
  const std::optional<NewMessageAnswer> answer = prompt.Ask(subject, body);
  // A prompt that hands back an empty part has not really been answered; a
  // block addressed to nowhere would only be refused by the service.
  if (!answer || answer->forum.empty() || answer->room.empty()) return {};
  // The whole line is upper-cased, room included, so an answer typed in
  // lower case reaches the service the way it writes forum names itself.
  return AsciiUpper(answer->forum + "," + answer->room);
}

namespace {

// The block's status lines and header; its body is written by `writeBody`.
BlockOutcome WriteBlock(const UploadSink& upload, std::string_view subject, std::string_view replyTarget,
                        const std::string& header, const std::function<void(OutputFile&)>& writeBody) {
  if (header.empty()) {
    upload.status.AddStatusLine(SubjectStatusLine(sjis::kStatusCancelled, subject));
    const bool undecided = replyTarget.empty() && upload.newMessagePrompt.AnswersExhausted();
    return undecided ? BlockOutcome::Unanswered : BlockOutcome::Cancelled;
  }
  upload.file.MarkBoundary();
  ExpandInto(
      upload.postFormat, header, subject, [&upload, &writeBody] { writeBody(upload.file); },
      [&upload](std::string_view piece) {
        if (!piece.empty()) upload.file.Write(piece);
      });
  return BlockOutcome::Written;
}

}  // namespace

BlockOutcome WriteUploadBlock(const UploadSink& upload, std::string_view subject, std::string_view body,
                              std::string_view replyTarget) {
  upload.status.AddStatusLine(SubjectStatusLine(sjis::kStatusConverting, subject));
  // A message that names a target is never put to the user, even when the
  // target turns out not to be one of the service's messages.
  const std::string header = replyTarget.empty() ? NewMessageHeader(upload.newMessagePrompt, subject, body)
                                                 : ReplyHeader(replyTarget);
  // Straight into the writer's buffer: a message can be large, and there is
  // no need for a second copy of its body.
  return WriteBlock(upload, subject, replyTarget, header, [body](OutputFile& file) {
    if (!body.empty()) file.Write(body);
  });
}

BlockOutcome WriteReplyBlock(const UploadSink& upload, std::string_view subject, std::string_view replyTarget,
                             const std::function<void(OutputFile&)>& writeBody) {
  upload.status.AddStatusLine(SubjectStatusLine(sjis::kStatusConverting, subject));
  return WriteBlock(upload, subject, replyTarget, ReplyHeader(replyTarget), writeBody);
}

}  // namespace lw
