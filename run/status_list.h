// The run's ordered list of status lines (Shift_JIS text). Lines are only
// appended; the last one may be replaced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lw {

class StatusList {
 public:
  virtual ~StatusList() = default;
  virtual void AddStatusLine(std::string_view text) = 0;
  // The last line; empty when the list is empty.
  virtual std::string GetLastStatusLine() const = 0;
  // Replaces the last line (adds one when the list is empty).
  virtual void SetLastStatusLine(std::string_view text) = 0;
  // Same as SetLastStatusLine(GetLastStatusLine() + tail); a list may do it
  // without copying the line, which keeps a long row of marks cheap.
  virtual void AppendToLastStatusLine(std::string_view tail) {
    SetLastStatusLine(GetLastStatusLine() + std::string(tail));
  }
};

// The list held in memory, for the command line and the tests.
class MemoryStatusList : public StatusList {
 public:
  void AddStatusLine(std::string_view text) override { lines_.emplace_back(text); }
  std::string GetLastStatusLine() const override { return lines_.empty() ? std::string() : lines_.back(); }
  void SetLastStatusLine(std::string_view text) override {
    if (lines_.empty()) lines_.emplace_back();
    lines_.back().assign(text);
  }
  void AppendToLastStatusLine(std::string_view tail) override {
    if (lines_.empty()) lines_.emplace_back();
    lines_.back().append(tail);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace lw
