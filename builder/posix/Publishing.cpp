// Files made unseen and published under their names on Linux: unnamed files
// (O_TMPFILE) where the file system has them, else hidden temporaries locked with
// flock; a rename that never replaces, or one that replaces in one step.
#include "builder/TemporaryNames.h"
#include "builder/posix/Posix.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::Adopt;
using posix::Fd;
using posix::LastFailure;

namespace {

// Files being made are the owner's alone until they are published.
constexpr mode_t kMakingMode = 0600;

File CreateNew(const Folder& folder, const std::string& name) {
    return Adopt(
        ::openat(Fd(folder), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kMakingMode));
}

// Whether name in folder still is the file open at fd.
bool StillNamed(const Folder& folder, const std::string& name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(Fd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Unnamed files are published through their /proc/self/fd entry, which needs no
// privilege (linkat's AT_EMPTY_PATH does).
bool CanLinkUnnamed() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// The mode a new file gets: 0666 less the umask, which is read without changing it
// (as umask(2) would for a moment, under the feet of other threads) where the system
// tells it.
mode_t NewFileMode() {
    mode_t mask = 022;
    bool found = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
    }
    if (!found) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// Removes name from folder, asking again when the file system refuses for a moment:
// through FUSE an unlink is a request to the daemon, which may fail and then succeed.
// Gone already counts as removed.
Status RemoveName(const Folder& folder, const std::string& name) {
    constexpr int kTries = 3;
    int error = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (::unlinkat(Fd(folder), name.c_str(), 0) == 0 || errno == ENOENT)
            return {};
        error = errno;
    }
    return posix::Failure(error);
}

struct SelfPath {
    explicit SelfPath(const File& file) {
        std::snprintf(text, sizeof text, "/proc/self/fd/%d", Fd(file));
    }
    char text[32];
};

} // namespace

FileMaker::FileMaker(const Folder& folder)
    : folder_(folder), newFileAccess_(NewFileMode()), unnamed_(CanLinkUnnamed()) {}

FileMaker::~FileMaker() = default;

Status FileMaker::Create(Unpublished& file) {
    file.temp.clear();
    if (unnamed_) {
        file.file = Adopt(::openat(Fd(folder_), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kMakingMode));
        if (file.file)
            return {};
        // A file system without unnamed files says so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return LastFailure();
        unnamed_ = false;
    }
    return CreateNamed(file);
}

Status FileMaker::CreateNamed(Unpublished& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.temp = RandomTemporaryName();
        file.file = CreateNew(folder_, file.temp);
        if (!file.file) {
            if (errno == EEXIST)
                continue;
            const Status failed = LastFailure();
            file.temp.clear();
            return failed;
        }
        // Between its creation and the lock, a cleaner of another run may have taken the
        // new file for a leftover and removed it: then it is made again.
        if (::flock(Fd(file.file), LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(folder_, file.temp, Fd(file.file)))
            return {};
        file.file = File();
    }
    file.temp.clear();
    return posix::Failure(EEXIST);
}

Status FileMaker::Publish(Unpublished& file, const std::string& name) {
    const auto published = [&file] {
        file.file = File();
        file.temp.clear();
        return Status();
    };
    if (::fchmod(Fd(file.file), static_cast<mode_t>(newFileAccess_)) != 0)
        return LastFailure();
    if (file.temp.empty()) {
        // The descriptor itself names the file where this process may link it so (root,
        // or any process on newer kernels): no walk through /proc for each file.
        if (linkByHandle_) {
            if (::linkat(Fd(file.file), "", Fd(folder_), name.c_str(), AT_EMPTY_PATH) == 0)
                return published();
            if (errno != ENOENT && errno != EPERM && errno != EINVAL)
                return LastFailure();
            linkByHandle_ = false;
        }
        const SelfPath self(file.file);
        if (::linkat(AT_FDCWD, self.text, Fd(folder_), name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return LastFailure();
        return published();
    }
    const char* temp = file.temp.c_str();
    if (noReplaceRename_) {
        if (::renameat2(Fd(folder_), temp, Fd(folder_), name.c_str(), RENAME_NOREPLACE) == 0)
            return published();
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return LastFailure();
        noReplaceRename_ = false;
    }
    // A second name and the temporary one removed: a link, too, never replaces. Where
    // the temporary name cannot be removed, the file stands whole under its name and
    // under the hidden one too: that is reported, not passed over (Discard tries the
    // hidden name once more, and the next run removes a leftover).
    if (::linkat(Fd(folder_), temp, Fd(folder_), name.c_str(), 0) == 0) {
        if (const Status removed = RemoveName(folder_, file.temp); !removed)
            return removed;
        return published();
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return LastFailure();
    // A file system with neither (some FAT and network ones): look, then rename. Only
    // another program writing the same name between the two could lose its file.
    struct stat st {};
    if (::fstatat(Fd(folder_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return posix::Failure(EEXIST);
    if (::renameat(Fd(folder_), temp, Fd(folder_), name.c_str()) != 0)
        return LastFailure();
    return published();
}

void FileMaker::Discard(Unpublished& file) {
    // Removed while still locked, so that no cleaner can mistake it for a leftover.
    if (!file.temp.empty())
        RemoveName(folder_, file.temp);
    file.file = File();
    file.temp.clear();
}

void RemoveIfStale(const Folder& folder, const std::string& name) {
    // Any descriptor takes the lock: one for writing where the file may not be read (a
    // leftover of an earlier version that had already been given a page's mode 0200).
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(Fd(folder), name.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(Fd(folder), name.c_str(), O_WRONLY | kFlags);
    const File file = Adopt(fd);
    // A run at work holds the lock of its file until the file is published or gone.
    if (file && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, fd))
        ::unlinkat(Fd(folder), name.c_str(), 0);
}

Status PublishReplacing(const Folder& folder, Unpublished& file, const std::string& name) {
    if (file.temp.empty()) {
        // An unnamed file gets a hidden name first, since only a rename replaces in one
        // step. Locked before the name shows, so that no cleaner of another run takes it
        // for a leftover.
        if (::flock(Fd(file.file), LOCK_EX) != 0)
            return LastFailure();
        const SelfPath self(file.file);
        for (int attempt = 0; attempt < 100 && file.temp.empty(); ++attempt) {
            const std::string temp = RandomTemporaryName();
            if (::linkat(AT_FDCWD, self.text, Fd(folder), temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                file.temp = temp;
            else if (errno != EEXIST)
                return LastFailure();
        }
        if (file.temp.empty())
            return posix::Failure(EEXIST);
    }
    if (::renameat(Fd(folder), file.temp.c_str(), Fd(folder), name.c_str()) != 0)
        return LastFailure();
    file.file = File();
    file.temp.clear();
    return {};
}

} // namespace vernisel::fs
