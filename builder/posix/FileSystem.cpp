#include "builder/FileSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace vernisel::fs {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

// Files being made are the owner's alone until they are published.
constexpr mode_t kMakingMode = 0600;

// Hidden temporary files: ".vernisel-<random hex>.tmp".
constexpr std::string_view kTempPrefix = ".vernisel-";
constexpr std::string_view kTempSuffix = ".tmp";

// Errors after which the next, plainer way of copying may still work.
bool FallBack(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

constexpr std::size_t kBufferSize = std::size_t{128} << 10;
constexpr std::size_t kSlice = std::size_t{8} << 20;

} // namespace

void Fd::Reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool Fd::Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

Fd OpenFolder(const std::string& path) {
    Fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder && errno == EACCES)
        folder = Fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder;
}

bool ListNames(const Fd& folder, const std::function<void(std::string_view)>& found) {
    // The listing gets its own descriptor, so that it neither moves nor closes folder's.
    const int fd = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool SyncFolder(const Fd& folder) {
    return ::fsync(folder.get()) == 0;
}

namespace {

// Whether this is a local file system that this system alone writes to, so that
// syncfs on it writes every file's data to the device and waits for it. So for the local file
// systems the kernel writes out itself, and for those held in memory, which have nothing to write.
// Not for FUSE: the kernel does not pass syncfs on to the daemon (but for virtiofs), so the data
// stays in the daemon's file system, NTFS through ntfs-3g and FAT or exFAT through their FUSE
// drivers included. Not for NFS, CIFS/SMB, 9p, Ceph and the like either: there syncfs can return
// before the server has the data on its disk and need not report the server's errors, while
// fdatasync waits for the server's commit of that file. Nor for overlays and any file
// system not named here: fdatasync per file is slower but holds everywhere.
bool LocalFileSystem(int fd) {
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

} // namespace

bool SyncName(const Fd& folder, const std::string& name) {
    if (LocalFileSystem(folder.get()))
        return true;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd fd(::openat(folder.get(), name.c_str(), O_RDONLY | kFlags));
    if (!fd && errno == EACCES)
        fd = Fd(::openat(folder.get(), name.c_str(), O_WRONLY | kFlags));
    return fd && ::fsync(fd.get()) == 0;
}

bool SyncFileSystem(const Fd& folder) {
    if (!LocalFileSystem(folder.get())) {
        errno = EOPNOTSUPP;
        return false;
    }
    return ::syncfs(folder.get()) == 0;
}

bool SyncData(int fd) {
    return ::fdatasync(fd) == 0;
}

void StartWriteBack(int fd) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool FreeBytes(const std::string& folder, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return false;
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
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
    const Fd self(::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!self || !ListNames(self, [&](std::string_view) { ++count; }))
        return 0;
    return count > 2 ? count - 2 : 0; // the two descriptors of the listing left out
}

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

bool StateOf(int fd, FileState& state) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = static_cast<std::uint64_t>(st.st_size);
    state.accessSeconds = st.st_atim.tv_sec;
    state.accessNanoseconds = st.st_atim.tv_nsec;
    state.modifySeconds = st.st_mtim.tv_sec;
    state.modifyNanoseconds = st.st_mtim.tv_nsec;
    state.changeSeconds = st.st_ctim.tv_sec;
    state.changeNanoseconds = st.st_ctim.tv_nsec;
    return true;
}

// A read lease is refused (EAGAIN) while anyone holds the file open for writing; it
// is given to the file's owner (or a holder of CAP_LEASE) on a local file system, and
// given back at once. Should a writer open the file in that moment, the system tells
// the lease's holder with a signal: SIGURG, which is ignored unless handled, in place
// of SIGIO, which would end the process.
Writers OpenForWriting(int fd) {
    if (!LocalFileSystem(fd) || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return Writers::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? Writers::Some : Writers::Unknown;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Writers::None;
}

bool Unchanged(const FileState& before, const FileState& after) {
    return before.device == after.device && before.inode == after.inode &&
           before.size == after.size && before.modifySeconds == after.modifySeconds &&
           before.modifyNanoseconds == after.modifyNanoseconds &&
           before.changeSeconds == after.changeSeconds &&
           before.changeNanoseconds == after.changeNanoseconds;
}

bool KeepTimes(int fd, const FileState& from) {
    const timespec times[2] = {
        {static_cast<time_t>(from.accessSeconds), static_cast<long>(from.accessNanoseconds)},
        {static_cast<time_t>(from.modifySeconds), static_cast<long>(from.modifyNanoseconds)}};
    return ::futimens(fd, times) == 0;
}

bool Restart(int in, int out) {
    return ::lseek(in, 0, SEEK_SET) == 0 && ::lseek(out, 0, SEEK_SET) == 0 &&
           ::ftruncate(out, 0) == 0;
}

bool Exists(const Fd& folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Source OpenSource(const Fd& folder, const std::string& name) {
    Source source;
    // Non-blocking, so that a FIFO or device put in place of a listed file cannot
    // stall the open; only regular files are read.
    source.fd = Fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!source.fd) {
        source.error = errno;
        return source;
    }
    struct stat st {};
    // A regular file ignores O_NONBLOCK on most file systems, but not all.
    if (::fstat(source.fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(source.fd.get(), F_SETFL, 0) != 0) {
        source.fd = Fd();
        source.error = EINVAL;
        return source;
    }
    source.size = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(source.fd.get(), 0, 0, POSIX_FADV_WILLNEED);
    return source;
}

Fd CreateNew(const Fd& folder, const std::string& name) {
    return Fd(::openat(folder.get(), name.c_str(), kCreateFlags, 0666));
}

Fd CreateNew(const std::string& path) {
    return Fd(::open(path.c_str(), kCreateFlags, 0666));
}

void Remove(const Fd& folder, const std::string& name) {
    ::unlinkat(folder.get(), name.c_str(), 0);
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

// The name is kept short so that it fits wherever the target's own name fits.
Fd CreateTemporaryBeside(const std::string& path, std::string& temp) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 16> hex{};
        const auto r = std::to_chars(hex.data(), hex.data() + hex.size(), random(), 16);
        temp.assign(folder).append(kTempPrefix).append(hex.data(), r.ptr).append(kTempSuffix);
        Fd fd = CreateNew(temp);
        if (fd || errno != EEXIST)
            return fd;
    }
    return Fd();
}

bool Replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool IsTemporaryName(std::string_view name) {
    return name.size() > kTempPrefix.size() + kTempSuffix.size() &&
           name.substr(0, kTempPrefix.size()) == kTempPrefix &&
           name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

namespace {

// Whether name in folder still is the file open at fd.
bool StillNamed(const Fd& folder, const std::string& name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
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

} // namespace

FileMaker::FileMaker(const Fd& folder)
    : folder_(folder), newMode_(NewFileMode()), unnamed_(CanLinkUnnamed()) {}

bool FileMaker::Create(Unpublished& file) {
    file.temp.clear();
    if (unnamed_) {
        file.fd = Fd(::openat(folder_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kMakingMode));
        if (file.fd)
            return true;
        // A file system without unnamed files says so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return false;
        unnamed_ = false;
    }
    return CreateNamed(file);
}

bool FileMaker::CreateNamed(Unpublished& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 16> hex{};
        const auto r = std::to_chars(hex.data(), hex.data() + hex.size(), random(), 16);
        file.temp.assign(kTempPrefix).append(hex.data(), r.ptr).append(kTempSuffix);
        file.fd = Fd(::openat(folder_.get(), file.temp.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kMakingMode));
        if (!file.fd) {
            if (errno == EEXIST)
                continue;
            file.temp.clear();
            return false;
        }
        // Between its creation and the lock, a cleaner of another run may have taken the
        // new file for a leftover and removed it: then it is made again.
        if (::flock(file.fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(folder_, file.temp, file.fd.get()))
            return true;
        file.fd = Fd();
    }
    file.temp.clear();
    errno = EEXIST;
    return false;
}

PublishResult FileMaker::Publish(Unpublished& file, const std::string& name) {
    const auto failed = [] {
        return errno == EEXIST ? PublishResult::NameTaken : PublishResult::Failed;
    };
    if (::fchmod(file.fd.get(), newMode_) != 0)
        return PublishResult::Failed;
    if (file.temp.empty()) {
        // The descriptor itself names the file where this process may link it so (root,
        // or any process on newer kernels): no walk through /proc for each file.
        if (emptyPathLink_) {
            if (::linkat(file.fd.get(), "", folder_.get(), name.c_str(), AT_EMPTY_PATH) == 0) {
                file.fd = Fd();
                return PublishResult::Published;
            }
            if (errno != ENOENT && errno != EPERM && errno != EINVAL)
                return failed();
            emptyPathLink_ = false;
        }
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd.get());
        if (::linkat(AT_FDCWD, self, folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return failed();
        file.fd = Fd();
        return PublishResult::Published;
    }
    const char* temp = file.temp.c_str();
    if (noReplaceRename_) {
        if (::renameat2(folder_.get(), temp, folder_.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
            file.fd = Fd();
            file.temp.clear();
            return PublishResult::Published;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return failed();
        noReplaceRename_ = false;
    }
    // A second name and the temporary one removed: a link, too, never replaces.
    if (::linkat(folder_.get(), temp, folder_.get(), name.c_str(), 0) == 0) {
        ::unlinkat(folder_.get(), temp, 0);
        file.fd = Fd();
        file.temp.clear();
        return PublishResult::Published;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return failed();
    // A file system with neither (some FAT and network ones): look, then rename. Only
    // another program writing the same name between the two could lose its file.
    struct stat st {};
    if (::fstatat(folder_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return PublishResult::NameTaken;
    }
    if (::renameat(folder_.get(), temp, folder_.get(), name.c_str()) != 0)
        return PublishResult::Failed;
    file.fd = Fd();
    file.temp.clear();
    return PublishResult::Published;
}

void FileMaker::Discard(Unpublished& file) {
    // Removed while still locked, so that no cleaner can mistake it for a leftover.
    if (!file.temp.empty())
        ::unlinkat(folder_.get(), file.temp.c_str(), 0);
    file.fd = Fd();
    file.temp.clear();
}

void RemoveIfStale(const Fd& folder, const std::string& name) {
    // Any descriptor takes the lock: one for writing where the file may not be read (a
    // leftover of an earlier version that had already been given a page's mode 0200).
    Fd fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd && errno == EACCES)
        fd = Fd(
            ::openat(folder.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A run at work holds the lock of its file until the file is published or gone.
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, fd.get()))
        ::unlinkat(folder.get(), name.c_str(), 0);
}

Copier::Copier() = default;
Copier::~Copier() = default;

// Compared from the end back to the start, against the direction of the copy: a
// writer going through the file front to back (or back to front) while the copy was
// made has, by the time the comparison meets it, changed parts that the copy holds
// in their earlier version.
bool Copier::Same(int in, int out, std::uint64_t bytes) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    if (!second_)
        second_ = std::make_unique<char[]>(kBufferSize);
    for (std::uint64_t end = bytes; end > 0;) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, end));
        const std::uint64_t at = end - chunk;
        errno = 0; // a file that ends early differs
        if (!ReadAt(in, at, buffer_.get(), chunk) || !ReadAt(out, at, second_.get(), chunk))
            return false;
        if (std::memcmp(buffer_.get(), second_.get(), chunk) != 0) {
            errno = 0;
            return false;
        }
        end = at;
    }
    return true;
}

CopyResult Copier::Copy(int in, int out, std::uint64_t size, WorkObserver& observer) {
    // An empty regular file may still have contents (some virtual files report no
    // size): only reading to the end tells.
    Method use = size == 0 ? Method::ReadWrite : method_;
    std::uint64_t done = 0;
    while (use != Method::ReadWrite && done < size) {
        if (observer.StopRequested())
            return {CopyResult::End::Stopped, 0, false, done};
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kSlice));
        const ssize_t n = use == Method::CopyFileRange
                              ? ::copy_file_range(in, nullptr, out, nullptr, want, 0)
                              : ::sendfile(out, in, nullptr, want);
        if (n > 0) {
            done += static_cast<std::uint64_t>(n);
            observer.Copied(static_cast<std::uint64_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && FallBack(errno)) {
            // Both calls work on the file positions, so the next way picks up here.
            use = use == Method::CopyFileRange ? Method::Sendfile : Method::ReadWrite;
            method_ = use;
        } else if (n == 0 && done == 0) {
            use = Method::ReadWrite; // a virtual file that reports a size it does not give
        } else if (n == 0) {
            return {CopyResult::End::Done, 0, false, done}; // a file that gives less
        } else {
            return {CopyResult::End::Failed, errno, errno == EIO, done};
        }
    }
    if (use != Method::ReadWrite)
        return {CopyResult::End::Done, 0, false, done};
    CopyResult result = ReadWrite(in, out, observer);
    result.bytes += done;
    return result;
}

CopyResult Copier::ReadWrite(int in, int out, WorkObserver& observer) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    std::uint64_t done = 0;
    for (std::size_t sinceCheck = 0;;) {
        if (sinceCheck >= kSlice) {
            if (observer.StopRequested())
                return {CopyResult::End::Stopped, 0, false, done};
            sinceCheck = 0;
        }
        const ssize_t n = ::read(in, buffer_.get(), kBufferSize);
        if (n == 0)
            return {CopyResult::End::Done, 0, false, done};
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {CopyResult::End::Failed, errno, true, done};
        }
        if (!WriteAll(out, {buffer_.get(), static_cast<std::size_t>(n)}))
            return {CopyResult::End::Failed, errno, false, done};
        done += static_cast<std::uint64_t>(n);
        sinceCheck += static_cast<std::size_t>(n);
        observer.Copied(static_cast<std::uint64_t>(n));
    }
}

// --- Text files -------------------------------------------------------------------------

namespace {

bool InGroup(gid_t group) {
    if (group == ::getegid())
        return true;
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> all(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        const int n = ::getgroups(static_cast<int>(all.size()), all.data());
        all.resize(static_cast<std::size_t>(std::max(n, 0)));
        return all;
    }();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Root may write any file, but a file without a single write bit is read-only to
// everybody here, as a read-only attribute is.
bool MayWrite(const struct stat& st) {
    const uid_t user = ::geteuid();
    if (user == 0)
        return (st.st_mode & 0222) != 0;
    if (st.st_uid == user)
        return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

void Describe(const struct stat& st, Existing& e) {
    using Kind = Existing::Kind;
    e.kind = S_ISREG(st.st_mode)   ? Kind::File
             : S_ISLNK(st.st_mode) ? Kind::Link
             : S_ISDIR(st.st_mode) ? Kind::Folder
                                   : Kind::Other;
    e.size = static_cast<std::uint64_t>(st.st_size);
    e.mode = st.st_mode & 07777;
    e.owner = st.st_uid;
    e.group = st.st_gid;
    e.writable = MayWrite(st);
}

std::string RandomTemporaryName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::array<char, 16> hex{};
    const auto r = std::to_chars(hex.data(), hex.data() + hex.size(), random(), 16);
    std::string name(kTempPrefix);
    return name.append(hex.data(), r.ptr).append(kTempSuffix);
}

} // namespace

Existing LookAt(const Fd& folder, const std::string& name) {
    Existing e;
    struct stat st {};
    e.fd = Fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (e.fd) {
        if (::fstat(e.fd.get(), &st) != 0) {
            e.kind = Existing::Kind::Unknown;
            e.error = errno;
            e.fd = Fd();
            return e;
        }
        Describe(st, e);
        if (e.kind != Existing::Kind::File)
            e.fd = Fd();
        return e;
    }
    if (errno == ENOENT)
        return e;
    // A symlink (O_NOFOLLOW refuses it), or an entry that may not be read: what its
    // entry says.
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        e.kind = errno == ENOENT ? Existing::Kind::Absent : Existing::Kind::Unknown;
        e.error = errno;
        return e;
    }
    Describe(st, e);
    return e;
}

bool FollowLink(const std::string& path, std::string& target) {
    target = path;
    std::string link(256, '\0');
    for (int hops = 0; hops < 40; ++hops) {
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            // Not a link (any more), or a link to nothing yet: that is the file.
            return errno == EINVAL || errno == ENOENT;
        if (static_cast<std::size_t>(n) == link.size()) {
            link.resize(link.size() * 2); // maybe cut off: read again
            --hops;
            continue;
        }
        const std::string_view to(link.data(), static_cast<std::size_t>(n));
        if (!to.starts_with('/')) {
            const std::size_t slash = target.rfind('/');
            target.resize(slash == std::string::npos ? 0 : slash + 1);
            target.append(to);
        } else {
            target.assign(to);
        }
    }
    errno = ELOOP;
    return false;
}

void StartReading(int fd) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
}

