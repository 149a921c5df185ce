// The new-message prompt of the command line: one answer per prompted
// message on standard input. "FORUM,ROOM" (split at the first comma) accepts,
// an empty line cancels. Once the input has ended (or was never there: a job
// started with standard input closed), nobody is left to answer: the
// message is not posted, and unlike a cancelled one a mailbox entry stays
// waiting. On a terminal the subject is shown first, and an answer with an
// empty part is asked again.
#pragma once

#include <cstdio>

#include "run/new_message_prompt.h"

namespace lw {

class StdinNewMessagePrompt : public NewMessagePrompt {
 public:
  // `in` gives the answers; `out` shows the questions when `interactive`.
  StdinNewMessagePrompt(std::FILE* in, std::FILE* out, bool interactive);
  std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override;
  bool AnswersExhausted() const override { return exhausted_; }

 private:
  std::FILE* in_;
  std::FILE* out_;
  bool interactive_;
  bool exhausted_ = false;
};

}  // namespace lw
