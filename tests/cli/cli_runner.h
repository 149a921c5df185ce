// Runs logwright-cli as other tools do: arguments, standard input from a
// text, standard output and error captured, the exit status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lw::testing {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `environment` is put before the command, e.g. "LOGWRIGHT_REGISTRY=/x".
inline CliResult RunCliRaw(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "",
                           const std::string& environment = "") {
  const std::string in = dir.Write(".cli-stdin", input);
  std::string command = environment + " " + ShellQuote(LOGWRIGHT_CLI);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " <" + ShellQuote(in) + " >" + ShellQuote(dir.Path(".cli-stdout")) + " 2>" +
             ShellQuote(dir.Path(".cli-stderr"));
  int status = std::system(command.c_str());
  CliResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = dir.Read(".cli-stdout");
  result.err = dir.Read(".cli-stderr");
  return result;
}

}  // namespace lw::testing
