/*
 * Checks NextWord against a table of lines: each case gives a delimiter and a starting position,
 * then calls NextWord once per step and compares both the returned word and the position it
 * leaves. Starts outside the line (0, past its end, -1) give an empty word and -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/next_word.h"

namespace lw {
namespace {

struct Step {
  std::string word;
  // -1 once the line is used up, otherwise where the next scan begins: 5 after "abc" in "abc d".
  long long position;  // after the call
};

struct ScanCase {
  std::string line;
  char delimiter;
  long long start;
  std::vector<Step> steps;
};

TEST(NextWord, ScansWordsAndMovesThePosition) {
  const std::vector<ScanCase> cases = {
      // The last byte of the line alone is never returned as a word.
      {"abc d", ' ', 1, {{"abc", 5}, {"", -1}, {"", -1}}},
      {"  ab  cd", ' ', 1, {{"ab", 6}, {"cd", -1}}},
      {"abc", ' ', 1, {{"abc", -1}}},
      {"abc ", ' ', 1, {{"abc", -1}}},
      {"a b", ' ', 3, {{"", -1}}},
      {"x.y@z", '.', 1, {{"x", 3}, {"y@z", -1}}},
      {"x.y@z", '@', 1, {{"x.y", 5}, {"", -1}}},
      {"   ", ' ', 1, {{"", -1}}},
      {"", ' ', 1, {{"", -1}}},
      {"abc", ' ', 0, {{"", -1}}},
      {"abc", ' ', 4, {{"", -1}}},
      {"abc", ' ', -1, {{"", -1}}},
  };
  for (const auto& c : cases) {
    // The position carries from step to step, so each call resumes where the previous one left
    // off.
    long long position = c.start;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(NextWord(c.delimiter, c.line, position), c.steps[i].word) << "[" << c.line << "] step " << i;
      EXPECT_EQ(position, c.steps[i].position) << "[" << c.line << "] step " << i;
    }
  }
}

}  // namespace
}  // namespace lw
