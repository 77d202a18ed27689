// Making files and names durable on Windows.
#include "builder/win32/Win32.h"

namespace vernisel::fs {

using win32::Handle;
using win32::LastFailure;

Status SyncFolder(const Folder& folder) {
    // A folder's entries are flushed through a handle that may add files to it; a folder
    // this process may not write to has no such handle.
    const File writable =
        win32::Open(win32::SystemPath(folder.path()), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY,
                    win32::kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!writable || !::FlushFileBuffers(Handle(writable))) {
        const Status failed = LastFailure();
        return failed.kind() == ErrorKind::NoAccess ? Status(ErrorKind::Unsupported, 0) : failed;
    }
    return {};
}

Status SyncName(const Folder& folder, const std::string& name) {
    // The names given in the folder since its last flush, all of them in one flush of
    // the folder (on NTFS a folder opened as such may be flushed, which commits its
    // entries). Where the folder may not be flushed, the file named last: a flush of a
    // file on a journalled file system (NTFS) commits its name and the changes before it.
    if (const Status synced = SyncFolder(folder); synced || synced.kind() != ErrorKind::Unsupported)
        return synced;
    const File named = win32::Open(win32::SystemPath(folder, name), GENERIC_WRITE, win32::kShareAll,
                                   OPEN_EXISTING, 0);
    if (!named)
        return LastFailure();
    return ::FlushFileBuffers(Handle(named)) ? Status() : LastFailure();
}

std::vector<Status> SyncNames(const Folder& folder, const std::vector<std::string>& names) {
    // The folder's one flush commits every name given in it, and so does the flush of the
    // file named last where the folder may not be flushed: one flush for a whole batch.
    if (names.empty())
        return {};
    return std::vector<Status>(names.size(), SyncName(folder, names.back()));
}

Status SyncFileSystem(const Folder&) {
    // Flushing a whole volume needs administrator rights; each file is flushed on its own.
    return Status(ErrorKind::Unsupported, 0);
}

Status SyncData(const File& file) {
    return ::FlushFileBuffers(Handle(file)) ? Status() : LastFailure();
}

void StartWriteBack(const File&) {
    // Windows has no way to start the write of one file without waiting for it.
}

} // namespace vernisel::fs
