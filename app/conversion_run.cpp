#include "app/conversion_run.h"

#include <algorithm>
#include <vector>

#include "encoding/display_codec.h"
#include "encoding/sjis_literals.h"
#include "encoding/sjis_text.h"
#include "logimport/convert_log.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/os_files.h"
#include "platform/path_syntax.h"
#include "posting/convert_export_file.h"
#include "posting/convert_mailbox.h"

namespace lw {

namespace {

// Paths here are UTF-8, where no separator and no "." can be the second
// byte of a character, so plain byte searches are exact.
std::size_t NameStart(std::string_view path) {
  std::size_t end = path.find_last_of(kFolderEnds);
  return end == std::string_view::npos ? 0 : end + 1;
}

std::string ForStatus(std::string_view path) { return Utf8ToSjis(path); }

}  // namespace

std::string_view FolderPart(std::string_view path) { return path.substr(0, NameStart(path)); }

std::string_view FileNamePart(std::string_view path) { return path.substr(NameStart(path)); }

std::string_view Extension(std::string_view path) {
  std::string_view name = FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string ChangeExt(std::string_view path, std::string_view extension) {
  std::string_view old = Extension(path);
  std::string out(path.substr(0, path.size() - old.size()));
  out.append(extension);
  return out;
}

std::string ChangeExtKeepCase(std::string_view path, std::string_view extension) {
  std::string_view old = Extension(path);
  bool upper = AsciiUpper(old) == old;
  return ChangeExt(path, upper ? AsciiUpper(extension) : AsciiLower(extension));
}

std::string ExpandLongName(const std::string& path) {
  std::string_view folder = FolderPart(path);
  std::string_view pattern = FileNamePart(path);
  if (pattern.empty()) return path;
  std::optional<std::string> first = os::FirstMatchingName(folder, pattern);
  if (!first) return path;
  return std::string(folder) + *first;
}

bool RunConversion(ConversionContext& context, OpenFileChooser& chooser) {
  RunState& run = context.run;
  const Settings& settings = context.settings;

  // 1. The input: as chosen before, or from the mailbox choice.
  bool mailbox = false;
  if (run.InputFileName.empty()) {
    if (settings.RWno) {
      std::optional<std::string> chosen = chooser.ChooseInputFile(settings.LogDir);
      if (!chosen) return false;
      run.InputFileName = *chosen;
    } else if (settings.RWdraft) {
      run.InputFileName = settings.DatulaDir + kPathSeparator + "draft.mbx";
      mailbox = true;
    } else {
      run.InputFileName = settings.DatulaDir + kPathSeparator + "sent.mbx";
      mailbox = true;
    }
  }

  // 2. The kind of conversion from the extension.
  const bool isLog = EqualsIgnoreAsciiCase(Extension(run.InputFileName), settings.LogExt);
  const std::string& targetExt = isLog ? settings.ImpExt : settings.UpExt;
  std::string_view targetFolder = isLog ? settings.ImpDir : settings.UpDir;
  run.Mode = mailbox ? ConversionMode::MailboxPosting : isLog ? ConversionMode::LogImport : ConversionMode::ExportPosting;

  // 3. The output beside the input, or in the target folder.
  run.OutputFileName = ChangeExtKeepCase(run.InputFileName, targetExt);
  if (!targetFolder.empty()) {
    while (!targetFolder.empty() && kSeparators.find(targetFolder.back()) != std::string_view::npos)
      targetFolder.remove_suffix(1);
    run.OutputFileName = std::string(targetFolder) + kPathSeparator + std::string(FileNamePart(run.OutputFileName));
  }

  // 4. What the run is about to do.
  context.status.AddStatusLine(std::string(sjis::kStatusInput) + ForStatus(run.InputFileName));
  context.status.AddStatusLine(std::string(sjis::kStatusOutput) + ForStatus(run.OutputFileName));
  context.status.AddStatusLine(sjis::kStatusStart);

  // Appending to the file being read (or, for the mailbox, to the index
  // that the run rewrites) would destroy it; refuse before touching either.
  RefuseSameFile(run.InputFileName, run.OutputFileName);
  if (mailbox) RefuseSameFile(ChangeExt(run.InputFileName, ".idx"), run.OutputFileName);

  // 5. The one converter.
  switch (run.Mode) {
    case ConversionMode::MailboxPosting:
      ConvertMailbox(context);
      break;
    case ConversionMode::LogImport:
      ConvertLog(context);
      break;
    case ConversionMode::ExportPosting:
      ConvertExportFile(context);
      break;
  }

  // 6. Done.
  context.status.AddStatusLine(sjis::kStatusDone);
  return true;
}

}  // namespace lw
