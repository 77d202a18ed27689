#pragma once

#include "builder/Windows1251.h" // EncodeWindows1251, for the callers of SaveLines

#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// An ordered list of lines in UTF-8; written in Windows-1251, each line followed by CR LF.
using LineList = std::vector<std::string>;

// Creates or replaces the file at path with the lines, each followed by CR LF, in
// Windows-1251, and makes it durable. A file that already holds exactly those bytes is
// left alone; any other is replaced whole or not at all, keeping its permission bits and
// owner, and a symlink there is followed (see TextFileWriter.h for every rule).
// Throws CreateFileError(path) when the file cannot be created or fully written, or may
// not be written (a read-only file).
void SaveLines(const std::string& path, const LineList& lines);

} // namespace vernisel
