// The kinds of file a log import writes, as the setting ImportFormat names
// them.
#pragma once

#include <optional>
#include <string_view>

namespace lw {

enum class ImportFormat {
  Datula,   // the import file that Datula reads (Shift_JIS, CR LF)
  Mbox,     // one mbox file, "mboxrd" quoting, UTF-8
  Maildir,  // one Maildir folder, UTF-8
};

// The values ImportFormat accepts, for a message that lists them.
inline constexpr std::string_view kImportFormatNames = "Datula, mbox, Maildir";

// "Datula", "mbox" or "Maildir" in any letter case; the empty text (a user
// who never chose) is Datula. Anything else names no format: nothing.
std::optional<ImportFormat> ParseImportFormat(std::string_view setting);

}  // namespace lw
