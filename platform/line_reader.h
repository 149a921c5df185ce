// The one line reader for every text input: a file read through a large
// buffer (the next one read ahead on another thread), cut into lines by the
// rules of its kind, with only the current line held in memory.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"

namespace lw {

// How a text file is cut into lines.
enum class LineRules {
  // The program's text files: a line ends at LF, a CR before the LF is not
  // part of it, a CR without LF is dropped, and a byte 0x1A at the start of a
  // line ends the input.
  Text,
  // Another program's file that must be copied faithfully: a line ends at LF
  // and loses only a CR right before that LF (or right before the physical
  // end); every other byte, 0x1A and lone CRs included, belongs to the line.
  Faithful,
};

// The first CR, LF or `stop` byte in [p, end), or end.
const char* FindLineBreak(const char* p, const char* end, char stop);

// Reads a file line by line through a large buffer, holding only the current
// line in memory whatever the file's size.
//
// What stays valid: the view that ReadLine(std::string_view&) gives points
// into the reader and stays valid until the next ReadLine call, Close, or
// the reader's end of life, whichever comes first. AtEnd, BytesConsumed and
// FileSizeAtOpen never invalidate it, so a caller may look ahead for the end
// while it still holds the last line.
class LineReader {
 public:
  LineReader(const std::string& path, LineRules rules = LineRules::Text);

  // Reads the next line into `line`. At the end of the input it gives the
  // empty line and returns false.
  bool ReadLine(std::string_view& line);
  // Same, copying the line.
  bool ReadLine(std::string& line);

  // The run of lines from here on that may be copied as they stand, so that
  // a caller that would copy them one by one can take them in one piece:
  // each lies whole in the buffer, ends in CR LF, holds no other CR and no
  // byte `stop`, does not begin with the end-of-text byte 0x1A, and
  // `plain(line)` (the line without its end) holds. Returns them with their
  // line ends, as a view of the buffer valid until the next read; empty when
  // the next line is not such a line. Text rules only.
  std::string_view ReadRawLines(char stop, bool (*plain)(std::string_view line));

  // True when no line is left to read. It may read ahead from the file, into
  // a buffer other than the one the last line's view points into.
  bool AtEnd();

  // Bytes of the file consumed so far, and its size when opened.
  std::uint64_t BytesConsumed() const { return consumed_; }
  std::uint64_t FileSizeAtOpen() const { return size_; }

  void Close() {
    // A read still running must end before its file does.
    if (ahead_.valid()) ahead_.wait();
    file_.Close();
  }

 private:
  bool Fill();  // false at physical end
  bool ReadLineSlow(std::string_view& line);
  std::string_view FinishLine(const char* begin, std::size_t length, bool endedByLf);

  FileHandle file_;
  LineRules rules_;
  std::vector<char> buffer_;
  // The buffer filled before the current one: the last line handed out may
  // still lie in it when AtEnd reads ahead.
  std::vector<char> previous_;
  // A large file is read one buffer ahead, on another thread, while the
  // caller works through the current one: `ahead_` gives the number of bytes
  // read into `aheadBuffer_` (or the read's failure).
  std::vector<char> aheadBuffer_;
  std::future<std::size_t> ahead_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool physicalEnd_ = false;
  bool logicalEnd_ = false;
  std::uint64_t consumed_ = 0;
  std::uint64_t size_ = 0;
  std::string spill_;    // a line that crosses the buffer's end
  std::string cleaned_;  // a line with lone CRs removed
};

}  // namespace lw
