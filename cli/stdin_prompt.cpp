#include "cli/stdin_prompt.h"

#include <optional>
#include <string>

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/process.h"

namespace lw {

namespace {

// One line without its LF (and a CR before it, for answers piped from a file
// written on the service's side). Nothing when the input is already at its
// end; a last line without LF still counts.
std::optional<std::string> ReadAnswerLine(std::FILE* in) {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Show(std::FILE* out, std::string_view utf8) { WriteUserText(out, utf8); }

// The body is CR LF text; a terminal wants LF alone.
std::string BodyForTerminal(std::string_view sjisBody) {
  std::string text = SjisToUtf8(sjisBody);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown.push_back(text[i]);
  }
  if (!shown.empty() && shown.back() != '\n') shown.push_back('\n');
  return shown;
}

}  // namespace

StdinNewMessagePrompt::StdinNewMessagePrompt(std::FILE* in, std::FILE* out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

// The answers arrive in the terminal's encoding, UTF-8, while the core works
// in Shift_JIS; they are converted before they are returned. Forum names and
// room numbers are ASCII in practice, so the conversion normally changes
// nothing, but a Japanese character typed by mistake then reaches the upload
// file as the service would read it rather than as UTF-8 bytes.
//
// Piped answers are strictly one line per prompted message, so that a script
// can line its answers up with the messages. An answer there that lacks a
// forum or a room cannot be asked again without eating the next message's
// line; it cancels that message instead, which writes nothing for it. On a
// terminal the question simply stays open, as the dialog does.
std::optional<NewMessageAnswer> StdinNewMessagePrompt::Ask(std::string_view subject, std::string_view body) {
  if (exhausted_) return std::nullopt;
  if (interactive_) {
    Show(out_, "\n");
    Show(out_, SjisToUtf8(sjis::kNewMsgLead));
    Show(out_, "\n");
    Show(out_, SjisToUtf8(sjis::kNewMsgSubject));
    Show(out_, " ");
    Show(out_, SjisToUtf8(subject));
    Show(out_, "\n");
    Show(out_, SjisToUtf8(sjis::kNewMsgAsk));
    Show(out_, "\n");
  }
  for (;;) {
    if (interactive_) {
      Show(out_, "FORUM,ROOM (? = text, empty = cancel)> ");
      std::fflush(out_);
    }
    std::optional<std::string> line = ReadAnswerLine(in_);
    if (!line) {
      if (interactive_) Show(out_, "\n");
      exhausted_ = true;
      return std::nullopt;
    }
    if (line->empty()) return std::nullopt;
    if (interactive_ && *line == "?") {
      Show(out_, BodyForTerminal(body));
      continue;
    }
    const std::size_t comma = line->find(',');
    if (comma != std::string::npos) {
      NewMessageAnswer answer{Utf8ToSjis(std::string_view(*line).substr(0, comma)),
                              Utf8ToSjis(std::string_view(*line).substr(comma + 1))};
      if (!answer.forum.empty() && !answer.room.empty()) return answer;
    }
    if (!interactive_) return std::nullopt;
  }
}

}  // namespace lw
