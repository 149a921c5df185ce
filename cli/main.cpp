// logwright-cli: the conversion run without a window.
//
//   logwright-cli [--registry FILE] [--ini FILE] [--account CAPTION] [--set NAME=VALUE]... [INPUT]...
//
// Each INPUT is converted as if it had been chosen and Start pressed; with no
// INPUT the mailbox that the settings choose is converted. The status list
// goes to standard output in UTF-8, an error to standard error; on a
// terminal, standard error also shows a progress line while a file is read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/conversion_run.h"
#include "app/run_plan.h"
#include "app/settings_store.h"
#include "app/window_rules.h"
#include "cli/stdin_prompt.h"
#include "cli/terminal_progress.h"
#include "encoding/ascii_text.h"
#include "encoding/sjisconv.h"
#include "platform/code_page.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "run/errors.h"

namespace lw {
namespace {

constexpr std::string_view kVersion = "1.2";

constexpr std::string_view kUsage =
    "Usage: logwright-cli [--registry FILE] [--ini FILE] [--account CAPTION]\n"
    "                     [--set NAME=VALUE]... [INPUT]...\n"
    "\n"
    "Converts each INPUT as the Start button would: a file whose extension is\n"
    "LogExt is imported into a Datula import file, any other file is turned into\n"
    "an upload file. Without INPUT, the Datula mailbox that the settings choose\n"
    "(RWoutbox: sent.mbx, RWdraft: draft.mbx in DatulaDir) is posted.\n"
    "\n"
    "  --registry FILE    the settings store (default: $LOGWRIGHT_REGISTRY, else\n"
    "                     ${XDG_CONFIG_HOME:-~/.config}/logwright/registry.reg;\n"
    "                     on Windows the registry, HKEY_CURRENT_USER)\n"
    "  --ini FILE         the ini file with the PostFormat template and MailDomain\n"
    "                     (default: logwright.ini beside the program, else\n"
    "                     ${XDG_CONFIG_HOME:-~/.config}/logwright/logwright.ini)\n"
    "  --account CAPTION  the Datula account of that caption (letter case aside)\n"
    "                     for this call: DatulaAccount and DatulaDir from it.\n"
    "                     Accounts come from the settings store, else from the\n"
    "                     registry of a Datula run under Wine ($WINEPREFIX,\n"
    "                     default ~/.wine)\n"
    "  --set NAME=VALUE   use VALUE for the setting NAME in this call only (VALUE\n"
    "                     as stored: \"1\"/\"0\" for a switch); nothing is saved\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "A message that replies to nothing asks for its forum and room: one line\n"
    "FORUM,ROOM per such message on standard input; an empty line cancels that\n"
    "message. Once standard input has ended, such messages are not posted and\n"
    "stay waiting in the mailbox; standard error says how many.\n"
    "\n"
    "Exit status: 0 done, 1 a run failed (the error is on standard error) or the\n"
    "status lines could not be written, 2 usage.\n";

class UsageError : public std::exception {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Prints each status line once it can no longer change: the last line may
// still be replaced or extended, so it waits for the next line or the end.
//
// The status lines report on the run; they are not its job. A line that
// cannot be written (the reader went away, a full device) never stops the
// conversion: the failure is kept, the lines after it are dropped, and the
// program says so once the run's files are complete.
class PrintingStatusList : public StatusList {
 public:
  explicit PrintingStatusList(std::FILE* out) : out_(out) {}

  void AddStatusLine(std::string_view text) override {
    Flush();
    last_.assign(text);
    pending_ = true;
  }
  std::string GetLastStatusLine() const override { return last_; }
  void SetLastStatusLine(std::string_view text) override {
    last_.assign(text);
    pending_ = true;
  }
  void AppendToLastStatusLine(std::string_view tail) override {
    last_.append(tail);
    pending_ = true;
  }

  void Flush() {
    if (!pending_) return;
    pending_ = false;
    if (failure_ != 0) return;
    std::string line = SjisToUtf8(last_);
    line.push_back('\n');
    errno = 0;
    WriteUserText(out_, line);
    if (std::fflush(out_) != 0 || std::ferror(out_) != 0) failure_ = errno != 0 ? errno : EIO;
  }

  // The system's error number of the first line that could not be written;
  // 0 when every line was.
  int failure() const { return failure_; }

