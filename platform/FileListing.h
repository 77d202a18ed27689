#pragma once

#include <string>
#include <vector>

namespace vernisel {

// The plain files of a folder as the source file list has them: every name (with or
// without a dot), not folders, not hidden (a name beginning with "."), not system
// files (FIFOs, sockets, device nodes, which are never opened); a symlink counts as
// what it points to, and a broken one is not listed. Sorted by whole name,
// case-insensitively, in the user's locale (LC_ALL, LC_COLLATE, LANG), in Unicode's
// default collation when that locale is C or POSIX; ties fall back to byte order.
// Names are the file system's bytes. A folder that cannot be read gives an empty list.
std::vector<std::string> ListSourceFiles(const std::string& folder);

// The same order for any names (used by the file list and by tests).
void SortNames(std::vector<std::string>& names);

} // namespace vernisel
