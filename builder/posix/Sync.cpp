// Making files and names durable on POSIX systems.
#include "builder/posix/Posix.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::Adopt;
using posix::Fd;
using posix::LastFailure;

// Whether this is a local file system that this system alone writes to, so that
// syncfs on it writes every file's data to the device and waits for it. So for the local file
// systems the kernel writes out itself, and for those held in memory, which have nothing to write.
// Not for FUSE: the kernel does not pass syncfs on to the daemon (but for virtiofs), so the data
// stays in the daemon's file system, NTFS through ntfs-3g and FAT or exFAT through their FUSE
// drivers included. Not for NFS, CIFS/SMB, 9p, Ceph and the like either: there syncfs can return
// before the server has the data on its disk and need not report the server's errors, while
// fdatasync waits for the server's commit of that file. Nor for overlays and any file
// system not named here: fdatasync per file is slower but holds everywhere.
bool posix::LocalFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC: // FAT in the kernel
    case EXFAT_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return true;
    default:
        return false;
    }
}

Status SyncFolder(const Folder& folder) {
    if (::fsync(Fd(folder)) == 0)
        return {};
    // A folder held for naming only (O_PATH) takes no fsync, and some file systems
    // (network ones among them) have no sync of a folder: their names are made durable
    // through their files (SyncName).
    if (errno == EBADF || errno == EINVAL)
        return Status(ErrorKind::Unsupported, errno);
    return LastFailure();
}

namespace {

// SyncName on a file system where the folder's own sync may not reach the disk.
Status SyncNameThroughFile(const Folder& folder, const std::string& name) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    File file = Adopt(::openat(Fd(folder), name.c_str(), O_RDONLY | kFlags));
    if (!file && errno == EACCES)
        file = Adopt(::openat(Fd(folder), name.c_str(), O_WRONLY | kFlags));
    if (!file || ::fsync(Fd(file)) != 0)
        return LastFailure();
    return {};
}

} // namespace

Status SyncName(const Folder& folder, const std::string& name) {
    if (posix::LocalFileSystem(Fd(folder)))
        return {};
    return SyncNameThroughFile(folder, name);
}

std::vector<Status> SyncNames(const Folder& folder, const std::vector<std::string>& names) {
    // One look at the file system for all of them: a re-run that finds a million images
    // asks it once, not once an image.
    std::vector<Status> durable(names.size());
    if (names.empty() || posix::LocalFileSystem(Fd(folder)))
        return durable;
    // Beneath FUSE a sync of one file need not commit the names of the others (btrfs
    // logs the file synced and its names alone): each name on its own.
    for (std::size_t i = 0; i < names.size(); ++i)
        durable[i] = SyncNameThroughFile(folder, names[i]);
    return durable;
}

Status SyncFileSystem(const Folder& folder) {
    if (!posix::LocalFileSystem(Fd(folder)))
        return Status(ErrorKind::Unsupported, 0);
    return ::syncfs(Fd(folder)) == 0 ? Status() : LastFailure();
}

Status SyncData(const File& file) {
    return ::fdatasync(Fd(file)) == 0 ? Status() : LastFailure();
}

void StartWriteBack(const File& file) {
    ::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace vernisel::fs
