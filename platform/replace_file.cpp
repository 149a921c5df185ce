#include "platform/replace_file.h"

#include "platform/file_error.h"
#include "platform/path_rules.h"

namespace lw {

void ReplaceFileAtomically(const std::string& target, const std::string& temporaryStem,
                           const std::function<void(OutputFile&)>& produce) {
  const std::string resolved = FollowLinks(target);
  switch (os::KindOf(resolved)) {
    case os::EntryKind::Missing: break;
    case os::EntryKind::Other: ThrowNotRegularFile(target);
    case os::EntryKind::RegularFile:
      // Renaming over a file needs only the folder's permission; a file the
      // user made read-only says it is not to be changed.
      if (!os::MayWrite(resolved)) ThrowAccessDenied();
      break;
  }
  std::string temporary;
  FileHandle file(os::CreateUniqueFile(std::string(FolderPart(resolved)), FileNamePart(temporaryStem), resolved,
                                       temporary));
  try {
    OutputFile out(std::move(file));
    produce(out);
    out.Sync();
    out.Close();
    os::ReplaceWith(temporary, resolved);
  } catch (...) {
    os::RemoveQuietly(temporary);
    throw;
  }
}

}  // namespace lw