 private:
  std::FILE* out_;
  std::string last_;
  bool pending_ = false;
  int failure_ = 0;
};

// With RWno the run would ask for a file; the command line names its files
// instead, so this is never asked.
class NoFileChooser : public OpenFileChooser {
 public:
  std::optional<std::string> ChooseInputFile(const std::string&) override { return std::nullopt; }
};

struct Options {
  std::optional<std::string> registry;
  std::optional<std::string> ini;
  std::optional<std::string> account;
  std::vector<std::pair<const SettingField*, std::string>> overrides;
  std::vector<std::string> inputs;
  bool help = false;
  bool version = false;
};

const SettingField* FindSetting(std::string_view name) {
  for (const SettingField& field : kSettingFields)
    if (EqualsIgnoreAsciiCase(field.name, name)) return &field;
  return nullptr;
}

Options ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  bool optionsEnded = false;
  const std::size_t count = arguments.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view arg = arguments[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if (arg.empty()) throw UsageError("an INPUT is empty");
      options.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string> inlineValue;
    if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = std::string(arg.substr(eq + 1));
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= count) throw UsageError(std::string(name) + " needs a value");
      return arguments[++i];
    };
    if (name == "--help" && !inlineValue) {
      options.help = true;
    } else if (name == "--version" && !inlineValue) {
      options.version = true;
    } else if (name == "--registry") {
      options.registry = value();
      if (options.registry->empty()) throw UsageError("--registry needs a file name");
    } else if (name == "--ini") {
      options.ini = value();
      if (options.ini->empty()) throw UsageError("--ini needs a file name");
    } else if (name == "--account") {
      options.account = value();
    } else if (name == "--set") {
      std::string assignment = value();
      std::size_t eq = assignment.find('=');
      if (eq == std::string::npos) throw UsageError("--set takes NAME=VALUE, not '" + assignment + "'");
      const SettingField* field = FindSetting(std::string_view(assignment).substr(0, eq));
      if (field == nullptr) throw UsageError("no setting is named '" + assignment.substr(0, eq) + "'");
      options.overrides.emplace_back(field, assignment.substr(eq + 1));
    } else {
      throw UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  return options;
}

// What the user must know after the run besides its own error: status
// lines that were lost, and messages left undecided. Returns the exit status
// the run ends with.
int Conclude(int runStatus, const PrintingStatusList& status, const UndecidedMessages& undecided,
             bool mailbox) {
  if (undecided.unanswered > 0) {
    std::fprintf(stderr,
                 mailbox ? "logwright-cli: %zu new message(s) left waiting in the mailbox: standard input "
                           "ended before their FORUM,ROOM answer\n"
                         : "logwright-cli: %zu new message(s) not posted: standard input ended before their "
                           "FORUM,ROOM answer\n",
                 undecided.unanswered);
  }
  if (undecided.unreadable > 0) {
    std::fprintf(stderr,
                 "logwright-cli: %zu waiting message(s) left waiting in the mailbox: their stored text is "
                 "not whole yet (Datula may still be writing the mailbox)\n",
                 undecided.unreadable);
  }
  if (status.failure() != 0) {
    std::fprintf(stderr, "logwright-cli: the status lines could not be written to standard output: %s\n",
                 std::strerror(status.failure()));
    return 1;
  }
  return runStatus;
}

// --help and --version: text that cannot be written is a failure too.
int PrintText(std::string_view text) {
  errno = 0;
  WriteUserText(stdout, text);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "logwright-cli: standard output could not be written: %s\n", std::strerror(error));
  return 1;
}

int Usage(const std::string& message) {
  WriteUserText(stderr, "logwright-cli: " + message + "\nTry 'logwright-cli --help'.\n");
  return 2;
}

int Run(int argc, char** argv) {
  UseBinaryStandardStreams();
  Options options;
  try {
    options = ParseArguments(ProgramArguments(argc, argv));
  } catch (const UsageError& e) {
    return Usage(e.what());
  }
  if (options.help) return PrintText(kUsage);
  if (options.version) return PrintText("logwright-cli " + std::string(kVersion) + "\n");

  PrintingStatusList status(stdout);
  UndecidedMessages undecided;
  const bool mailbox = options.inputs.empty();
  try {
    SettingsStore store(options.registry ? *options.registry : DefaultRegistryPath());
    Settings settings;
    store.LoadSettings(settings);
    if (options.account && !PickAccount(store.ReadDatulaAccounts(), *options.account, settings))
      return Usage("no Datula account is captioned '" + *options.account + "'");
    for (const auto& [field, text] : options.overrides) ApplySettingText(settings, *field, text);
    if (options.inputs.empty() && settings.RWno)
      return Usage("no INPUT given, and RWno is selected, so there is no mailbox to convert");
    // A setting that makes any of the runs impossible stops the call before
    // the first one writes anything.
    try {
      if (options.inputs.empty()) PlanRun({}, settings);
      for (const std::string& input : options.inputs) PlanRun(ExpandLongName(input), settings);
    } catch (const UnknownImportFormatError& e) {
      return Usage("ImportFormat '" + e.value() + "' is none of " + std::string(kImportFormatNames));
    }

    // Both programs share one ini file, named after the desktop program.
    std::string programFolder(FolderPart(ProgramPath(argv[0])));
    std::string iniPath = options.ini ? *options.ini : DefaultIniPath(programFolder + "logwright");
    SessionState session;
    session.PostFormat = LoadPostFormat(iniPath);
    session.MailDomain = LoadMailDomain(iniPath);

    StdinNewMessagePrompt prompt(stdin, stderr, IsInteractive(stdin));
    TAutoSjisConv sjisConv;
    NoFileChooser chooser;
    // Declared in the try block: on a failure the progress line is gone
    // before the error is printed.
    TerminalProgress progress(stderr);
    ProgressClearingStatus shownStatus(status, progress);
    ProgressClearingPrompt clearPrompt(prompt, progress);
    const RunServices services{settings, shownStatus, clearPrompt, sjisConv, &progress};
    auto run = [&] {
      if (const std::optional<UndecidedMessages> left = RunConversion(session, services, chooser)) {
        undecided.unanswered += left->unanswered;
        undecided.unreadable += left->unreadable;
      }
    };

    if (options.inputs.empty()) {
      run();
    } else {
      for (const std::string& input : options.inputs) {
        session.InputFileName = ExpandLongName(input);
        run();
      }
    }
    status.Flush();
    return Conclude(0, status, undecided, mailbox);
  } catch (const StoreError& e) {
    status.Flush();
    WriteUserText(stderr, SjisToUtf8(e.what()) + "\n");
    if (!e.cause().empty()) WriteUserText(stderr, "  " + SjisToUtf8(e.cause()) + "\n");
    return Conclude(1, status, undecided, mailbox);
  } catch (const AppError& e) {
    status.Flush();
    WriteUserText(stderr, SjisToUtf8(e.what()) + "\n");
    return Conclude(1, status, undecided, mailbox);
  } catch (const std::exception& e) {
    status.Flush();
    WriteUserText(stderr, std::string(e.what()) + "\n");
    return Conclude(1, status, undecided, mailbox);
  }
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  lw::SettleProcessSurroundings();
  return lw::Run(argc, argv);
}
