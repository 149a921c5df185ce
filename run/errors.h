// The one family of failures that ends a run. Every message is Shift_JIS text,
// ready for the status window or a message box (the CLI decodes it for display).
#pragma once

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
class ConversionError : public AppError {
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

// Fills the first "%s" or "%d" of a message pattern with a value; the rest of
// the pattern is copied as it stands.
std::string FormatMessage(std::string_view pattern, std::string_view value);

// "'%s' は整数ではありません" and its kin, thrown as ConversionError.
[[noreturn]] void ThrowConversionError(std::string_view pattern, std::string_view value);

}  // namespace lw
