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

// The subfolders of a folder (a symlink to a folder counts as one), hidden ones left
// out, in the order of SortNames. A folder that cannot be read gives an empty list.
std::vector<std::string> ListSubfolders(const std::string& folder);

// The form in which the folder lists report a folder: absolute (a relative path is
// taken from the working folder), "." and ".." worked out as names, repeated separators
// merged, no final "/" except for the root itself. Nothing is looked up on disk: a
// symlinked folder keeps the name it was given.
std::string NormalFolderPath(const std::string& path);

// The same order for any names (used by the file list and by tests).
void SortNames(std::vector<std::string>& names);

// The same order under an explicit collation locale id such as "ru_RU" or "de";
// an empty id means Unicode's default collation.
void SortNames(std::vector<std::string>& names, const std::string& localeId);

// The collation locale id the environment asks for: the first set of LC_ALL,
// LC_COLLATE and LANG, without its ".codeset" and "@modifier" parts; empty for
// "C", "POSIX" or nothing set.
std::string CollationLocaleId();

} // namespace vernisel
