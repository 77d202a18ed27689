// One folder, one set of files on both systems: on a disk that keeps Windows' file
// attributes (FAT, NTFS, exFAT) the Linux listing leaves out the hidden and system
// files and folders that the Windows listing leaves out (Windows' own rule: such
// entries are not shown by its folder lists), and keeps read-only and archived ones.
// Where the driver does not show the attributes, every entry is listed as before.
// Each case makes a small disk image, mounts it in this process's private mount
// namespace (loop device or FUSE) and is skipped, with the reason, where that cannot
// be done here.
#include "listing/FileListing.h"
#include "reliability/Faults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vernisel {
namespace {

using Names = std::vector<std::string>;
using test::SkipReason;

// The attributes of each entry of the folder "album" on every disk.
constexpr std::uint32_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kArchive = 0x20;
struct Entry {
    const char* name;
    bool folder;
    std::uint32_t attributes;
};
constexpr Entry kEntries[] = {
    {"Photo 1.jpg", false, kArchive},         {"Photo 2.jpg", false, kReadOnly | kArchive},
    {"Thumbs.db", false, kHidden | kArchive}, {"desktop.ini", false, kHidden | kSystem},
    {"System photo.jpg", false, kSystem},     {"Trips", true, 0},
    {"Hidden trips", true, kHidden},
};

// ntfs-3g takes a system file of zero or one byte for an Interix FIFO or socket.
constexpr std::string_view kContent = "some bytes of a photograph";

// What a listing gives when the attributes are honoured, and when they are not seen.
const Names kShownFiles = {"Photo 1.jpg", "Photo 2.jpg"};
const Names kShownFolders = {"Trips"};
const Names kAllFiles = {"desktop.ini", "Photo 1.jpg", "Photo 2.jpg", "System photo.jpg",
                         "Thumbs.db"};
const Names kAllFolders = {"Hidden trips", "Trips"};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// FAT keeps short names in capitals, which some drivers show: names are compared
// case ignored, as FAT itself compares them.
Names Lowered(Names names) {
    std::transform(names.begin(), names.end(), names.begin(), Lower);
    return names;
}

std::string Missing(const std::string& program, const std::string& package) {
    return program + " is not installed (Debian package " + package + ")";
}

SkipReason Run(const std::vector<std::string>& argv, const std::string& package) {
    const int status = test::RunProgram(argv);
    if (status < 0) {
        return Missing(argv.front(), package);
    }
    return status == 0 ? "" : argv.front() + " failed with exit code " + std::to_string(status);
}

SkipReason SizedFile(const std::string& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::string("creating the disk image: ") + std::strerror(errno);
    }
    const bool sized = ::ftruncate(fd, bytes) == 0;
    ::close(fd);
    return sized ? "" : "sizing the disk image";
}

// A FAT image with the folder "album", its attributes set by mtools, no mount needed.
SkipReason MakeFatImage(const std::string& image, const std::string& scratch) {
    if (SkipReason r = Run({"mkfs.fat", "-C", image, "16384"}, "dosfstools"); !r.empty()) {
        return r;
    }
    test::WriteFile(scratch, kContent);
    const std::string album = "::/album";
    if (SkipReason r = Run({"mmd", "-i", image, album}, "mtools"); !r.empty()) {
        return r;
    }
    for (const Entry& e : kEntries) {
        const std::string target = album + "/" + e.name;
        SkipReason r = e.folder ? Run({"mmd", "-i", image, target}, "mtools")
                                : Run({"mcopy", "-i", image, scratch, target}, "mtools");
        // mattrib sets each attribute named and clears the others.
        std::vector<std::string> mattrib{"mattrib", "-i", image};
        for (const auto& [bit, flag] : {std::pair{kReadOnly, "r"}, std::pair{kHidden, "h"},
                                        std::pair{kSystem, "s"}, std::pair{kArchive, "a"}}) {
            mattrib.push_back(((e.attributes & bit) ? "+" : "-") + std::string(flag));
        }
        mattrib.push_back(target);
        if (r.empty()) {
            r = Run(mattrib, "mtools");
        }
        if (!r.empty()) {
            return r;
        }
    }
    return {};
}

// Runs a FUSE file system's program, which mounts and then serves in the background
// (in this process's mount namespace, ending when the mount goes).
SkipReason MountFuse(const std::vector<std::string>& argv, const std::string& mountPoint,
                     const std::string& package) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return std::string("opening /dev/fuse (no FUSE here): ") + std::strerror(errno);
    }
    if (SkipReason r = Run(argv, package); !r.empty()) {
        return r;
    }
    struct statfs fs {};
    if (::statfs(mountPoint.c_str(), &fs) != 0 || fs.f_type != FUSE_SUPER_MAGIC) {
        return argv.front() + " did not mount the image";
    }
    return {};
}

// Makes the entries of "album" on a mounted disk and sets their attributes with set.
SkipReason FillAlbum(const std::string& mountPoint,
                     SkipReason (*set)(const std::string& path, std::uint32_t attributes)) {
    const std::string album = mountPoint + "/album";
    test::MakeFolder(album);
    for (const Entry& e : kEntries) {
        const std::string path = album + "/" + e.name;
        if (e.folder) {
            test::MakeFolder(path);
        } else {
            test::WriteFile(path, kContent);
        }
        if (SkipReason r = set(path, e.attributes); !r.empty()) {
            return r;
        }
    }
    return {};
}

