/*
 * Settles a run's input, mode, import format, companion files and output from the chosen input and
 * the settings, reading and writing nothing. An empty input means the mailbox in DatulaDir. The
 * input's extension, compared with LogExt, decides both the mode and which extension and folder
 * the output gets.
 */
#include "app/run_plan.h"

#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/path_rules.h"
#include "platform/path_syntax.h"
#include "posting/convert_mailbox.h"

namespace lw {

namespace {

std::string ImportExtension(const Settings& settings, ImportFormat format) {
  // Example: with ImpExt still at its default, Mbox gives ".mbox" and Maildir ".maildir". A
  // changed ImpExt is used for every format, and Datula always uses ImpExt.
  if (format == ImportFormat::Datula || settings.ImpExt != Settings{}.ImpExt) return settings.ImpExt;
  return format == ImportFormat::Mbox ? ".mbox" : ".maildir";
}

std::string OutputName(const std::string& input, const std::string& extension, std::string_view folder) {
  std::string output = ChangeExtKeepCase(input, extension);
  if (folder.empty()) return output;
  while (!folder.empty() && kSeparators.find(folder.back()) != std::string_view::npos) folder.remove_suffix(1);
  return std::string(folder) + kPathSeparator + std::string(FileNamePart(output));
}

}  // namespace

UnknownImportFormatError::UnknownImportFormatError(std::string_view value)
    : AppError(FormatMessage(sjis::kErrUnknownImportFormat, Utf8ToSjis(value))), value_(value) {}

RunPlan PlanRun(std::string_view input, const Settings& settings) {
  RunPlan plan;
  const bool mailbox = input.empty();
  // RWno is not looked at here: any empty input is taken as the draft or sent mailbox.
  plan.input = mailbox ? settings.DatulaDir + kPathSeparator + (settings.RWdraft ? "draft.mbx" : "sent.mbx")
                       : std::string(input);
  // The extension decides the target, also for a mailbox (whose mode stays).
  const bool isLog = EqualsIgnoreAsciiCase(Extension(plan.input), settings.LogExt);
  plan.mode = mailbox ? ConversionMode::MailboxPosting
              : isLog ? ConversionMode::LogImport
                      : ConversionMode::ExportPosting;
  if (mailbox) {
    const auto [index, temporary] = MailboxCompanionFiles(plan.input);
    plan.companions = {index, temporary};
  }
  if (plan.mode == ConversionMode::LogImport) {
    // Only a log import parses the format, so an unknown ImportFormat never blocks a posting.
    const std::optional<ImportFormat> format = ParseImportFormat(settings.ImportFormat);
    if (!format) throw UnknownImportFormatError(settings.ImportFormat);
    plan.format = *format;
  }
  // A mailbox whose extension is LogExt keeps format Datula, so its output takes ImpExt unchanged.
  plan.output = isLog ? OutputName(plan.input, ImportExtension(settings, plan.format), settings.ImpDir)
                      : OutputName(plan.input, settings.UpExt, settings.UpDir);
  return plan;
}

}  // namespace lw
