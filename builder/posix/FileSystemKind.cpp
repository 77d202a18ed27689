// What kind of file system a file is on, for what its syncs and leases can be trusted
// with.
#include "builder/posix/Posix.h"

#include <linux/magic.h>
#include <sys/statfs.h>

namespace vernisel::fs {

// Whether this is a local file system that this system alone writes to, so that syncfs
// on it writes every file's data to the device and waits for it. So for the local file
// systems the kernel writes out itself, and for those held in memory, which have
// nothing to write. Not for FUSE: the kernel does not pass syncfs on to the daemon (but
// for virtiofs), so the data stays in the daemon's file system, NTFS through ntfs-3g
// and FAT or exFAT through their FUSE drivers included. Not for NFS, CIFS/SMB, 9p, Ceph
// and the like either: there syncfs can return before the server has the data on its
// disk and need not report the server's errors, while fdatasync waits for the server's
// commit of that file. Nor for overlays and any file system not named here: fdatasync
// per file is slower but holds everywhere.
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

} // namespace vernisel::fs
