#include "platform/replace_file.h"

#include <algorithm>

#include "platform/file_error.h"
#include "platform/path_rules.h"

namespace lw {

void ReplaceFileAtomically(const std::string& target, const std::string& temporaryStem,
                           const std::function<void(OutputFile&)>& produce,
                           const std::function<void(const std::string& temporary)>& beforeRename) {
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
    if (beforeRename) beforeRename(temporary);
    os::ReplaceWith(temporary, resolved);
  } catch (...) {
    os::RemoveQuietly(temporary);
    throw;
  }
}

void RemoveAbandonedTemporaries(const std::string& target, const std::string& temporaryStem) noexcept {
  try {
    const std::string folder(FolderPart(FollowLinks(target)));
    const std::string prefix = std::string(FileNamePart(temporaryStem)) + ".";
    for (const std::string& name : os::FolderEntryNames(folder)) {
      // The unique ending that CreateUniqueFile gives (six letters or
      // digits here, eight hexadecimal digits on Windows).
      if (name.size() < prefix.size() + 6 || name.size() > prefix.size() + 8 || !name.starts_with(prefix)) continue;
      const bool unique = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
      if (unique) os::RemoveQuietly(folder + name);
    }
  } catch (...) {
    // Left for a later run.
  }
}

}  // namespace lw
