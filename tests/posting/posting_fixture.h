// A run of a posting converter without a window: a scripted new-message
// prompt that records what it was shown, a status list in memory, and the
// context that ties them to a run.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "encoding/sjisconv.h"
#include "run/conversion_context.h"
#include "run/new_message_prompt.h"
#include "tests/support/converter_rig.h"

namespace lw::testing {

class ScriptedPrompt : public NewMessagePrompt {
 public:
  struct Question {
    std::string subject;
    std::string body;
  };

  // Queues the answer to the next question; nothing means "cancel".
  void Accept(std::string forum, std::string room) {
    answers_.push_back(NewMessageAnswer{std::move(forum), std::move(room)});
  }
  void Cancel() { answers_.push_back(std::nullopt); }

  std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) override {
    questions_.push_back({std::string(subject), std::string(body)});
    if (answers_.empty()) {
      ADD_FAILURE() << "asked about a message nobody expected: " << subject;
      return std::nullopt;
    }
    std::optional<NewMessageAnswer> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  const std::vector<Question>& questions() const { return questions_; }
  std::size_t unusedAnswers() const { return answers_.size(); }

 private:
  std::deque<std::optional<NewMessageAnswer>> answers_;
  std::vector<Question> questions_;
};

// Everything a posting converter needs; the file names are set by the test.
using PostingRun = ConverterRig<ScriptedPrompt>;

// A status line as the converters form it: a Shift_JIS mark and the subject.
inline std::string Line(std::string_view mark, std::string_view subject) {
  return std::string(mark) + std::string(subject);
}

}  // namespace lw::testing
