// What the fuzz targets share: a scratch folder for the files a converter
// reads and writes, prompts that answer or cancel, and a failing check that
// libFuzzer reports as a crash with its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/sjisconv.h"
#include "run/conversion_context.h"
#include "run/import_format.h"
#include "run/new_message_prompt.h"
#include "tests/support/converter_rig.h"

namespace lw::fuzz {

// A folder that lives as long as the fuzzing process.
const std::string& ScratchDir();
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
void RemoveFile(const std::string& path);

// Splits a text into lines as the program's text reader does (LF ends a
// line, CR before it dropped, lone CR dropped, 0x1A at a line start ends).
std::vector<std::string> TextLines(std::string_view bytes);
// Splits at CR LF only; the written files end every line that way.
std::vector<std::string> CrLfLines(std::string_view bytes);
// Splits at LF only, as a standard mail file's lines end.
std::vector<std::string> LfLines(std::string_view bytes);

[[noreturn]] void Fail(const char* what);
inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

class ScriptedPrompt : public NewMessagePrompt {
 public:
  explicit ScriptedPrompt(bool accept) : accept_(accept) {}
  std::optional<NewMessageAnswer> Ask(std::string_view, std::string_view) override {
    ++asked;
    if (!accept_) return std::nullopt;
    return NewMessageAnswer{"fz", "1"};
  }
  int asked = 0;

 private:
  bool accept_;
};

// One converter run between two scratch files, with a prompt that answers
// every question or cancels every one.
struct ConverterRun : testing::ConverterRig<ScriptedPrompt> {
  ConverterRun(std::string input, std::string output, bool accept) : ConverterRig(accept) {
    context.inputFile = std::move(input);
    context.outputFile = std::move(output);
  }
};

// A log import of one fuzz input (at least one byte): the first byte picks
// the header switches, the rest is the log, written to the scratch folder;
// the import file `outputName` there starts out missing.
struct LogImportRun : ConverterRun {
  LogImportRun(const std::uint8_t* data, std::size_t size, const std::string& outputName)
      : ConverterRun(ScratchDir() + "/in.log", ScratchDir() + "/" + outputName, true),
        switches(data[0]),
        log(reinterpret_cast<const char*>(data + 1), size - 1) {
    WriteFile(context.inputFile, log);
    RemoveFile(context.outputFile);
    settings.MyID = "me00001";
    settings.DispGraph = switches & 1;
    settings.NiftyHeader = switches & 2;
    settings.RichSubject = switches & 4;
    settings.NoDupRe = switches & 8;
    settings.NewsLower = switches & 16;
    settings.References = switches & 32;
  }
  // Imports the log in `format`, with no user ID when switch 64 says so;
  // true when an unreadable date ended the run.
  bool Import(ImportFormat format);
  const std::uint8_t switches;
  const std::string_view log;
};

}  // namespace lw::fuzz
