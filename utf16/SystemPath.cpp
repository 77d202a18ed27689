#include "utf16/SystemPath.h"

#include "utf16/Utf16.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace vernisel {
namespace {

constexpr std::wstring_view kPrefix = L"\\\\?\\";
constexpr std::wstring_view kNetworkPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool HasDrive(std::wstring_view path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// The working folder, or "" when the system does not give it.
std::wstring WorkingFolder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size ? ::GetCurrentDirectoryW(size, folder.data()) : 0;
    folder.resize(length < size ? length : 0);
    return folder;
}

// The working folder of a drive ("D:"), as the system keeps it; "" when it gives none.
std::wstring DriveWorkingFolder(std::wstring_view drive) {
    const std::wstring given(drive);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()),
                                                full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Where the root of an absolute path ends: "C:" of "C:\...", "\\server\share" of a
// network path; false for a path that is not absolute.
bool RootOf(std::wstring_view path, std::size_t& rootEnd) {
    if (HasDrive(path) && path.size() >= 3 && path[2] == L'\\') {
        rootEnd = 2;
        return true;
    }
    if (path.starts_with(L"\\\\") && path.size() > 2 && path[2] != L'\\') {
        const std::size_t server = path.find(L'\\', 2);
        rootEnd = server == std::wstring_view::npos ? path.size() : path.find(L'\\', server + 1);
        if (rootEnd == std::wstring_view::npos)
            rootEnd = path.size();
        return true;
    }
    return false;
}

// The path made absolute the way the system reads a relative one; "" when the folder
// it is relative to cannot be told.
std::wstring Absolute(const std::wstring& path) {
    std::size_t rootEnd = 0;
    if (RootOf(path, rootEnd))
        return path;
    std::wstring_view rest = path;
    std::wstring base = HasDrive(path) ? DriveWorkingFolder(path.substr(0, 2)) : WorkingFolder();
    if (!RootOf(base, rootEnd))
        return {};
    if (HasDrive(path))
        rest.remove_prefix(2);
    else if (path.starts_with(L"\\"))
        base.resize(rootEnd); // from the root of the working folder's drive
    return base.append(L"\\").append(rest);
}

} // namespace

std::wstring FullPath(std::wstring_view given) {
    std::wstring path(given);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.starts_with(kNetworkPrefix)) {
        path.replace(0, kNetworkPrefix.size(), L"\\\\");
    } else if (path.starts_with(kPrefix) && HasDrive(std::wstring_view(path).substr(4))) {
        path.erase(0, kPrefix.size());
    } else if (path.starts_with(kPrefix) || path.starts_with(kDevicePrefix)) {
        return path; // a volume or a device by the system's own name
    }
    std::wstring absolute = Absolute(path);
    std::size_t rootEnd = 0;
    if (!RootOf(absolute, rootEnd))
        return path;
    // Each name as it is; only empty names, "." and ".." are read.
    std::vector<std::wstring_view> names;
    std::wstring_view rest = std::wstring_view(absolute).substr(rootEnd);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(L'\\'), rest.size());
        const std::wstring_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
    }
    std::wstring full = absolute.substr(0, rootEnd);
    if (names.empty())
        full += L'\\';
    for (const std::wstring_view name : names)
        full.append(L"\\").append(name);
    return full;
}

std::wstring SystemPath(std::string_view utf8) {
    std::wstring full = FullPath(Wide(utf8));
    if (full.starts_with(kPrefix) || full.starts_with(kDevicePrefix))
        return full;
    if (full.starts_with(L"\\\\"))
        return full.replace(0, 2, kNetworkPrefix);
    if (HasDrive(full))
        return full.insert(0, kPrefix);
    return full; // not absolute: no working folder to take it from
}

} // namespace vernisel
