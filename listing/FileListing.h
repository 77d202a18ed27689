#pragma once

#include <string>
#include <vector>

// Names and paths are UTF-8 on Windows (converted from the system's UTF-16) and the
// file system's bytes elsewhere.
namespace vernisel {

// The plain files of a folder as the source file list has them: every name (with or
// without a dot), not folders, not hidden, not system files. Sorted by whole name,
// case-insensitively, in the user's locale; ties fall back to byte order. A folder
// that cannot be read gives an empty list.
//   POSIX: hidden is a name beginning with "."; system files are FIFOs, sockets and
//   device nodes, which are never opened; a symlink counts as what it points to and a
//   broken one is not listed. The locale is the collation one of the environment
//   (LC_ALL, LC_COLLATE, LANG), with Unicode's default collation for C or POSIX.
//   Windows: hidden and system are the files' attributes (read-only and archived
//   files are listed); a link is listed as the entry it is, as the folder list does;
//   the order is that of a sorted list control: CompareStringEx in the user's locale,
//   case ignored.
std::vector<std::string> ListSourceFiles(const std::string& folder);

// The subfolders of a folder (a symlink to a folder counts as one), hidden ones left
// out (on Windows system ones too), in the order of SortNames. A folder that cannot
// be read gives an empty list.
std::vector<std::string> ListSubfolders(const std::string& folder);

// The form in which the folder lists report a folder: absolute (a relative path is
// taken from the working folder), "." and ".." worked out as names, repeated separators
// merged, no final separator except for a root ("/", "C:\"). On Windows "/" is read as
// "\" and the result has "\" only. Nothing is looked up on disk: a symlinked folder
// keeps the name it was given.
std::string NormalFolderPath(const std::string& path);

// The same order for any names (used by the file list and by tests).
void SortNames(std::vector<std::string>& names);

// The same order under an explicit locale id such as "ru_RU" or "de" ("ru-RU" is
// taken too); an empty id means Unicode's default collation (on Windows the invariant
// locale).
void SortNames(std::vector<std::string>& names, const std::string& localeId);

// The locale id the order follows when none is given. POSIX: the first set of LC_ALL,
// LC_COLLATE and LANG, without its ".codeset" and "@modifier" parts; empty for "C",
// "POSIX" or nothing set. Windows: the user's locale name ("ru-RU").
std::string CollationLocaleId();

} // namespace vernisel
