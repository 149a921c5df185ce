#include "app/conversion_run.h"

#include "app/run_plan.h"
#include "app/same_file_refusal.h"
#include "encoding/sjis_literals.h"
#include "logimport/convert_log.h"
#include "logimport/import_writer.h"
#include "platform/code_page.h"
#include "posting/convert_export_file.h"
#include "posting/convert_mailbox.h"
#include "run/errors.h"

namespace lw {

namespace {

std::string ForStatus(std::string_view path) { return Utf8ToSjis(path); }

}  // namespace

std::optional<UndecidedMessages> RunConversion(SessionState& session, const RunServices& services,
                                              OpenFileChooser& chooser) {
  const Settings& settings = services.settings;

  // 1. The input: as chosen before, or asked for, or (empty) the mailbox.
  if (session.InputFileName.empty() && settings.RWno) {
    std::optional<std::string> chosen = chooser.ChooseInputFile(settings.LogDir);
    if (!chosen) return std::nullopt;
    session.InputFileName = *chosen;
  }

  // 2. What the run is going to do.
  const RunPlan plan = PlanRun(session.InputFileName, settings);
  session.InputFileName = plan.input;
  session.OutputFileName = plan.output;
  session.Mode = plan.mode;

  // 3. What the run is about to do.
  services.status.AddStatusLine(std::string(sjis::kStatusInput) + ForStatus(plan.input));
  services.status.AddStatusLine(std::string(sjis::kStatusOutput) + ForStatus(plan.output));
  services.status.AddStatusLine(sjis::kStatusStart);

  // 4. Refusals, before touching anything. Appending to the file being read
  // (or, for the mailbox, to the index it rewrites or the temporary index
  // beside it) would destroy it.
  RefuseSameFile(plan.input, plan.output);
  for (const std::string& companion : plan.companions) RefuseSameFile(companion, plan.output);
  // The temporary index is written and the index replaced; neither may turn
  // out to be the mailbox itself, nor the one the other.
  for (std::size_t i = 0; i < plan.companions.size(); ++i) {
    RefuseSameFile(plan.input, plan.companions[i]);
    for (std::size_t j = i + 1; j < plan.companions.size(); ++j) RefuseSameFile(plan.companions[i], plan.companions[j]);
  }
  // Messages of one format added to a file of another would make a file
  // that no reader reads whole.
  if (plan.mode == ConversionMode::LogImport) {
    const std::optional<ImportFormat> existing = ExistingImportFormat(plan.output);
    if (existing && *existing != plan.format)
      throw AppError(FormatMessage(sjis::kErrOtherImportFormat, ForStatus(plan.output)));
  }

  // 5. The one converter.
  ConversionContext context{services};
  context.inputFile = session.InputFileName;
  context.outputFile = session.OutputFileName;
  context.importFormat = plan.format;
  context.postFormat = session.PostFormat;
  context.mailDomain = session.MailDomain;
  switch (session.Mode) {
    case ConversionMode::MailboxPosting:
      ConvertMailbox(context);
      // The next Start derives the mailbox path from the settings again.
      session.InputFileName.clear();
      break;
    case ConversionMode::LogImport:
      ConvertLog(context);
      break;
    case ConversionMode::ExportPosting:
      ConvertExportFile(context);
      break;
  }

  // 6. Done.
  services.status.AddStatusLine(sjis::kStatusDone);
  return context.undecided;
}

}  // namespace lw
