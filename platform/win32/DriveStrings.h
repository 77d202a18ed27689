#pragma once

// The drive roots as Windows lists them, read without asking Windows: a header of its
// own, with no Windows header, so that its test runs on every system.

#include <string>
#include <string_view>
#include <vector>

namespace vernisel::win32 {

// The drive roots in a buffer as GetLogicalDriveStringsW fills it: strings ended by
// NUL, the list by an empty one ("C:\<NUL>D:\<NUL><NUL>").
inline std::vector<std::wstring> SplitDriveStrings(std::wstring_view buffer) {
    std::vector<std::wstring> roots;
    std::size_t start = 0;
    while (start < buffer.size() && buffer[start] != L'\0') {
        std::size_t end = buffer.find(L'\0', start);
        if (end == std::wstring_view::npos) {
            end = buffer.size();
        }
        roots.emplace_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return roots;
}

} // namespace vernisel::win32
