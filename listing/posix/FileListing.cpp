#include "listing/FileListing.h"

#include "listing/Entries.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unistd.h>

namespace vernisel {
namespace {

using listing::Want;

// Whether a listing keeps the entry, judged from what the entry finally is.
bool Keep(int dirFd, const dirent* entry, Want want) {
    // d_type answers for almost every entry without a system call, which keeps a folder
    // of a hundred thousand photographs quick; only links and file systems that do not
    // fill d_type need a stat. A FIFO or device is judged by its type and never opened.
    switch (entry->d_type) {
    case DT_REG:
        return want == Want::Files;
    case DT_DIR:
        return want == Want::Folders;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st;
        // Follows the link: a link counts as what it points to, and a broken link or a
        // loop fails here and is left out.
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0) {
            return false;
        }
        return want == Want::Files ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
    }
    default:
        return false;
    }
}

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

} // namespace

std::vector<std::string> listing::Entries(const std::string& folder, Want want) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return names;
    }
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        // A leading dot marks a hidden name; "." and ".." go with it.
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (Keep(fd, entry, want)) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

std::string NormalFolderPath(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::string cwd(256, '\0');
        while (getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) {
            cwd.resize(cwd.size() * 2);
        }
        cwd.resize(std::strlen(cwd.c_str()));
        absolute = cwd + "/" + absolute;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos) {
            end = absolute.size();
        }
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return "/";
    }
    std::string normal;
    for (const std::string& part : parts) {
        normal += '/';
        normal += part;
    }
    return normal;
}

std::string CollationLocaleId() {
    // The POSIX order of precedence for the collation category.
    std::string name = EnvValue("LC_ALL");
    if (name.empty()) {
        name = EnvValue("LC_COLLATE");
    }
    if (name.empty()) {
        name = EnvValue("LANG");
    }
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    return name;
}

void SortNames(std::vector<std::string>& names, const std::string& localeId) {
    if (names.size() < 2) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // An empty id opens the root locale: Unicode's default collation, never byte order.
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open(localeId.c_str(), &status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator.reset(ucol_open("", &status));
    }
    if (U_FAILURE(status)) {
        // Without collation data the byte order still gives a stable, total order.
        std::sort(names.begin(), names.end());
        return;
    }
    // Secondary strength: accents count, case does not.
    ucol_setStrength(collator.get(), UCOL_SECONDARY);

    // One sort key per name, computed once; sorting then costs only memcmp.
    struct Keyed {
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };
    std::vector<Keyed> keyed(names.size());
    std::vector<std::uint8_t> keys;
    keys.reserve(names.size() * 24);
    std::vector<UChar> utf16;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        utf16.resize(name.size() + 1);
        int32_t length = 0;
        status = U_ZERO_ERROR;
        // Names that are not valid UTF-8 still sort: each bad byte reads as U+FFFD.
        u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, name.data(),
                             static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) {
            length = 0;
        }
        const std::size_t offset = keys.size();
        std::size_t room = std::max<std::size_t>(64, name.size() * 4);
        for (;;) {
            keys.resize(offset + room);
            const int32_t needed =
                ucol_getSortKey(collator.get(), utf16.data(), length, keys.data() + offset,
                                static_cast<int32_t>(room));
            if (needed <= static_cast<int32_t>(room)) {
                keys.resize(offset + static_cast<std::size_t>(needed));
                break;
            }
            room = static_cast<std::size_t>(needed);
        }
        keyed[i] = {offset, keys.size() - offset, i};
    }

    const std::uint8_t* base = keys.data();
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
        if (c != 0) {
            return c < 0;
        }
        if (a.length != b.length) {
            return a.length < b.length;
        }
        // Names equal but for case: byte order makes the order total and repeatable.
        return names[a.index] < names[b.index];
    });

    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Keyed& k : keyed) {
        sorted.push_back(std::move(names[k.index]));
    }
    names = std::move(sorted);
}

} // namespace vernisel