// NTFS, through ntfs-3g or the kernel's ntfs3 (from Linux 6.2): four bytes, big-endian.
SkipReason SetNtfsAttributes(const std::string& path, std::uint32_t attributes) {
    // A folder keeps its directory bit, which NTFS does not let go.
    struct stat st {};
    ::stat(path.c_str(), &st);
    const std::uint32_t value = attributes | (S_ISDIR(st.st_mode) ? 0x10 : 0);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    if (::setxattr(path.c_str(), "system.ntfs_attrib_be", bytes, sizeof bytes, 0) != 0) {
        return std::string("setting system.ntfs_attrib_be: ") + std::strerror(errno);
    }
    return {};
}

// exFAT through the kernel's driver, where it takes FAT's ioctl (Linux 6.12 and later).
SkipReason SetFatAttributes(const std::string& path, std::uint32_t attributes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string("opening ") + path + ": " + std::strerror(errno);
    }
    __u32 value = attributes;
    const bool set = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &value) == 0;
    const int error = errno;
    ::close(fd);
    return set ? "" : std::string("this exfat driver sets no attributes: ") + std::strerror(error);
}

struct DiskCase {
    const char* name;
    // Makes the disk under work and mounts it on mountPoint with "album" filled in.
    SkipReason (*make)(const std::string& work, const std::string& mountPoint);
    // Whether the driver shows the attributes it keeps.
    bool showsAttributes;
};

void PrintTo(const DiskCase& c, std::ostream* os) {
    *os << c.name;
}

const DiskCase kDisks[] = {
    {"FatThroughTheKernel",
     [](const std::string& work, const std::string& mountPoint) -> SkipReason {
         const std::string image = work + "/fat.img";
         if (SkipReason r = MakeFatImage(image, work + "/x"); !r.empty()) {
             return r;
         }
         return test::MountDiskImage(image, mountPoint, "vfat", "");
     },
     true},
    // fusefat shows no attributes at all: all is listed, as before.
    {"FatThroughFusefat",
     [](const std::string& work, const std::string& mountPoint) -> SkipReason {
         const std::string image = work + "/fat.img";
         if (SkipReason r = MakeFatImage(image, work + "/x"); !r.empty()) {
             return r;
         }
         return MountFuse({"fusefat", "-o", "ro", image, mountPoint}, mountPoint, "fusefat");
     },
     false},
    {"NtfsThroughNtfs3g",
     [](const std::string& work, const std::string& mountPoint) -> SkipReason {
         const std::string image = work + "/ntfs.img";
         SkipReason r = SizedFile(image, off_t{16} << 20);
         if (r.empty()) {
             r = Run({"mkntfs", "-q", "-F", "-f", image}, "ntfs-3g");
         }
         if (r.empty()) {
             r = MountFuse({"ntfs-3g", image, mountPoint}, mountPoint, "ntfs-3g");
         }
         return r.empty() ? FillAlbum(mountPoint, SetNtfsAttributes) : r;
     },
     true},
    {"NtfsThroughTheKernel",
     [](const std::string& work, const std::string& mountPoint) -> SkipReason {
         const std::string image = work + "/ntfs.img";
         SkipReason r = SizedFile(image, off_t{16} << 20);
         if (r.empty()) {
             r = Run({"mkntfs", "-q", "-F", "-f", image}, "ntfs-3g");
         }
         if (r.empty()) {
             r = test::MountDiskImage(image, mountPoint, "ntfs3", "");
         }
         return r.empty() ? FillAlbum(mountPoint, SetNtfsAttributes) : r;
     },
     true},
    {"ExfatThroughTheKernel",
     [](const std::string& work, const std::string& mountPoint) -> SkipReason {
         const std::string image = work + "/exfat.img";
         SkipReason r = SizedFile(image, off_t{16} << 20);
         if (r.empty()) {
             r = Run({"mkfs.exfat", image}, "exfatprogs");
         }
         if (r.empty()) {
             r = test::MountDiskImage(image, mountPoint, "exfat", "");
         }
         return r.empty() ? FillAlbum(mountPoint, SetFatAttributes) : r;
     },
     true},
};

class DiskAttributes : public test::FaultTest, public ::testing::WithParamInterface<DiskCase> {
protected:
    void TearDown() override {
        // A FUSE program ends once its mount is gone.
        ::umount2(mountPoint.c_str(), MNT_DETACH);
    }

    std::string mountPoint;
};

TEST_P(DiskAttributes, ListsWhatWindowsLists) {
    // The images live on a tmpfs of their own, which also puts this test in a private
    // mount namespace.
    const std::string work = Folder("work");
    if (SkipReason r = test::MountTmpfs(work, "size=96m"); !r.empty()) {
        GTEST_SKIP() << "disk not available: " << r;
    }
    mountPoint = Folder("disk");
    if (SkipReason r = GetParam().make(work, mountPoint); !r.empty()) {
        GTEST_SKIP() << "disk not available: " << r;
    }
    const std::string album = mountPoint + "/album";
    const bool shown = GetParam().showsAttributes;
    EXPECT_EQ(Lowered(ListSourceFiles(album).Strings()), Lowered(shown ? kShownFiles : kAllFiles));
    EXPECT_EQ(Lowered(ListSubfolders(album)), Lowered(shown ? kShownFolders : kAllFolders));
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskAttributes, ::testing::ValuesIn(kDisks),
                         [](const auto& disk) { return std::string(disk.param.name); });

} // namespace
} // namespace vernisel