bool ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

void TakeOwnerAndMode(int fd, const Existing& from) {
    // The owner first: a change of owner clears the set-user and set-group bits, which
    // the mode then gives back. Whatever this process may not change stays its own.
    if (::fchown(fd, from.owner, from.group) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), from.group);
    ::fchmod(fd, from.mode);
}

bool CopyStart(int from, int to, std::uint64_t bytes) {
    off_t at = 0;
    while (static_cast<std::uint64_t>(at) < bytes) {
        const ssize_t n =
            ::copy_file_range(from, &at, to, nullptr,
                              static_cast<std::size_t>(bytes - static_cast<std::uint64_t>(at)), 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0) {
            errno = EIO; // the file is shorter than it was a moment ago
            return false;
        }
        if (!FallBack(errno))
            return false;
        // Read and write what the kernel would not copy.
        std::vector<char> buffer(kBufferSize);
        while (static_cast<std::uint64_t>(at) < bytes) {
            const std::size_t chunk = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), bytes - static_cast<std::uint64_t>(at)));
            if (!ReadAt(from, static_cast<std::uint64_t>(at), buffer.data(), chunk) ||
                !WriteAll(to, {buffer.data(), chunk}))
                return false;
            at += static_cast<off_t>(chunk);
        }
    }
    return true;
}

