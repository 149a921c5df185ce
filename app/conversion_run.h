// One conversion run: settles the input file, the output file and the kind of
// conversion, reports them in the status list, and calls the one converter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/conversion_context.h"

namespace lw {

// Lets the user pick the input file; nothing when cancelled.
class OpenFileChooser {
 public:
  virtual ~OpenFileChooser() = default;
  virtual std::optional<std::string> ChooseInputFile(const std::string& initialFolder) = 0;
};

// Path rules, with the separators of platform/path_syntax.h.
std::string_view FolderPart(std::string_view path);    // up to and including the last separator
std::string_view FileNamePart(std::string_view path);  // after the last separator
std::string_view Extension(std::string_view path);     // from the last "." of the file-name part
std::string ChangeExt(std::string_view path, std::string_view extension);
// Changes the extension, taking upper case when the old one holds no
// lower-case letter, lower case otherwise.
std::string ChangeExtKeepCase(std::string_view path, std::string_view extension);
// The folder part unchanged, followed by the name of the first entry that the
// last component (which may hold "*" and "?") matches; the argument as it came
// when nothing matches.
std::string ExpandLongName(const std::string& path);

// The Start button: runs one conversion. Returns false when the user
// cancelled the file choice (nothing was added to the status list). A failed
// converter throws AppError; the status lines added before it stay.
bool RunConversion(ConversionContext& context, OpenFileChooser& chooser);

}  // namespace lw
