#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// An ordered list of lines in UTF-8; written in Windows-1251, each line followed by CR LF.
using LineList = std::vector<std::string>;

// UTF-8 to Windows-1251. A character Windows-1251 cannot hold becomes "?", and so
// does each ill-formed piece of UTF-8 (one "?" for the longest start of a sequence
// that could have been valid, so a stray byte is one "?").
std::string EncodeWindows1251(std::string_view utf8);

// Creates or replaces the file at path with the lines, each followed by CR LF, in
// Windows-1251. A file that does not exist yet is created exclusively and written in
// place; an existing one is replaced atomically (a temporary file in the same folder,
// then a rename), so a failed write always leaves the earlier file whole and never
// leaves a partial file behind.
// Throws CreateFileError(path) when the file cannot be created or fully written.
void SaveLines(const std::string& path, const LineList& lines);

} // namespace vernisel
