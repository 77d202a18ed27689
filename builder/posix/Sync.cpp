// Making files and names durable on POSIX systems.
#include "builder/posix/Posix.h"

#include <fcntl.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::Fd;
using posix::LastFailure;

Status SyncFolder(const Folder& folder) {
    if (::fsync(Fd(folder)) == 0)
        return {};
    // A folder held for naming only (O_PATH) takes no fsync.
    if (errno == EBADF)
        return Status(ErrorKind::Unsupported, EBADF);
    return LastFailure();
}

Status SyncFileSystem(const Folder& folder) {
    return ::syncfs(Fd(folder)) == 0 ? Status() : LastFailure();
}

Status SyncData(const File& file) {
    return ::fdatasync(Fd(file)) == 0 ? Status() : LastFailure();
}

void StartWriteBack(const File& file) {
    ::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace vernisel::fs
