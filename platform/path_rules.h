// Path rules of the program's file names, with the separators of
// platform/path_syntax.h ("\", "/" and a drive's ":" on Windows, "/"
// elsewhere); paths are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lw {

std::string_view FolderPart(std::string_view path);    // up to and including the last separator
std::string_view FileNamePart(std::string_view path);  // after the last separator
std::string_view Extension(std::string_view path);     // from the last "." of the file-name part
std::string ChangeExt(std::string_view path, std::string_view extension);
// Changes the extension, taking upper case when the old one holds no
// lower-case letter, lower case otherwise.
std::string ChangeExtKeepCase(std::string_view path, std::string_view extension);
// The folder part unchanged, followed by the name of the first entry that the
// last component (which may hold "*" and "?") matches, as the platform's
// search finds it (os::FirstMatchingName); the argument as it came when
// nothing matches. A path holding "*" or "?" that names an existing entry as
// it is comes back unchanged: they are ordinary characters in names on some
// platforms, and the file the user named wins over any other that its name
// also matches.
std::string ExpandLongName(const std::string& path);

}  // namespace lw
