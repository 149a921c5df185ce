// The body of a message stored in Datula's mailbox, read from the mailbox in
// blocks of a fixed buffer: a body of any size is found and converted to
// Shift_JIS on its way to the upload file without being held.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "encoding/sjisconv.h"
#include "platform/file_access.h"
#include "platform/output_file.h"
#include "posting/mailbox_index.h"

namespace lw {

// Where the body of the stored message in `stored` lies in the mailbox. The
// message's text is the bytes read there less the last three (which are not
// part of it), ending earlier at the first zero byte; its body is what
// follows the text's first CR LF CR LF. Nothing when the text holds none: its
// header never ended, so the stored message is not whole (this also covers an
// entry of which nothing could be read). Reads through `buffer`, of any size.
// Throws FileError.
std::optional<StoredRange> FindStoredBody(const FileHandle& mailbox, StoredRange stored, std::span<char> buffer);

// Converts the body found by FindStoredBody to Shift_JIS and writes it to
// `out`, as TAutoSjisConv::ConvertInPlace would convert it read whole: its
// code is decided on the bytes that decide it (read ahead as far as they
// go), then the body is converted a buffer at a time, the shift modes going
// on from one to the next. `buffer` needs room for three bytes at least.
// Throws FileError.
void WriteStoredBody(const FileHandle& mailbox, StoredRange body, TAutoSjisConv& conv, std::span<char> buffer,
                     OutputFile& out);

}  // namespace lw
