// What the process needs from its surroundings before it opens any file.
#pragma once

namespace lw {

// Opens the standard descriptors 0, 1 and 2 that the caller left closed on
// the null device, so that no file a run opens can take their place (the
// input log read as answers, the import file receiving status lines). Makes
// a reader that went away (SIGPIPE) and a file-size limit (SIGXFSZ) arrive
// as write errors (EPIPE, EFBIG) that the program handles, instead of
// killing it in the middle of a file. Call first thing in main.
void SettleProcessSurroundings();

}  // namespace lw
