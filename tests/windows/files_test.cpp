// Files on Windows: the Win32 error codes reach the user as the same texts as
// elsewhere, names in any script open through the wide API, and the atomic
// replacement and same-file test work on Windows' own terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/sjis_literals.h"
#include "platform/file_access.h"
#include "platform/file_error.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/replace_file.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

struct ErrorCase {
  int code;
  std::string_view text;
};

TEST(WindowsFiles, Win32ErrorsMapToTheFileErrorTexts) {
  const std::vector<ErrorCase> cases = {
      {ERROR_FILE_NOT_FOUND, sjis::kErrFileNotFound},    {ERROR_PATH_NOT_FOUND, sjis::kErrFileNotFound},
      {ERROR_INVALID_NAME, sjis::kErrInvalidFileName},    {ERROR_TOO_MANY_OPEN_FILES, sjis::kErrTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, sjis::kErrAccessDenied},      {ERROR_SHARING_VIOLATION, sjis::kErrAccessDenied},
      {ERROR_DISK_FULL, sjis::kErrDiskFull},              {ERROR_HANDLE_DISK_FULL, sjis::kErrDiskFull},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(FileErrorMessage(c.code), c.text) << c.code;
  EXPECT_EQ(FileErrorMessage(ERROR_CRC), "I/O \x83G\x83\x89\x81[ (23)");
}

// The text of the FileError that opening `path` for reading throws.
std::string OpenFailure(const std::string& path) {
  try {
    LineReader reader(path);
  } catch (const FileError& e) {
    return e.what();
  }
  return "opened";
}

TEST(WindowsFiles, FailuresOfRealCallsCarryTheirTexts) {
  TempDir dir;
  EXPECT_EQ(OpenFailure(dir.Path("missing.log")), sjis::kErrFileNotFound);
  EXPECT_EQ(OpenFailure(dir.Path("no\\such\\folder\\a.log")), sjis::kErrFileNotFound);
  EXPECT_EQ(OpenFailure(dir.Path("bad<name>.log")), sjis::kErrInvalidFileName);
  EXPECT_EQ(OpenFailure(dir.path()), sjis::kErrAccessDenied);  // a folder is no file

  // Held open without sharing by another program: access denied.
  const std::string locked = dir.Write("locked.txt", "x");
  HANDLE holder = ::CreateFileW(win::WidePath(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  try {
    OutputFile out(locked, OpenMode::Append);
    ADD_FAILURE() << "wrote to a file another program holds";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), sjis::kErrAccessDenied);
    EXPECT_EQ(e.systemError(), ERROR_SHARING_VIOLATION);
  }
  ::CloseHandle(holder);
}

TEST(WindowsFiles, NamesInAnyScriptOpenThroughTheWideApi) {
  TempDir dir;
  // Greek and Hangul have no form in code page 932.
  const std::string name = dir.Path("\xce\xa9mega-\xed\x95\x9c.log");
  {
    OutputFile out(name, OpenMode::Append);
    out.WriteLine("first");
    out.Close();
  }
  {
    OutputFile out(name, OpenMode::Append);  // appends, never truncates
    out.WriteLine("second");
    out.Close();
  }
  LineReader reader(name);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ReadAt(OpenForReading(name), 7, 6), "second");
}

TEST(WindowsFiles, ReplacementTakesThePlaceOfAnExistingFile) {
  TempDir dir;
  const std::string target = dir.Write("sent.idx", "old\r\n");
  ReplaceFileAtomically(target, dir.Path("sent.$$$"), [](OutputFile& out) { out.WriteLine("new"); });
  EXPECT_EQ(dir.Read("sent.idx"), "new\r\n");
  EXPECT_FALSE(FileExists(dir.Path("sent.$$$")));

  // A failure half-way leaves the target and no temporary file.
  EXPECT_THROW(ReplaceFileAtomically(target, dir.Path("sent.$$$"),
                                     [](OutputFile& out) {
                                       out.WriteLine("half");
                                       ThrowFileError(ERROR_CRC);
                                     }),
               FileError);
  EXPECT_EQ(dir.Read("sent.idx"), "new\r\n");
  EXPECT_FALSE(FileExists(dir.Path("sent.$$$")));
}

TEST(WindowsFiles, SameFileThroughOtherSpellings) {
  TempDir dir;
  const std::string file = dir.Write("Log.txt", "x");
  std::string otherSpelling = dir.path() + "\\.\\LOG.TXT";
  for (char& c : otherSpelling)
    if (c == '/') c = '\\';
  EXPECT_TRUE(SameExistingFile(file, otherSpelling));
  EXPECT_TRUE(SameFile(file, otherSpelling));
  EXPECT_FALSE(SameExistingFile(file, dir.Write("other.txt", "x")));
  EXPECT_FALSE(SameExistingFile(file, dir.Path("missing.txt")));
}

}  // namespace
}  // namespace lw
