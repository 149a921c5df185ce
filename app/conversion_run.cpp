#include "app/conversion_run.h"

#include "app/same_file_refusal.h"
#include "encoding/ascii_text.h"
#include "encoding/sjis_literals.h"
#include "logimport/convert_log.h"
#include "platform/code_page.h"
#include "platform/path_rules.h"
#include "platform/path_syntax.h"
#include "posting/convert_export_file.h"
#include "posting/convert_mailbox.h"
#include "run/errors.h"

namespace lw {

namespace {

std::string ForStatus(std::string_view path) { return Utf8ToSjis(path); }

}  // namespace

bool RunConversion(SessionState& session, const RunServices& services) {
  const Settings& settings = services.settings;

  // 1. The input: as chosen before, or from the mailbox choice.
  bool mailbox = false;
  if (session.InputFileName.empty()) {
    if (settings.RWno) {
      std::optional<std::string> chosen = services.chooser.ChooseInputFile(settings.LogDir);
      if (!chosen) return false;
      session.InputFileName = *chosen;
    } else if (settings.RWdraft) {
      session.InputFileName = settings.DatulaDir + kPathSeparator + "draft.mbx";
      mailbox = true;
    } else {
      session.InputFileName = settings.DatulaDir + kPathSeparator + "sent.mbx";
      mailbox = true;
    }
  }

  // 2. The kind of conversion from the extension.
  const bool isLog = EqualsIgnoreAsciiCase(Extension(session.InputFileName), settings.LogExt);
  const std::string& targetExt = isLog ? settings.ImpExt : settings.UpExt;
  std::string_view targetFolder = isLog ? settings.ImpDir : settings.UpDir;
  session.Mode = mailbox ? ConversionMode::MailboxPosting
                 : isLog ? ConversionMode::LogImport
                         : ConversionMode::ExportPosting;

  // 3. The output beside the input, or in the target folder.
  session.OutputFileName = ChangeExtKeepCase(session.InputFileName, targetExt);
  if (!targetFolder.empty()) {
    while (!targetFolder.empty() && kSeparators.find(targetFolder.back()) != std::string_view::npos)
      targetFolder.remove_suffix(1);
    session.OutputFileName =
        std::string(targetFolder) + kPathSeparator + std::string(FileNamePart(session.OutputFileName));
  }

  // 4. What the run is about to do.
  services.status.AddStatusLine(std::string(sjis::kStatusInput) + ForStatus(session.InputFileName));
  services.status.AddStatusLine(std::string(sjis::kStatusOutput) + ForStatus(session.OutputFileName));
  services.status.AddStatusLine(sjis::kStatusStart);

  // Appending to the file being read (or, for the mailbox, to the index it
  // rewrites or the temporary index beside it) would destroy it; refuse
  // before touching anything.
  RefuseSameFile(session.InputFileName, session.OutputFileName);
  if (mailbox) {
    const auto [index, temporary] = MailboxCompanionFiles(session.InputFileName);
    RefuseSameFile(index, session.OutputFileName);
    RefuseSameFile(temporary, session.OutputFileName);
    // The temporary index is written and the index replaced; neither may
    // turn out to be the mailbox itself, nor the one the other.
    RefuseSameFile(session.InputFileName, index);
    RefuseSameFile(session.InputFileName, temporary);
    RefuseSameFile(index, temporary);
  }

  // 5. The one converter.
  ConversionContext context{settings, services.status, services.newMessagePrompt, services.sjisConv,
                            services.progress};
  context.inputFile = session.InputFileName;
  context.outputFile = session.OutputFileName;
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
  if (services.undecided != nullptr) {
    services.undecided->unanswered += context.undecided.unanswered;
    services.undecided->unreadable += context.undecided.unreadable;
  }
  services.status.AddStatusLine(sjis::kStatusDone);
  return true;
}

}  // namespace lw