bool PublishReplacing(const Fd& folder, Unpublished& file, const std::string& name) {
    if (file.temp.empty()) {
        // An unnamed file gets a hidden name first, since only a rename replaces in one
        // step. Locked before the name shows, so that no cleaner of another run takes it
        // for a leftover.
        if (::flock(file.fd.get(), LOCK_EX) != 0)
            return false;
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd.get());
        for (int attempt = 0; attempt < 100 && file.temp.empty(); ++attempt) {
            const std::string temp = RandomTemporaryName();
            if (::linkat(AT_FDCWD, self, folder.get(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                file.temp = temp;
            else if (errno != EEXIST)
                return false;
        }
        if (file.temp.empty())
            return false;
    }
    if (::renameat(folder.get(), file.temp.c_str(), folder.get(), name.c_str()) != 0)
        return false;
    file.fd = Fd();
    file.temp.clear();
    return true;
}

Fd OpenForRewrite(const Fd& folder, const std::string& name, bool truncate) {
    return Fd(::openat(folder.get(), name.c_str(),
                       O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0)));
}

bool SetSize(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool SeekTo(int fd, std::uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

void RemoveStaleTemporaries(const Fd& folder) {
    std::vector<std::string> temporaries;
    ListNames(folder, [&](std::string_view name) {
        if (IsTemporaryName(name))
            temporaries.emplace_back(name);
    });
    for (const std::string& name : temporaries)
        RemoveIfStale(folder, name);
}

} // namespace vernisel::fs
