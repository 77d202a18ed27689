#include "listing/FileListing.h"

#include "listing/Entries.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <memory>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>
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

// Windows' hidden and system attributes, where the folder's disk keeps them and its
// driver shows them: the same folder then gives the same files on both systems, as the
// Windows listing (like Explorer) leaves such files out. The way to ask is chosen once
// per folder from its file system; on the others (ext4, btrfs, tmpfs, ...) nothing is
// asked, so a folder of a million photographs costs one fstatfs more.
class WindowsAttributes {
public:
    explicit WindowsAttributes(int dirFd) {
        struct statfs fs {};
        if (fstatfs(dirFd, &fs) != 0) {
            return;
        }
        // f_type's width differs between architectures; the magic numbers are 32 bits.
        switch (static_cast<std::uint32_t>(fs.f_type)) {
        case MSDOS_SUPER_MAGIC: // vfat, msdos
        case EXFAT_SUPER_MAGIC: // exfat, whose newer drivers answer FAT's ioctl
            Choose(dirFd, {Way::FatIoctl});
            break;
        case kNtfs3Magic:
            Choose(dirFd, {Way::NtfsAttribBe, Way::DosAttrib});
            break;
        case CIFS_SUPER_MAGIC:
        case SMB2_SUPER_MAGIC:
            Choose(dirFd, {Way::CifsDosAttrib});
            break;
        case FUSE_SUPER_MAGIC: // ntfs-3g, or a FAT driver that answers FAT's ioctl
            Choose(dirFd, {Way::NtfsAttribBe, Way::FatIoctl});
            break;
        default:
            break;
        }
    }

    // Whether the entry carries the hidden or the system attribute. An entry whose
    // attributes cannot be read is kept: better listed than lost.
    bool HiddenOrSystem(int dirFd, const std::string& folder, const char* name) const {
        std::uint32_t attributes = 0;
        switch (way_) {
        case Way::None:
            return false;
        case Way::FatIoctl: {
            // The ioctl needs the entry open. A link is not followed but kept: these
            // disks have none, nor FIFOs, but O_NONBLOCK keeps an odd driver's from
            // blocking the listing.
            const int fd =
                openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                return false;
            }
            const bool read = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0;
            close(fd);
            if (!read) {
                return false;
            }
            break;
        }
        default: {
            // By name, without opening the entry (one request to a FUSE driver, not
            // three), and a link's own attributes, as Windows judges a link.
            const std::string path = folder + "/" + name;
            unsigned char bytes[4] = {};
            const ssize_t size = lgetxattr(path.c_str(), XattrName(way_), bytes, sizeof bytes);
            if (!Decode(way_, size, bytes, attributes)) {
                return false;
            }
            break;
        }
        }
        return (attributes & (ATTR_HIDDEN | ATTR_SYS)) != 0;
    }

private:
    enum class Way { None, FatIoctl, NtfsAttribBe, DosAttrib, CifsDosAttrib };

    // The kernel's ntfs3, which <linux/magic.h> does not name.
    static constexpr std::uint32_t kNtfs3Magic = 0x7366746e;

    // The first way the folder itself answers is the one its entries are asked.
    void Choose(int dirFd, std::initializer_list<Way> ways) {
        for (const Way way : ways) {
            std::uint32_t attributes = 0;
            bool answers = false;
            if (way == Way::FatIoctl) {
                answers = ioctl(dirFd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0;
            } else {
                unsigned char bytes[4] = {};
                answers = Decode(way, fgetxattr(dirFd, XattrName(way), bytes, sizeof bytes), bytes,
                                 attributes);
            }
            if (answers) {
                way_ = way;
                return;
            }
        }
    }

    static const char* XattrName(Way way) {
        switch (way) {
        case Way::NtfsAttribBe:
            return "system.ntfs_attrib_be";
        case Way::DosAttrib:
            return "system.dos_attrib";
        case Way::CifsDosAttrib:
            return "user.cifs.dosattrib";
        default:
            return "";
        }
    }

    // The attributes from the bytes the extended attribute gave.
    static bool Decode(Way way, ssize_t size, const unsigned char* bytes,
                       std::uint32_t& attributes) {
        switch (way) {
        case Way::NtfsAttribBe: // ntfs-3g, and ntfs3 since Linux 6.2: four bytes, big-endian
            if (size != 4) {
                return false;
            }
            attributes = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                         (std::uint32_t{bytes[2]} << 8) | bytes[3];
            return true;
        case Way::DosAttrib: // ntfs3: one byte
            if (size != 1) {
                return false;
            }
            attributes = bytes[0];
            return true;
        case Way::CifsDosAttrib: // cifs: the server's attributes, four bytes in host order
            if (size != 4) {
                return false;
            }
            std::memcpy(&attributes, bytes, sizeof attributes);
            return true;
        default:
            return false;
        }
    }

    Way way_ = Way::None;
};

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// ICU's rules for the symbols in the order a Russian Windows sorts them, all before
// the digits; other characters keep Unicode's default place. Each symbol is quoted,
// since some are operators of the rule syntax, and the backslash is escaped.
constexpr char16_t kSymbolRules[] =
    u"&' '<'!'<'\"'<'#'<'$'<'%'<'&'<'('<')'<'*'<','<'.'<'/'<':'<';'<'?'<'@'<'['<\\\\<']'"
    u"<'^'<'_'<'`'<'{'<'|'<'}'<'~'<'\u2019'<'+'<'<'<'='<'>'";

