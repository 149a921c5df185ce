// Asks the user where a message that replies to nothing should be posted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw {

struct NewMessageAnswer {
  std::string forum;  // exactly as typed, never empty
  std::string room;   // exactly as typed, never empty
};

class NewMessagePrompt {
 public:
  virtual ~NewMessagePrompt() = default;
  // Shows the message's subject (and, on request, its body) and returns the
  // forum and room, or nothing when the user cancels. Both texts Shift_JIS.
  virtual std::optional<NewMessageAnswer> Ask(std::string_view subject, std::string_view body) = 0;
  // True once nobody is left to answer (the answers' input has ended). A
  // question that then returns nothing was never decided: unlike a cancel,
  // the message stays where it was for a later run. A dialog always has a
  // person in front of it, so by default this is never the case.
  virtual bool AnswersExhausted() const { return false; }
};

}  // namespace lw
