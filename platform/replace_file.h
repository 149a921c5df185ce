// Whole-file replacement that never leaves a half-written file.
#pragma once

#include <functional>
#include <string>

#include "platform/output_file.h"

namespace lw {

// Replaces `target` with the bytes `produce` writes, through a temporary
// file of its own: written whole, flushed to the disk, then renamed over the
// target in one step. The temporary file is new and uniquely named (the file
// name of `temporaryStem` and a unique ending), beside the file the target
// names, so any number of writers at once never meet on it. A symbolic link
// is written through: its target is replaced and the link stays. The new
// file keeps the old one's permission bits (a new target gets the usual
// ones, 0666 less the umask). A target that is something other than a
// regular file is refused, and one the user may not write is an error, not
// something silently replaced. A failure at any point leaves the target as
// it was and removes the temporary file. Throws FileError.
//
// `beforeRename`, when given, is called with the temporary file's path once
// it is complete and on the disk, right before the rename: the last moment
// at which a caller whose commit is this rename can record what is coming.
void ReplaceFileAtomically(const std::string& target, const std::string& temporaryStem,
                           const std::function<void(OutputFile&)>& produce,
                           const std::function<void(const std::string& temporary)>& beforeRename = {});

// Removes what ReplaceFileAtomically left of `temporaryStem` in runs that
// died (a kill, a power cut): the files named from the stem and a unique
// ending beside the file that `target` resolves to. Only the caller can
// prove they are abandoned, by holding the lock that every writer of that
// target holds for as long as its temporary file exists. Never throws.
void RemoveAbandonedTemporaries(const std::string& target, const std::string& temporaryStem) noexcept;

}  // namespace lw
