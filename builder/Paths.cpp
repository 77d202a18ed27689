/*
 * Builds the paths of a collection by joining text alone, without looking at the disk, and reads a
 * page or image number back out of a file name. The folder functions append a fixed middle part to
 * the destination, and the numbered ones add a decimal number and an extension to that.
 * PrintableName stands apart and makes a name fit to show on one line.
 */
#include "builder/Paths.h"

#include "builder/Decimal.h"

#include <string>

namespace vernisel {

namespace {

// The separator of the folder lists' paths, and the folders of a collection after it.
#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr std::string_view kCollectionFolder = "\\wwws\\";
constexpr std::string_view kImagesFolder = "\\wwws\\images\\";
#else
constexpr char kSeparator = '/';
constexpr std::string_view kCollectionFolder = "/wwws/";
constexpr std::string_view kImagesFolder = "/wwws/images/";
#endif
// The image pages' form has "/" on every system.
constexpr std::string_view kPagesFolder = "/wwws/";

std::string Concat(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

std::string Numbered(std::string_view prefix, std::int32_t k, std::string_view suffix) {
    return Concat(Concat(prefix, Decimal(k)), suffix);
}

// folder, a separator and name, whatever folder ends with.
std::string Separated(std::string_view folder, std::string_view name) {
    std::string s;
    s.reserve(folder.size() + 1 + name.size());
    s.append(folder).append(1, kSeparator).append(name);
    return s;
}

} // namespace

// Adds a separator only where folder does not already end with one, so a root or the result of
// ImagesFolderPath gets no second one. An empty folder still gets it: "" and "a" give the
// separator and then "a".
std::string JoinPath(std::string_view folder, std::string_view name) {
    if (!folder.empty() && folder.back() == kSeparator)
        return Concat(folder, name);
    return Separated(folder, name);
}

std::string CollectionFolderPath(std::string_view dest) {
    return Concat(dest, kCollectionFolder);
}

std::string ImagesFolderPath(std::string_view dest) {
    return Concat(dest, kImagesFolder);
}

std::string ImagePath(std::string_view dest, std::int32_t k) {
    return Numbered(ImagesFolderPath(dest), k, ".jpg");
}

std::string SourcePath(std::string_view source, std::string_view name) {
    // Plain concatenation even after a root: the source list forms its paths the
    // same way as the collection does.
    return Separated(source, name);
}

std::string ImagePagesFolderPath(std::string_view dest) {
    return Concat(dest, kPagesFolder);
}

// GenerateImagePages puts the same text together in a buffer of its own, so the two must change
// together.
std::string ImagePagePath(std::string_view dest, std::int32_t k) {
    return Numbered(ImagePagesFolderPath(dest), k, ".html");
}

std::string StartPagePath(std::string_view dest) {
    return JoinPath(dest, "index.html");
}

std::string PrintableName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters whole. A backslash passes
        // too, so the result cannot be turned back into the name with certainty.
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            // Two hex digits, high half first: byte 0x1b becomes \x1b.
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    return shown;
}

std::uint64_t NumberBeforeSuffix(std::string_view name, std::string_view suffix) {
    // One to ten characters must stand before the suffix, and a leading zero is refused, so each
    // number has a single spelling: "12.jpg" gives 12, "012.jpg" gives 0. Zero thus always means
    // no number.
    if (name.size() <= suffix.size() || name.size() > 10 + suffix.size() ||
        name.substr(name.size() - suffix.size()) != suffix || name.front() == '0')
        return 0;
    std::uint64_t k = 0;
    for (const char c : name.substr(0, name.size() - suffix.size())) {
        if (c < '0' || c > '9')
            return 0;
        // Ten digits reach at most 9999999999, which fits 64 bits but not 32.
        k = k * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return k;
}

} // namespace vernisel
