#include "listing/FileListing.h"

#include "listing/Entries.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <initializer_list>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <memory>
#include <stdexcept>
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

// The sort keys of a list, packed one after another in blocks of 1 MiB, each after its
// length in two bytes: room that grows as the keys come without ever being copied, and
// without room reserved beyond the last block. A key is found by its place: the block
// in the high bits, the offset in the low 20.
class PackedKeys {
public:
    static constexpr std::size_t kBlockBits = 20;
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

    // Room for a key of up to room bytes (less than a block) at the end.
    std::uint8_t* Room(std::size_t room) {
        if (blocks_.empty() || used_ + 2 + room > kBlock) {
            if (blocks_.size() == (std::size_t{1} << (32 - kBlockBits))) {
                throw std::length_error("too many names to sort");
            }
            blocks_.push_back(std::make_unique<std::uint8_t[]>(kBlock));
            used_ = 0;
        }
        return blocks_.back().get() + used_ + 2;
    }
    // Keeps the length bytes written to Room as a key; its place.
    std::uint32_t Add(std::size_t length) {
        std::uint8_t* at = blocks_.back().get() + used_;
        at[0] = static_cast<std::uint8_t>(length >> 8);
        at[1] = static_cast<std::uint8_t>(length & 0xFF);
        const auto place = static_cast<std::uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_);
        used_ += 2 + length;
        return place;
    }
    struct Key {
        const std::uint8_t* bytes;
        std::size_t size;
    };
    Key At(std::uint32_t place) const {
        const std::uint8_t* at = blocks_[place >> kBlockBits].get() + (place & (kBlock - 1));
        return {at + 2, static_cast<std::size_t>(at[0] << 8 | at[1])};
    }

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t used_ = 0;
};

} // namespace

NameList listing::Entries(const std::string& folder, Want want) {
    NameList names;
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
            names.push_back(entry->d_name);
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

void SortNames(NameList& names) {
    if (names.size() < 2) {
        return;
    }
    const std::size_t n = names.size();
    if (n > UINT32_MAX) {
        throw std::length_error("too many names to sort");
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::unique_ptr<UCollator, CollatorCloser> collator = ListCollator();
    if (!collator) {
        // Without collation data the byte order still gives a stable, total order.
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
        names.Reorder(order);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;

    // The keys go before the names take their new order.
    {
        // One sort key per name, computed once and packed one after another; sorting then
        // costs only memcmp.
        PackedKeys keys;
        std::vector<std::uint32_t> keyAt(n);
        std::vector<UChar> utf16;
        std::vector<std::uint8_t> special;
        std::vector<std::uint8_t> large;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view name = names[i];
            utf16.resize(name.size() + 1);
            int32_t length = 0;
            status = U_ZERO_ERROR;
            // Names that are not valid UTF-8 still sort: each bad byte reads as U+FFFD.
            u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length,
                                 name.data(), static_cast<int32_t>(name.size()), 0xFFFD, nullptr,
                                 &status);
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
            // A file name's key fits the room of a short one; a longer one is made aside
            // first.
            constexpr std::size_t kRoom = 512;
            std::uint8_t* room = keys.Room(kRoom + special.size());
            int32_t needed =
                ucol_getSortKey(collator.get(), utf16.data(), static_cast<int32_t>(kept), room,
                                static_cast<int32_t>(kRoom));
            if (needed > static_cast<int32_t>(kRoom)) {
                large.resize(static_cast<std::size_t>(needed));
                needed = ucol_getSortKey(collator.get(), utf16.data(), static_cast<int32_t>(kept),
                                         large.data(), needed);
                // A key's length is held in two bytes; a file name has no longer key.
                const std::size_t fits = std::min<std::size_t>(static_cast<std::size_t>(needed),
                                                               0xFFFF - special.size());
                room = keys.Room(fits + special.size());
                std::memcpy(room, large.data(), fits);
                needed = static_cast<int32_t>(fits);
            }
            // ICU's key ends in its only zero byte, so the marks decide only between names
            // whose keys are equal.
            if (!special.empty()) {
                std::memcpy(room + needed, special.data(), special.size());
            }
            keyAt[i] = keys.Add(static_cast<std::size_t>(needed) + special.size());
        }

        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const PackedKeys::Key keyA = keys.At(keyAt[a]);
            const PackedKeys::Key keyB = keys.At(keyAt[b]);
            const int c = std::memcmp(keyA.bytes, keyB.bytes, std::min(keyA.size, keyB.size));
            if (c != 0) {
                return c < 0;
            }
            if (keyA.size != keyB.size) {
                return keyA.size < keyB.size;
            }
            // Names equal but for case: byte order makes the order total and repeatable.
            return names[a] < names[b];
        });
    }
    names.Reorder(order);
#if defined(__GLIBC__)
    // The keys' room lies freed amid the heap, where the allocator would keep it
    // resident for the rest of the run beside what comes next (for a folder of a
    // million files some forty megabytes): it goes back to the system now.
    malloc_trim(0);
#endif
}

} // namespace vernisel
