/*
 * Works out paths, count field texts and focus moves from plain values, without touching a toolkit
 * or the disk. FolderChain measures the root with RootLength, rewrites it with RootText, then
 * grows the path one name at a time through JoinFolder. The count functions filter typed
 * characters and step a number, and NextFocus walks the tab stops in a circle. Nothing is kept
 * between calls, so results depend on the arguments alone.
 */
#include "platform/ControlRules.h"

namespace vernisel {

namespace {

bool IsSeparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

char SeparatorOf(PathStyle style) {
    return style == PathStyle::Windows ? '\\' : '/';
}

// The length of the root at the start of a path; 0 when there is none. Posix: "/" (1).
// Windows: "C:\" (3), "C:" (2, taken as "C:\"), "\\server\share" (up to the share's
// end), "\" (1).
std::size_t RootLength(std::string_view path, PathStyle style) {
    const auto separator = [style](char c) { return IsSeparator(c, style); };
    if (style == PathStyle::Posix) {
        return !path.empty() && separator(path[0]) ? 1 : 0;
    }
    // Shares are tested before the single leading separator, which would otherwise claim them with
    // length 1. Only the separator after the server is stepped over, so "\\server\share\x" gives
    // 14, the end of "share".
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        std::size_t i = 2;
        for (int part = 0; part < 2 && i <= path.size(); ++part) {
            while (i < path.size() && !separator(path[i])) {
                ++i;
            }
            if (part == 0 && i < path.size()) {
                ++i;
            }
        }
        return i;
    }
    if (path.size() >= 2 && path[1] == ':') {
        return path.size() >= 3 && separator(path[2]) ? 3 : 2;
    }
    return !path.empty() && separator(path[0]) ? 1 : 0;
}

// Writes either separator in the style's own form, so "C:/" becomes "C:\".
std::string RootText(std::string_view root, PathStyle style) {
    std::string text;
    for (char c : root) {
        text += IsSeparator(c, style) ? SeparatorOf(style) : c;
    }
    // A drive root keeps its one separator; a share has none after its name.
    if (style == PathStyle::Windows && text.size() == 2 && text[1] == ':') {
        text += '\\';
    }
    return text;
}

} // namespace

std::vector<std::string> FolderChain(std::string_view folder, PathStyle style) {
    std::vector<std::string> chain;
    const std::size_t rootLength = RootLength(folder, style);
    std::string current = RootText(folder.substr(0, rootLength), style);
    if (!current.empty()) {
        chain.push_back(current);
    }
    std::size_t i = rootLength;
    while (i < folder.size()) {
        while (i < folder.size() && IsSeparator(folder[i], style)) {
            ++i;
        }
        const std::size_t start = i;
        while (i < folder.size() && !IsSeparator(folder[i], style)) {
            ++i;
        }
        // A final separator leaves an empty name here, which must not add the same folder twice.
        if (i > start) {
            current = JoinFolder(current, folder.substr(start, i - start), style);
            chain.push_back(current);
        }
    }
    return chain;
}

std::string JoinFolder(std::string_view folder, std::string_view name, PathStyle style) {
    const char separator = SeparatorOf(style);
    std::string path(folder);
    // A root such as "C:\" already ends in a separator, and an empty folder gives the bare name,
    // so a relative path stays relative.
    if (!path.empty() && path.back() != separator) {
        path += separator;
    }
    path += name;
    return path;
}

bool IsCountFieldChar(char32_t c, char32_t decimalSeparator) {
    // Tested first because carriage return is 13 and would pass as a control character below.
    if (c == U'\r') {
        return false;
    }
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == decimalSeparator || c < 32 ||
           c == 127;
}

std::string StepCountText(const std::string& text, int delta, const CountReader& read) {
    std::int32_t value = 0;
    if (!read || !read(text, value)) {
        // A reader that fails may have written to value already, so it is cleared: unreadable text
        // with delta -1 gives "-1".
        value = 0;
    }
    // In 64 bits: a 32-bit value and one step cannot overflow it.
    return std::to_string(static_cast<std::int64_t>(value) + delta);
}

std::optional<std::size_t> NextFocus(const std::vector<FocusStop>& stops, std::size_t from,
                                     bool forward) {
    const std::size_t count = stops.size();
    // A checked button that cannot take the focus does not count, or its whole group would be out
    // of the keyboard's reach.
    const auto groupHasChecked = [&stops](int group) {
        for (const FocusStop& stop : stops) {
            if (stop.radioGroup == group && stop.takesFocus && stop.checked) {
                return true;
            }
        }
        return false;
    };
    const auto lands = [&](std::size_t i) {
        const FocusStop& stop = stops[i];
        return stop.takesFocus &&
               (stop.radioGroup < 0 || stop.checked || !groupHasChecked(stop.radioGroup));
    };
    // From no control, the walk starts just before the first (after the last).
    const std::size_t start = from < count ? from : (forward ? count - 1 : 0);
    // The last step, equal to count, comes back to start, so that control is tried last. With
    // three stops and from 2, forward tries 0, 1, 2. Adding count before subtracting keeps the
    // unsigned index from wrapping below zero.
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t i = forward ? (start + step) % count : (start + count - step) % count;
        if (lands(i)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace vernisel
