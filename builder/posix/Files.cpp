// Files and folders on POSIX systems: errors, descriptors, opening, reading, writing,
// listing and the state of a file.
#include "builder/FileSystemParts.h"
#include "builder/posix/Posix.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::Adopt;
using posix::Fd;
using posix::LastFailure;

namespace {

constexpr ErrorMeaning kMeanings[] = {
    {ENOSPC, ErrorKind::DiskFull},        {EDQUOT, ErrorKind::DiskFull},
    {EACCES, ErrorKind::NoAccess},        {EPERM, ErrorKind::NoAccess},
    {ETXTBSY, ErrorKind::NoAccess},       {EROFS, ErrorKind::ReadOnly},
    {ENOENT, ErrorKind::NotFound},        {ENOTDIR, ErrorKind::NotFound},
    {EEXIST, ErrorKind::Exists},          {EISDIR, ErrorKind::NotAFile},
    {ENXIO, ErrorKind::NotAFile},         {EMFILE, ErrorKind::TooManyOpen},
    {ENFILE, ErrorKind::TooManyOpen},     {ENOSYS, ErrorKind::Unsupported},
    {EOPNOTSUPP, ErrorKind::Unsupported}, {EXDEV, ErrorKind::Unsupported},
};

} // namespace

Status posix::Failure(int error) {
    return StatusOf(error, kMeanings);
}

std::string Status::Message() const {
    return code_ != 0 ? std::strerror(code_) : OwnMessage(kind_);
}

Status CloseNative(std::intptr_t handle) {
    return ::close(static_cast<int>(handle)) == 0 ? Status() : LastFailure();
}

std::size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}

Status WriteAll(const File& file, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(Fd(file), data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return posix::Failure(ENOSPC);
        if (n < 0)
            return LastFailure();
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Status ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pread(Fd(file), into, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastFailure();
        if (n == 0)
            return Status(ErrorKind::Changed, 0); // ends before it said it would
        into += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

Status SetSize(const File& file, std::uint64_t size) {
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? Status() : LastFailure();
}

Status SeekTo(const File& file, std::uint64_t offset) {
    return ::lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)
               ? Status()
               : LastFailure();
}

Status MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? Status() : LastFailure();
}

Folder OpenFolder(const std::string& path) {
    File folder = Adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder && errno == EACCES)
        folder = Adopt(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return {};
    return Folder(std::move(folder), path);
}

bool ListNames(const Folder& folder, const std::function<void(std::string_view)>& found) {
    // The listing gets its own descriptor, so that it neither moves nor closes folder's.
    const int fd = ::openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            found(name);
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
}

Status FreeBytes(const std::string& folder, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return LastFailure();
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return {};
}

Status AllocationUnit(const std::string& folder, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return LastFailure();
    // The fundamental block: what a file's size is counted in (f_bsize is only the
    // preferred size of a transfer).
    bytes = st.f_frsize;
    return {};
}

std::size_t OpenFileLimit(std::size_t want) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < want &&
        limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? want : std::min<rlim_t>(want, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? want : static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t OpenFilesInUse() {
    std::size_t count = 0;
    const Folder self = OpenFolder("/proc/self/fd");
    if (!self || !ListNames(self, [&](std::string_view) { ++count; }))
        return 0;
    return count > 2 ? count - 2 : 0; // the two descriptors of the listing left out
}

bool SizeOf(const Folder& folder, const std::string& name, std::uint64_t& size) {
    struct stat st {};
    if (::fstatat(Fd(folder), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool Exists(const Folder& folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(Fd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool LookAtPlainFile(const Folder& folder, const std::string& name, std::uint64_t& size,
                     Timestamp& modified) {
    struct stat st {};
    if (::fstatat(Fd(folder), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    modified = {st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    return true;
}

std::int64_t TimeResolution(const Folder& folder) {
    // The numbers the kernel gives these file systems, where <linux/magic.h> has none.
    constexpr unsigned long kNtfs = 0x5346544E;  // the old ntfs driver
    constexpr unsigned long kNtfs3 = 0x7366746E; // ntfs3
    constexpr unsigned long kCifs = 0xFF534D42;  // a Windows share (SMB 1)
    constexpr unsigned long kSmb2 = 0xFE534D42;  // a Windows share (SMB 2 and later)
    constexpr std::int64_t kTwoSeconds = 2'000'000'000;
    struct statfs fs {};
    if (::fstatfs(Fd(folder), &fs) != 0)
        return 1;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC: // ntfs-3g, and exFAT or FAT through FUSE
    case kCifs:
    case kSmb2:
    case SMB_SUPER_MAGIC:
        return kTwoSeconds;
    case EXFAT_SUPER_MAGIC:
        return 10'000'000;
    case kNtfs:
    case kNtfs3:
        return 100;
    default:
        return 1;
    }
}

Source OpenSource(const Folder& folder, const std::string& name) {
    Source source;
    // Non-blocking, so that a FIFO or device put in place of a listed file cannot
    // stall the open; only regular files are read.
    source.file = Adopt(::openat(Fd(folder), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!source.file) {
        source.error = LastFailure();
        return source;
    }
    struct stat st {};
    // A regular file ignores O_NONBLOCK on most file systems, but not all.
    if (::fstat(Fd(source.file), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(Fd(source.file), F_SETFL, 0) != 0) {
        source.file = File();
        source.error = Status(ErrorKind::NotAFile, 0);
        return source;
    }
    source.size = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(Fd(source.file), 0, 0, POSIX_FADV_WILLNEED);
    return source;
}

Status StateOf(const File& file, FileState& state) {
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0)
        return LastFailure();
    state.id.volume = st.st_dev;
    state.id.number = {st.st_ino, 0};
    state.size = static_cast<std::uint64_t>(st.st_size);
    state.accessed = {st.st_atim.tv_sec, static_cast<std::int32_t>(st.st_atim.tv_nsec)};
    state.modified = {st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    state.changed = {st.st_ctim.tv_sec, static_cast<std::int32_t>(st.st_ctim.tv_nsec)};
    return {};
}

// A read lease is refused (EAGAIN) while anyone holds the file open for writing; it
// is given to the file's owner (or a holder of CAP_LEASE) on a local file system, and
// given back at once. Should a writer open the file in that moment, the system tells
// the lease's holder with a signal: SIGURG, which is ignored unless handled, in place
// of SIGIO, which would end the process.
Writers OpenForWriting(const File& file) {
    if (!posix::LocalFileSystem(Fd(file)) || ::fcntl(Fd(file), F_SETSIG, SIGURG) != 0)
        return Writers::Unknown;
    if (::fcntl(Fd(file), F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? Writers::Some : Writers::Unknown;
    ::fcntl(Fd(file), F_SETLEASE, F_UNLCK);
    return Writers::None;
}

Status KeepTimes(const File& file, const FileState& from) {
    const timespec times[2] = {
        {static_cast<time_t>(from.accessed.seconds), static_cast<long>(from.accessed.nanoseconds)},
        {static_cast<time_t>(from.modified.seconds), static_cast<long>(from.modified.nanoseconds)}};
    return ::futimens(Fd(file), times) == 0 ? Status() : LastFailure();
}

Status Restart(const File& in, const File& out) {
    if (::lseek(Fd(in), 0, SEEK_SET) != 0 || ::lseek(Fd(out), 0, SEEK_SET) != 0 ||
        ::ftruncate(Fd(out), 0) != 0)
        return LastFailure();
    return {};
}

} // namespace vernisel::fs
