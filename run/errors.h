// The one family of failures that ends a run. Every message is Shift_JIS text,
// ready for the status window or a message box (the CLI decodes it for display).
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lw {

class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& sjisMessage) : std::runtime_error(sjisMessage) {}
};

// A file could not be opened, read, written or closed.
class FileError : public AppError {
 public:
  FileError(const std::string& sjisMessage, int systemError)
      : AppError(sjisMessage), systemError_(systemError) {}
  int systemError() const { return systemError_; }

 private:
  int systemError_;
};

// Text that had to be read as a number or a date and could not be.
class NotNumberOrDateError : public AppError {
 public:
  using AppError::AppError;
};

// The settings store could not be read or written.
class StoreError : public AppError {
 public:
  using AppError::AppError;
  StoreError(const std::string& sjisMessage, std::string sjisCause)
      : AppError(sjisMessage), cause_(std::move(sjisCause)) {}
  // What the system said, naming the file, when the store could not be
  // written; empty when the message says it all.
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};

// Fills the "%s" and "%d" placeholders of a message pattern with the values,
// in order; placeholders left over stay as they stand. An inserted value is
// never scanned again, so a file name holding "%d" is kept as it is.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> values);
inline std::string FormatMessage(std::string_view pattern, std::string_view value) {
  return FormatMessage(pattern, {value});
}

// "'%s' は整数ではありません" and its kin, thrown as NotNumberOrDateError.
[[noreturn]] void ThrowNotNumberOrDate(std::string_view pattern, std::string_view value);

}  // namespace lw
