// The listing on Windows: the entries FindFirstFileExW gives, judged by their
// attributes as the folder list judges them, in the order of a sorted list control.

#include "listing/FileListing.h"

#include "listing/Entries.h"
#include "utf16/Utf16.h"

#include <algorithm>
#include <numeric>
#include <windows.h>

namespace vernisel {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A path the file functions take at any length: an absolute drive or network path
// gets the "\\?\" form, which also keeps names ending in a dot or a blank as they are.
std::wstring ForFileFunctions(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        return L"\\\\?\\" + path;
    }
    if (path.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return path;
}

// The working folder, or "" when the system does not give it.
std::wstring WorkingFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

} // namespace

std::vector<std::string> listing::Entries(const std::string& folder, Want want) {
    std::vector<std::string> names;
    if (folder.empty()) {
        return names;
    }
    std::wstring pattern = ForFileFunctions(Wide(NormalFolderPath(folder)));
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
    std::wstring given = Wide(path);
    std::replace(given.begin(), given.end(), L'/', L'\\');
    if (given.empty()) {
        given = WorkingFolder();
    }
    // The system's own reading of a path: relative to the working folder (or to the
    // working folder of its drive for "D:photos"), "." and ".." as names, and nothing
    // looked up on disk.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            full = given;
            break;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // Repeated separators merged, but for the two that begin a network path.
    std::wstring normal;
    normal.reserve(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == L'\\' && i >= 2 && !normal.empty() && normal.back() == L'\\') {
            continue;
        }
        normal += full[i];
    }
    // No final separator, but for a drive root ("C:\") and a network share's root.
    const bool driveRoot = normal.size() == 3 && normal[1] == L':';
    const bool shareRoot =
        normal.rfind(L"\\\\", 0) == 0 && std::count(normal.begin() + 2, normal.end(), L'\\') <= 2;
    while (normal.size() > 1 && normal.back() == L'\\' && !driveRoot && !shareRoot) {
        normal.pop_back();
    }
    return Utf8(normal);
}

void SortNames(std::vector<std::string>& names) {
    if (names.size() < 2) {
        return;
    }
    // One locale for every user, so that one folder is numbered the same on every
    // machine: Russian, whose table is Windows' default one. The invariant locale has
    // that table too, where a system lacks the Russian one.
    const wchar_t* localeName = IsValidLocaleName(L"ru-RU") ? L"ru-RU" : LOCALE_NAME_INVARIANT;

    std::vector<std::wstring> wide;
    wide.reserve(names.size());
    for (const std::string& name : names) {
        wide.push_back(Wide(name));
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A sorted list control compares its items so: as text, case ignored, in the
    // word sort ("IMG10.JPG" before "img2.jpg", "co-op" beside "coop").
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = CompareStringEx(localeName, NORM_IGNORECASE, wide[a].data(),
                                      static_cast<int>(wide[a].size()), wide[b].data(),
                                      static_cast<int>(wide[b].size()), nullptr, nullptr, 0);
        if (c == CSTR_LESS_THAN || c == CSTR_GREATER_THAN) {
            return c == CSTR_LESS_THAN;
        }
        // Names equal but for case: byte order makes the order total and repeatable.
        return names[a] < names[b];
    });

    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(names[i]));
    }
    names = std::move(sorted);
}

} // namespace vernisel
