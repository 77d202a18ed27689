// The listing on Windows: the entries FindFirstFileExW gives, judged by their
// attributes as the folder list judges them, in the order of a sorted list control.

#include "listing/FileListing.h"

#include "listing/Entries.h"
#include "utf16/SystemPath.h"
#include "utf16/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <windows.h>

namespace vernisel {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

} // namespace

NameList listing::Entries(const std::string& folder, Want want) {
    NameList names;
    if (folder.empty()) {
        return names;
    }
    // The one form of every file call (utf16/SystemPath.h): names ending in a dot or a
    // blank, and device names, are listed as they are, and the path may pass MAX_PATH.
    std::wstring pattern = SystemPath(folder);
    if (!IsSeparator(pattern.back())) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    // The basic level leaves out the short names, which the list never shows.
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
            continue;
        }
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder == (want == Want::Folders)) {
            names.push_back(Utf8(name));
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

std::string NormalFolderPath(const std::string& path) {
    // Read as the file functions are given it (utf16/SystemPath.h): relative to the
    // working folder (or to the working folder of its drive for "D:photos"), "." and
    // ".." as names, nothing looked up on disk, and every other name kept as it is: a
    // folder whose name ends in a dot or a blank stays that folder.
    return Utf8(FullPath(Wide(path)));
}

void SortNames(NameList& names) {
    if (names.size() < 2) {
        return;
    }
    // One locale for every user, so that one folder is numbered the same on every
    // machine: Russian, whose table is Windows' default one. The invariant locale has
    // that table too, where a system lacks the Russian one.
    const wchar_t* localeName = IsValidLocaleName(L"ru-RU") ? L"ru-RU" : LOCALE_NAME_INVARIANT;

    std::vector<std::wstring> wide;
    wide.reserve(names.size());
    for (const std::string_view name : names) {
        wide.push_back(Wide(name));
    }
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    // A sorted list control compares its items so: as text, case ignored, in the
    // word sort ("IMG10.JPG" before "img2.jpg", "co-op" beside "coop").
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = CompareStringEx(localeName, NORM_IGNORECASE, wide[a].data(),
                                      static_cast<int>(wide[a].size()), wide[b].data(),
                                      static_cast<int>(wide[b].size()), nullptr, nullptr, 0);
        if (c == CSTR_LESS_THAN || c == CSTR_GREATER_THAN) {
            return c == CSTR_LESS_THAN;
        }
        // Names equal but for case: byte order makes the order total and repeatable.
        return names[a] < names[b];
    });
    wide.clear();
    names.Reorder(order);
}

} // namespace vernisel
