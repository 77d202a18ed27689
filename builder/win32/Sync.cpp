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

Status SyncName(const Folder&, const std::string&) {
    // The rename went through to the disk already (see Publishing.cpp).
    return {};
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
