#pragma once

#include "builder/NameList.h"

#include <string>
#include <vector>

// Names and paths are UTF-8 on Windows (converted from the system's UTF-16) and the
// file system's bytes elsewhere.
namespace vernisel {

// The plain files of a folder as the source file list has them: every name (with or
// without a dot), not folders, not hidden, not system files, in the order of SortNames.
// A folder that cannot be read gives an empty list.
//   POSIX: hidden is a name beginning with "."; system files are FIFOs, sockets and
//   device nodes, which are never opened; a symlink counts as what it points to and a
//   broken one is not listed. On a disk that keeps Windows' attributes and whose
//   driver shows them (FAT and exFAT through the kernel, NTFS through ntfs-3g or
//   ntfs3, SMB shares through cifs), the files marked hidden or system are left out
//   too, so that one folder gives the same list on both systems.
//   Windows: hidden and system are the files' attributes (read-only and archived
//   files are listed); a link is listed as the entry it is, as the folder list does.
NameList ListSourceFiles(const std::string& folder);

// The subfolders of a folder (a symlink to a folder counts as one), hidden ones left
// out (system ones too, on Windows and on the disks above), in the order of SortNames.
// A folder that cannot be read gives an empty list.
std::vector<std::string> ListSubfolders(const std::string& folder);

// The form in which the folder lists report a folder: absolute (a relative path is
// taken from the working folder), "." and ".." worked out as names, repeated separators
// merged, no final separator except for a root ("/", "C:\"). On Windows "/" is read as
// "\" and the result has "\" only. Nothing is looked up on disk: a symlinked folder
// keeps the name it was given.
std::string NormalFolderPath(const std::string& path);

// The order of the lists and of the import, the same on every system and whatever the
// locale: that of a sorted list control in a Russian Windows. Whole names are compared
// as text, case ignored: symbols before digits, digits before letters, Latin before
// Cyrillic, "ё" beside "е" (after it when all else is equal), digits one by one
// ("DSC 10" before "DSC 2"). The hyphen and the apostrophe weigh only when the names
// are equal without them ("coop", "co'op", "co-op", "cop"). Names equal but for case
// are in byte order, so the order is total and repeatable. Names that are not valid
// UTF-8 read each bad byte as U+FFFD.
//   POSIX: ICU's collation, fixed to give the order above.
//   Windows: CompareStringEx for the locale "ru-RU", case ignored.
// A list's names keep their one block of text: only their order changes.
void SortNames(NameList& names);
void SortNames(std::vector<std::string>& names);

} // namespace vernisel
