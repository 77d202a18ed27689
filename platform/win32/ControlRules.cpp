/*
 * Works out folder paths, drive lists and count field input from plain text and values, with no
 * window involved. FolderChain splits off the root, puts it in one form and extends it name by
 * name through JoinFolder. Nothing is kept between calls.
 */
#include "platform/win32/ControlRules.h"

namespace vernisel::win32 {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The length of the root at the start of a path: "C:\" (3), "C:" (2, taken as "C:\"),
// "\\server\share" (up to the share's end), "\" (1); 0 when there is none.
std::size_t RootLength(std::string_view path) {
    // For "\\server\share\x" the first pass stops at 8 and steps over the separator, the second
    // stops at 14, the length returned. "\\server" alone is all root.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t i = 2;
        for (int part = 0; part < 2 && i <= path.size(); ++part) {
            while (i < path.size() && !IsSeparator(path[i])) {
                ++i;
            }
            if (part == 0 && i < path.size()) {
                ++i;
            }
        }
        return i;
    }
    if (path.size() >= 2 && path[1] == ':') {
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::string RootText(std::string_view root) {
    std::string text;
    for (char c : root) {
        text += IsSeparator(c) ? '\\' : c;
    }
    // A drive root keeps its one separator; a share has none after its name.
    if (text.size() == 2 && text[1] == ':') {
        text += '\\';
    }
    return text;
}

} // namespace

std::vector<std::string> FolderChain(std::string_view folder) {
    std::vector<std::string> chain;
    const std::size_t rootLength = RootLength(folder);
    std::string current = RootText(folder.substr(0, rootLength));
    if (!current.empty()) {
        chain.push_back(current);
    }
    std::size_t i = rootLength;
    while (i < folder.size()) {
        // Skips a whole run of separators, so doubled or trailing ones add no empty folder.
        while (i < folder.size() && IsSeparator(folder[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < folder.size() && !IsSeparator(folder[i])) {
            ++i;
        }
        if (i > start) {
            current = JoinFolder(current, folder.substr(start, i - start));
            chain.push_back(current);
        }
    }
    return chain;
}

std::string JoinFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Looks for "\" alone; FolderChain has already turned the root's "/" into it. An empty folder
    // gives the bare name, so a relative path gets no leading separator.
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    path += name;
    return path;
}

std::vector<std::wstring> SplitDriveStrings(std::wstring_view buffer) {
    std::vector<std::wstring> roots;
    std::size_t start = 0;
    while (start < buffer.size() && buffer[start] != L'\0') {
        std::size_t end = buffer.find(L'\0', start);
        // Without a closing NUL the last root runs to the buffer's end.
        if (end == std::wstring_view::npos) {
            end = buffer.size();
        }
        roots.emplace_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return roots;
}

bool IsCountFieldChar(char32_t c, char32_t decimalSeparator) {
    // Must come before the test below, which lets through the control characters under 32, Enter
    // among them.
    if (c == U'\r') {
        return false;
    }
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == decimalSeparator || c < 32 ||
           c == 127;
}

std::string StepCountText(const std::string& text, int delta, const CountReader& read) {
    std::int32_t value = 0;
    // Reset on failure too, since the reader may have changed value before giving up.
    if (!read || !read(text, value)) {
        value = 0;
    }
    // In 64 bits: a 32-bit value and one step cannot overflow it.
    return std::to_string(static_cast<std::int64_t>(value) + delta);
}

} // namespace vernisel::win32