// The characters Windows' word sort sets aside as it does the hyphen and the
// apostrophe, lightest first: they count only between names equal without them.
constexpr char16_t kSpecialOrder[] = u"\x7F'\uFF07\u07F4\u07F5-\uFE63\uFF0D\u2212\u208B\u207B\u2010"
                                     u"\u058A\u2011\u2027\u2043\u2012\u2013\uFE32\u2014\uFE58"
                                     u"\uFE31\u2015\u301C\u3030";

// 1 and up for a character set aside, 0 for the others.
int SpecialWeight(UChar c) {
    // Most names are ASCII: the apostrophe, the hyphen and DEL are the only ones there.
    if (c < 0x7F && c != u'\'' && c != u'-') {
        return 0;
    }
    const std::u16string_view specials(kSpecialOrder);
    const std::size_t at = specials.find(static_cast<char16_t>(c));
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// The collator of the lists, made once: Unicode's default collation (Latin before
// Cyrillic, "ё" a variant of "е"), the symbols reordered, case ignored.
const UCollator* BaseCollator() {
    static const UCollator* const base = []() -> const UCollator* {
        const std::u16string_view rules(kSymbolRules);
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_openRules(reinterpret_cast<const UChar*>(rules.data()),
                                             static_cast<int32_t>(rules.size()), UCOL_DEFAULT,
                                             UCOL_SECONDARY, nullptr, &status);
        if (U_FAILURE(status)) {
            ucol_close(collator);
            return nullptr;
        }
        return collator;
    }();
    return base;
}

// A collator of its own for one sort (a collator is not shared between threads).
std::unique_ptr<UCollator, CollatorCloser> ListCollator() {
    const UCollator* base = BaseCollator();
    if (base == nullptr) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_clone(base, &status));
#else
    std::unique_ptr<UCollator, CollatorCloser> collator(
        ucol_safeClone(base, nullptr, nullptr, &status));
#endif
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return collator;
}

} // namespace

std::vector<std::string> listing::Entries(const std::string& folder, Want want) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return names;
    }
    const int fd = dirfd(dir.get());
    const WindowsAttributes attributes(fd);
    while (const dirent* entry = readdir(dir.get())) {
        // A leading dot marks a hidden name; "." and ".." go with it.
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (Keep(fd, entry, want) && !attributes.HiddenOrSystem(fd, folder, entry->d_name)) {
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

void SortNames(std::vector<std::string>& names) {
    if (names.size() < 2) {
        return;
    }
    std::unique_ptr<UCollator, CollatorCloser> collator = ListCollator();
    if (!collator) {
        // Without collation data the byte order still gives a stable, total order.
        std::sort(names.begin(), names.end());
        return;
    }
    UErrorCode status = U_ZERO_ERROR;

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
    std::vector<std::uint8_t> special;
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
        // The hyphens and apostrophes are set aside; what is left is collated.
        special.clear();
        std::size_t kept = 0;
        for (int32_t j = 0; j < length; ++j) {
            if (const int weight = SpecialWeight(utf16[static_cast<std::size_t>(j)])) {
                // A later place weighs less; then the mark's own weight.
                const auto place =
                    static_cast<unsigned>(0xFFFF - std::min<std::size_t>(kept, 0xFFFF));
                special.push_back(static_cast<std::uint8_t>(place >> 8));
                special.push_back(static_cast<std::uint8_t>(place & 0xFF));
                special.push_back(static_cast<std::uint8_t>(weight));
            } else {
                utf16[kept++] = utf16[static_cast<std::size_t>(j)];
            }
        }
        const std::size_t offset = keys.size();
        std::size_t room = std::max<std::size_t>(64, name.size() * 4);
        for (;;) {
            keys.resize(offset + room);
            const int32_t needed =
                ucol_getSortKey(collator.get(), utf16.data(), static_cast<int32_t>(kept),
                                keys.data() + offset, static_cast<int32_t>(room));
            if (needed <= static_cast<int32_t>(room)) {
                keys.resize(offset + static_cast<std::size_t>(needed));
                break;
            }
            room = static_cast<std::size_t>(needed);
        }
        // ICU's key ends in its only zero byte, so the marks decide only between names
        // whose keys are equal.
        keys.insert(keys.end(), special.begin(), special.end());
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
