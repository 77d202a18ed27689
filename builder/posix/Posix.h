#pragma once

#include "builder/FileSystem.h"

#include <cerrno>

// What the POSIX files of the file-system layer share: the descriptor inside a File,
// and errno in the builder's terms.
namespace vernisel::fs::posix {

inline int Fd(const File& file) {
    return static_cast<int>(file.native());
}

inline int Fd(const Folder& folder) {
    return Fd(folder.file());
}

inline File Adopt(int fd) {
    return fd < 0 ? File() : File(fd);
}

// The error number in the builder's terms.
Status Failure(int error);

// errno, right after the call that failed.
inline Status LastFailure() {
    return Failure(errno);
}

// Errors after which the next, plainer way of copying may still work.
inline bool FallBack(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Whether this is a local file system that this system alone writes to, so that
// syncfs on it writes every file's data to the device and waits for it, and a lease
// on a file tells of every writer (FileSystemKind.cpp).
bool LocalFileSystem(int fd);

// Whether a symbolic link of the user uid is followed to write: one of this process's
// user or of root.
bool MayFollowLinkOf(unsigned uid);

constexpr std::size_t kBufferSize = std::size_t{128} << 10;

} // namespace vernisel::fs::posix
