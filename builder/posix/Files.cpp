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
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

namespace {

// Closes the system's descriptor or handle that a File holds.
Status CloseNative(std::intptr_t handle) {
    return ::close(static_cast<int>(handle)) == 0 ? Status() : LastFailure();
}

} // namespace

void File::Reset() {
    if (handle_ != kNone)
        CloseNative(handle_); // nobody to tell of a failure
    handle_ = kNone;
}

Status File::Close() {
    return CloseNative(std::exchange(handle_, kNone));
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

Status ReadSome(const File& file, char* into, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(Fd(file), into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR)
            return LastFailure();
    }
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

bool posix::MayFollowLinkOf(unsigned uid) {
    return uid == 0 || uid == ::geteuid();
}

namespace {

// The path of name in the folder at walked, as a message names it.
std::string Below(const std::string& walked, const std::string& name) {
    std::string path;
    path.reserve(walked.size() + 1 + name.size());
    path.append(walked);
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

// Puts the parts of path between its slashes in front of parts, in order.
void PutInFront(std::string_view path, std::vector<std::string>& parts) {
    std::vector<std::string> front;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at)
            front.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    // parts is kept last part first, so that the next one is taken from its end.
    parts.insert(parts.end(), front.rbegin(), front.rend());
}

} // namespace

// Walks the path a part at a time, each opened from the folder before without following
// a link (O_NOFOLLOW); a link found on the way is looked at (its owner) before it is
// read and its target walked in the same way. So no link is followed that was not
// looked at, even one put in place of a folder while the walk goes on.
Folder OpenFolderToWrite(const std::string& path, Status& error, std::string& link) {
    constexpr int kHops = 40; // as the system allows
    const bool absolute = path.starts_with('/');
    File at = Adopt(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string walked = absolute ? "/" : "";
    std::vector<std::string> parts;
    PutInFront(path, parts);
    int hops = 0;
    std::string target(256, '\0');
    while (at && !parts.empty()) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == ".")
            continue;
        File next =
            Adopt(::openat(Fd(at), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next) {
            at = std::move(next);
            walked = Below(walked, part);
            continue;
        }
        struct stat st {};
        if ((errno != ENOTDIR && errno != ELOOP) ||
            ::fstatat(Fd(at), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode)) {
            error = LastFailure();
            return {};
        }
        if (!posix::MayFollowLinkOf(st.st_uid)) {
            error = Status(ErrorKind::ForeignLink, 0);
            link = Below(walked, part);
            return {};
        }
        ssize_t n = 0;
        while ((n = ::readlinkat(Fd(at), part.c_str(), target.data(), target.size())) ==
               static_cast<ssize_t>(target.size()))
            target.resize(target.size() * 2);
        // The link read must be the one looked at: one put in its place meanwhile is
        // looked at again.
        struct stat again {};
        if (n < 0 || ++hops > kHops ||
            ::fstatat(Fd(at), part.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
            again.st_ino != st.st_ino || again.st_dev != st.st_dev) {
            error = n < 0 ? LastFailure() : posix::Failure(ELOOP);
            return {};
        }
        const std::string_view to(target.data(), static_cast<std::size_t>(n));
        if (to.starts_with('/')) {
            at = Adopt(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            walked.assign(1, '/');
        }
        PutInFront(to, parts);
    }
    if (!at) {
        error = LastFailure();
        return {};
    }
    // Opened for reading where it may be read (to list and sync it), else for naming only.
    File folder = Adopt(::openat(Fd(at), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder && errno != EACCES) {
        error = LastFailure();
        return {};
    }
    return Folder(folder ? std::move(folder) : std::move(at), path);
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

namespace {

Timestamp TimeOf(const struct statx_timestamp& t) {
    return {t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)};
}

} // namespace

// Asked of the file system itself each time (AT_STATX_FORCE_SYNC): FUSE keeps a file's
// attributes for a while (a second, bindfs's default) and a network client for longer,
// so fstat there may give the size and times from before a write made beneath the view
// or on another machine; measured through bindfs, the change time seen by fstat stayed
// as it was until 1.2 s after the write. Local file systems answer from the inode, as
// fstat does.
Status StateOf(const File& file, FileState& state) {
    struct statx st {};
    if (::statx(Fd(file), "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st) != 0) {
        if (errno != ENOSYS)
            return LastFailure();
        struct stat old {};
        if (::fstat(Fd(file), &old) != 0)
            return LastFailure();
        st.stx_dev_major = ::major(old.st_dev);
        st.stx_dev_minor = ::minor(old.st_dev);
        st.stx_ino = old.st_ino;
        st.stx_size = static_cast<std::uint64_t>(old.st_size);
        st.stx_atime = {old.st_atim.tv_sec, static_cast<std::uint32_t>(old.st_atim.tv_nsec), 0};
        st.stx_mtime = {old.st_mtim.tv_sec, static_cast<std::uint32_t>(old.st_mtim.tv_nsec), 0};
        st.stx_ctime = {old.st_ctim.tv_sec, static_cast<std::uint32_t>(old.st_ctim.tv_nsec), 0};
    }
    state.id.volume = ::makedev(st.stx_dev_major, st.stx_dev_minor);
    state.id.number = {st.stx_ino, 0};
    state.size = st.stx_size;
    state.accessed = TimeOf(st.stx_atime);
    state.modified = TimeOf(st.stx_mtime);
    state.changed = TimeOf(st.stx_ctime);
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
    return OpenForWritingAgain(file);
}

// The signal chosen above stays with the open file, and so does its file system.
Writers OpenForWritingAgain(const File& file) {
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
