// What a program gets from its surroundings, the same way on every platform:
// its arguments and its own path (UTF-8; on Windows from the wide command
// line, so a name in any script arrives whole), the environment, the user's
// configuration folder, and the standard streams.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

// Opens the standard streams that the caller left closed on the null
// device, so that no file a run opens can take their place (the input log
// read as answers, the import file receiving status lines). Where the
// system has them, makes a reader that went away (SIGPIPE) and a file-size
// limit (SIGXFSZ) arrive as write errors (EPIPE, EFBIG) that the program
// handles, instead of killing it in the middle of a file. First thing in
// main.
void SettleProcessSurroundings();

// The command-line arguments after the program name, as UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The full path of the running program; `argv0` when the system can't say.
std::string ProgramPath(const char* argv0);

// An environment variable as UTF-8; nothing when it is unset or empty.
std::optional<std::string> EnvironmentVariable(const char* name);

// The folder for this user's configuration files ($XDG_CONFIG_HOME, else
// ~/.config); empty on Windows, where settings live in the registry and the
// ini file beside the program.
std::string UserConfigFolder();

// The user's home folder; empty when unknown.
std::string HomeFolder();

// This process's id, and this machine's name ("localhost" when the system
// does not say): what makes a delivery name unique on a machine and across
// machines.
long ProcessId();
std::string HostName();

// False only when this machine has no process of that id: a file named
// after a process that is gone belongs to nobody. (An id taken again by a
// new process reads as alive, which errs on the side of keeping.)
bool ProcessIsAlive(long pid);

// Makes the standard streams carry bytes unchanged (on Windows they would
// otherwise turn LF into CR LF), so the output is the same everywhere.
void UseBinaryStandardStreams();

// True when the stream is a terminal or console rather than a pipe or file.
bool IsInteractive(std::FILE* stream);

// Writes UTF-8 text for the user: the bytes as they are to a pipe or a file;
// on a Windows console, the characters through the console's wide API, so
// they show in any console code page.
void WriteUserText(std::FILE* stream, std::string_view utf8);

}  // namespace lw
