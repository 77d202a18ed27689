// Making files and names durable on POSIX systems.
#include "builder/posix/Posix.h"

#include <fcntl.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::Adopt;
using posix::Fd;
using posix::LastFailure;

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
