/*
 * Gives the program its process surroundings on Windows: standard streams, arguments, paths,
 * environment, console output and process checks. Text from the system is taken through wide calls
 * and converted with win::ToUtf8, so characters outside the ANSI code page survive. Console output
 * goes through WriteConsoleW, and other output is written as raw bytes.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"

// shellapi.h is left out by the lean windows.h.
#include <shellapi.h>

namespace lw {

void SettleProcessSurroundings() {
  // A stream started without a handle reads or writes nothing, on the null
  // device. There are no SIGPIPE or SIGXFSZ here: a failed write is already
  // an error the program handles.
  struct Stream {
    std::FILE* file;
    const char* mode;
  };
  for (const Stream& stream : {Stream{stdin, "r"}, Stream{stdout, "w"}, Stream{stderr, "w"}}) {
    // _get_osfhandle gives -1 for a stream with no handle behind it, and such a stream is reopened
    // on NUL in its mode.
    if (_get_osfhandle(_fileno(stream.file)) == -1) std::freopen("NUL", stream.mode, stream.file);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The narrow argv has already lost every character outside the ANSI code
  // page; the wide command line has them all.
  std::vector<std::string> arguments;
  int count = 0;
  // Entry 0 is the program name and is skipped like argv[0]. If parsing fails, the narrow argv is
  // used instead, and the block is released with LocalFree.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(win::ToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::string ProgramPath(const char* argv0) {
  std::wstring buffer(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A result that fills the whole buffer may be cut short, so argv0 is returned in that case.
  if (n == 0 || n >= buffer.size()) return argv0;
  buffer.resize(n);
  return win::ToUtf8(buffer);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const wchar_t* value = ::_wgetenv(win::Widen(name).c_str());
  // A variable set to the empty text counts as unset.
  if (value == nullptr || *value == L'\0') return std::nullopt;
  return win::ToUtf8(value);
}

std::string HomeFolder() {
  if (auto profile = EnvironmentVariable("USERPROFILE")) return *profile;
  return {};
}

std::string UserConfigFolder() { return {}; }

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, so a null result means the stream is not a console.
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

bool IsInteractive(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

void WriteUserText(std::FILE* stream, std::string_view utf8) {
  HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  // Bytes already buffered in the stream are flushed first, so they appear before this text.
  std::fflush(stream);
  const std::wstring wide = win::Widen(utf8);
  const wchar_t* p = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
    // Writes at most 8192 wide characters per call, and stops quietly on an error or when nothing
    // was written, so the loop cannot spin forever.
    if (!::WriteConsoleW(console, p, chunk, &written, nullptr) || written == 0) return;
    p += written;
    left -= written;
  }
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool ProcessIsAlive(long pid) {
  // A missing pid, zero or below, is reported as alive, so no caller takes it for a dead process.
  if (pid <= 0) return true;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Only ERROR_INVALID_PARAMETER means no such process. Any other refusal, such as access denied,
  // counts as alive.
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

std::string HostName() {
  wchar_t name[256];
  DWORD size = sizeof name / sizeof name[0];
  // size goes in as the capacity of 256 and comes back as the length without the terminator. On
  // failure the result falls back to "localhost".
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return "localhost";
  return win::ToUtf8(std::wstring_view(name, size));
}

}  // namespace lw
